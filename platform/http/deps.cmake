# The reachability check's HTTP request goes through libcurl.
pkg_check_modules(CURL REQUIRED IMPORTED_TARGET libcurl)
target_link_libraries(velmora_platform PRIVATE PkgConfig::CURL)
