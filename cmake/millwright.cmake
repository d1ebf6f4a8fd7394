# mw_library(NAME DIR [DEPS ...]): an object library of every .cpp in DIR.
# Object libraries keep the registrations of types that only content names.
function(mw_library name dir)
  file(GLOB_RECURSE srcs CONFIGURE_DEPENDS ${dir}/*.cpp)
  add_library(${name} OBJECT ${srcs})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR}/src)
  target_link_libraries(${name} PUBLIC ${ARGN})
endfunction()
