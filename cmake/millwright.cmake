# mw_library(NAME DIR [DEPS ...]): an object library of every .cpp in DIR, less the subfolders
# that are libraries of their own (they have a CMakeLists.txt).
# Object libraries keep the registrations of types that only content names. Their objects
# reach an executable only when it links them directly, so executables name them through
# mw_link(), which resolves the object-library dependencies they were declared with.
function(mw_library name dir)
  file(GLOB_RECURSE srcs CONFIGURE_DEPENDS ${dir}/*.cpp)
  file(GLOB_RECURSE own CONFIGURE_DEPENDS ${dir}/*/CMakeLists.txt)
  foreach(o ${own})
    get_filename_component(sub ${o} DIRECTORY)
    list(FILTER srcs EXCLUDE REGEX "^${sub}/")
  endforeach()
  mw_library_of(${name} "${srcs}" ${ARGN})
endfunction()

# mw_library_of(NAME "SOURCES" [DEPS ...]): the same for a list of sources, where one folder
# holds a facility and back ends that link libraries of their own.
function(mw_library_of name srcs)
  add_library(${name} OBJECT ${srcs})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR}/src)
  target_link_libraries(${name} PUBLIC ${ARGN})
  set(mwdeps "")
  foreach(d ${ARGN})
    get_property(isMw GLOBAL PROPERTY MW_DEPS_${d} SET)
    if(isMw)
      get_property(sub GLOBAL PROPERTY MW_DEPS_${d})
      list(APPEND mwdeps ${d} ${sub})
    endif()
  endforeach()
  list(REMOVE_DUPLICATES mwdeps)
  set_property(GLOBAL PROPERTY MW_DEPS_${name} "${mwdeps}")
endfunction()

# mw_link(TARGET LIB...): links the object libraries and everything they stand on.
function(mw_link target)
  set(all "")
  foreach(l ${ARGN})
    get_property(sub GLOBAL PROPERTY MW_DEPS_${l})
    list(APPEND all ${l} ${sub})
  endforeach()
  list(REMOVE_DUPLICATES all)
  target_link_libraries(${target} PRIVATE ${all})
endfunction()
