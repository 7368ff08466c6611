# The logo styles: documents of one logo-sized face, built from data/logos
# with the document builder into "$(ExeDir)Data/Logo" (Style.dat and its
# folders). Their figures are the logo figures of the shade builder.
add_executable(vn_logo_styles ${CMAKE_CURRENT_LIST_DIR}/main.cpp)
target_link_libraries(vn_logo_styles PRIVATE vn_doc_content Qt6::Widgets)
file(GLOB_RECURSE VN_LOGO_STYLE_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/data/logos/*)
set(VN_LOGO_STYLE_STAMP ${CMAKE_CURRENT_BINARY_DIR}/logo_styles.stamp)
add_custom_command(
  OUTPUT ${VN_LOGO_STYLE_STAMP}
  COMMAND vn_logo_styles ${CMAKE_SOURCE_DIR}/data/logos ${VN_EXE_DIR}/Data
  COMMAND ${CMAKE_COMMAND} -E touch ${VN_LOGO_STYLE_STAMP}
  DEPENDS vn_logo_styles ${VN_LOGO_STYLE_SOURCES} ${CMAKE_SOURCE_DIR}/data/shade/logo.txt
  COMMENT "Building the logo styles"
  VERBATIM)
add_custom_target(logo_styles DEPENDS ${VN_LOGO_STYLE_STAMP})
add_dependencies(logo_styles shade_content)
add_dependencies(content_files logo_styles)
