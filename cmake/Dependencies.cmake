# Every dependency is a Debian package; tools/setup.sh installs them.
find_package(PkgConfig REQUIRED)
find_package(Threads REQUIRED)

pkg_check_modules(LUA REQUIRED IMPORTED_TARGET lua5.2)
pkg_check_modules(LUABIND REQUIRED IMPORTED_TARGET luabind)
pkg_check_modules(LOG4CPLUS REQUIRED IMPORTED_TARGET log4cplus)
pkg_check_modules(MINIZIP REQUIRED IMPORTED_TARGET minizip)
pkg_check_modules(OGG REQUIRED IMPORTED_TARGET ogg)
pkg_check_modules(THEORADEC REQUIRED IMPORTED_TARGET theoradec)
pkg_check_modules(THEORAENC REQUIRED IMPORTED_TARGET theoraenc)
pkg_check_modules(PUGIXML REQUIRED IMPORTED_TARGET pugixml)
pkg_check_modules(SDL2 REQUIRED IMPORTED_TARGET sdl2)
pkg_check_modules(EPOXY REQUIRED IMPORTED_TARGET epoxy)
pkg_check_modules(PNG REQUIRED IMPORTED_TARGET libpng)
pkg_check_modules(TURBOJPEG REQUIRED IMPORTED_TARGET libturbojpeg)
pkg_check_modules(SNDFILE REQUIRED IMPORTED_TARGET sndfile)
pkg_check_modules(ZLIB REQUIRED IMPORTED_TARGET zlib)
pkg_check_modules(FREETYPE REQUIRED IMPORTED_TARGET freetype2)
find_package(box2d REQUIRED)

# Short names used by the modules.
add_library(dep::lua ALIAS PkgConfig::LUA)
add_library(dep::luabind INTERFACE IMPORTED)
target_link_libraries(dep::luabind INTERFACE PkgConfig::LUABIND PkgConfig::LUA)
# Every unit that can reach luabind sees first how script numbers become integers (only
# integers inside the parameter type's range get through) and how counted objects cross into
# Lua (weak links checked at each call, the most derived registered class), so no unit falls
# back to luabind's own conversion of them, and all units agree on one.
target_compile_options(dep::luabind INTERFACE
  "$<$<COMPILE_LANGUAGE:CXX>:SHELL:-include ${CMAKE_SOURCE_DIR}/script_api/IntegerConverter.h>"
  "$<$<COMPILE_LANGUAGE:CXX>:SHELL:-include ${CMAKE_SOURCE_DIR}/script_api/ObjectConverter.h>")
add_library(dep::log4cplus ALIAS PkgConfig::LOG4CPLUS)
add_library(dep::minizip ALIAS PkgConfig::MINIZIP)
add_library(dep::ogg ALIAS PkgConfig::OGG)
add_library(dep::theora ALIAS PkgConfig::THEORADEC)
add_library(dep::theoraenc ALIAS PkgConfig::THEORAENC)
add_library(dep::pugixml ALIAS PkgConfig::PUGIXML)
add_library(dep::sdl2 ALIAS PkgConfig::SDL2)
add_library(dep::epoxy ALIAS PkgConfig::EPOXY)
add_library(dep::png ALIAS PkgConfig::PNG)
add_library(dep::turbojpeg ALIAS PkgConfig::TURBOJPEG)
add_library(dep::sndfile ALIAS PkgConfig::SNDFILE)
add_library(dep::zlib ALIAS PkgConfig::ZLIB)
add_library(dep::freetype ALIAS PkgConfig::FREETYPE)
add_library(dep::box2d ALIAS box2d::box2d)
