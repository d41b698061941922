# halvex_module(<name> [DEPS ...] [PRIVATE_DEPS ...])
# One library per source folder, made of every .cpp below it (folders that have their own
# CMakeLists.txt are left to it). A folder without sources yet is an interface library, so
# the targets that name it keep configuring while it is being built.
function(halvex_module name)
  cmake_parse_arguments(M "" "" "DEPS;PRIVATE_DEPS;EXCLUDE" ${ARGN})
  file(GLOB_RECURSE srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  foreach(pattern IN LISTS M_EXCLUDE)
    list(FILTER srcs EXCLUDE REGEX "${pattern}")
  endforeach()
  if(srcs)
    add_library(${name} STATIC ${srcs})
    target_link_libraries(${name} PUBLIC halvex_options ${M_DEPS} PRIVATE ${M_PRIVATE_DEPS})
  else()
    add_library(${name} INTERFACE)
    target_link_libraries(${name} INTERFACE halvex_options ${M_DEPS})
  endif()
endfunction()
