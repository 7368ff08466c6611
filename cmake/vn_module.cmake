# vn_module(<name> [DEPENDS <libs...>] [EXCLUDE <subfolders...>]): one static
# library of all sources under the calling folder (but the subfolders named);
# it links the module below it and the libraries given.
function(vn_module name)
  cmake_parse_arguments(ARG "" "" "DEPENDS;EXCLUDE" ${ARGN})
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  foreach(sub IN LISTS ARG_EXCLUDE)
    list(FILTER sources EXCLUDE REGEX "^${CMAKE_CURRENT_SOURCE_DIR}/${sub}/")
  endforeach()
  add_library(vn_${name} STATIC ${sources})
  target_include_directories(vn_${name} PUBLIC ${CMAKE_SOURCE_DIR}/src)
  target_link_libraries(vn_${name} PUBLIC ${VN_PREVIOUS_LIBRARY} ${ARG_DEPENDS})
endfunction()
