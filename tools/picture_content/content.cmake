# The picture collections (backgrounds, overlay and photo frames, clip art)
# and their indexes, drawn from data/pictures and data/clipart into "$(ExeDir)Data/".
add_executable(vn_picture_content ${CMAKE_CURRENT_LIST_DIR}/main.cpp ${CMAKE_CURRENT_LIST_DIR}/clipart.cpp
  ${CMAKE_CURRENT_LIST_DIR}/wagara.cpp)
target_link_libraries(vn_picture_content PRIVATE vn_graphics)
file(GLOB VN_PICTURE_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/data/pictures/* ${CMAKE_SOURCE_DIR}/data/clipart/*)
set(VN_PICTURE_STAMP ${CMAKE_CURRENT_BINARY_DIR}/picture_content.stamp)
add_custom_command(
  OUTPUT ${VN_PICTURE_STAMP}
  COMMAND vn_picture_content ${CMAKE_SOURCE_DIR}/data/pictures ${CMAKE_SOURCE_DIR}/data/clipart ${VN_EXE_DIR}/Data
  COMMAND ${CMAKE_COMMAND} -E touch ${VN_PICTURE_STAMP}
  DEPENDS vn_picture_content ${VN_PICTURE_SOURCES}
  COMMENT "Drawing the picture collections"
  VERBATIM)
add_custom_target(picture_content DEPENDS ${VN_PICTURE_STAMP})
add_dependencies(content_files picture_content)
