# The reachability check's HTTP request goes through libcurl, loaded on the
# first request (HttpRequest.cpp): only its headers are used here, and the
# platform library links without it.
pkg_check_modules(CURL REQUIRED IMPORTED_TARGET libcurl)
target_link_libraries(velmora_platform PRIVATE PkgConfig::CURL)
