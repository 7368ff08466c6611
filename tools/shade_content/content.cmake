# The shade and logo figures and their indexes, drawn from data/shade into
# "$(ExeDir)Data/Shade" and "$(ExeDir)Data/Logo".
add_executable(vn_shade_content ${CMAKE_CURRENT_LIST_DIR}/main.cpp)
target_link_libraries(vn_shade_content PRIVATE vn_platform)
set(VN_SHADE_SOURCES ${CMAKE_SOURCE_DIR}/data/shade/shade.txt ${CMAKE_SOURCE_DIR}/data/shade/logo.txt)
set(VN_SHADE_STAMP ${CMAKE_CURRENT_BINARY_DIR}/shade_content.stamp)
add_custom_command(
  OUTPUT ${VN_SHADE_STAMP}
  COMMAND ${CMAKE_COMMAND} -E rm -rf ${VN_EXE_DIR}/Data/Shade ${VN_EXE_DIR}/Data/Logo/Figure
  COMMAND vn_shade_content ${VN_EXE_DIR}/Data ${VN_SHADE_SOURCES}
  COMMAND ${CMAKE_COMMAND} -E touch ${VN_SHADE_STAMP}
  DEPENDS vn_shade_content ${VN_SHADE_SOURCES}
  COMMENT "Drawing the shade and logo figures"
  VERBATIM)
add_custom_target(shade_content DEPENDS ${VN_SHADE_STAMP})
add_dependencies(content_files shade_content)
