# The decorative-line tiles and the picture fonts, drawn from
# data/decoration into "$(ExeDir)Data/DecoLine" and "$(ExeDir)Data/Font".
add_executable(vn_deco_content ${CMAKE_CURRENT_LIST_DIR}/main.cpp)
file(GLOB VN_DECO_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/data/decoration/*.txt)
set(VN_DECO_STAMP ${CMAKE_CURRENT_BINARY_DIR}/deco_content.stamp)
add_custom_command(
  OUTPUT ${VN_DECO_STAMP}
  COMMAND vn_deco_content ${CMAKE_SOURCE_DIR}/data/decoration ${VN_EXE_DIR}/Data
  COMMAND ${CMAKE_COMMAND} -E touch ${VN_DECO_STAMP}
  DEPENDS vn_deco_content ${VN_DECO_SOURCES}
  COMMENT "Drawing the decorative lines and picture fonts"
  VERBATIM)
add_custom_target(deco_content DEPENDS ${VN_DECO_STAMP})
add_dependencies(content_files deco_content)
