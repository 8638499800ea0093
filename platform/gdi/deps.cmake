# Drawing: Cairo image surfaces, fonts through FreeType, PNG output. The
# libraries are loaded on first use (DrawingLibraries.cpp): only their headers
# are used here, and the platform library links without them.
pkg_check_modules(CAIRO REQUIRED IMPORTED_TARGET cairo)
pkg_check_modules(FREETYPE REQUIRED IMPORTED_TARGET freetype2)
target_link_libraries(velmora_platform PRIVATE PkgConfig::CAIRO PkgConfig::FREETYPE)
