# Drawing: Cairo image surfaces, fonts through FreeType, PNG output.
pkg_check_modules(CAIRO REQUIRED IMPORTED_TARGET cairo)
pkg_check_modules(FREETYPE REQUIRED IMPORTED_TARGET freetype2)
target_link_libraries(velmora_platform PRIVATE PkgConfig::CAIRO PkgConfig::FREETYPE)
