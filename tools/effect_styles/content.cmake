# The preset image-quality styles, from data/effects/styles.txt into
# "$(ExeDir)Data/Effect.dat".
add_executable(vn_effect_styles ${CMAKE_CURRENT_LIST_DIR}/main.cpp)
target_link_libraries(vn_effect_styles PRIVATE vn_platform)
set(VN_EFFECT_SOURCE ${CMAKE_SOURCE_DIR}/data/effects/styles.txt)
set(VN_EFFECT_FILE ${VN_EXE_DIR}/Data/Effect.dat)
add_custom_command(
  OUTPUT ${VN_EFFECT_FILE}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${VN_EXE_DIR}/Data
  COMMAND vn_effect_styles ${VN_EFFECT_SOURCE} ${VN_EFFECT_FILE}
  DEPENDS vn_effect_styles ${VN_EFFECT_SOURCE}
  COMMENT "Writing the image-quality styles"
  VERBATIM)
add_custom_target(effect_styles DEPENDS ${VN_EFFECT_FILE})
add_dependencies(content_files effect_styles)
