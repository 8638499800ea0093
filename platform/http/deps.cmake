# The reachability check's HTTP request goes through libcurl, loaded on the
# first request (HttpRequest.cpp): only its headers are needed here, so a
# program that never fetches does not load libcurl and the TLS, Kerberos and
# LDAP libraries behind it.
pkg_check_modules(CURL REQUIRED IMPORTED_TARGET libcurl)
target_link_libraries(velmora_platform PRIVATE PkgConfig::CURL)
# Nothing refers to libcurl's symbols any more: let the linker leave it out.
target_link_options(velmora_platform PRIVATE "LINKER:--as-needed")
