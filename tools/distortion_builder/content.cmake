# The distortion file "$(CoonsDistortionData)" in the content folder, and the
# chooser's pattern picture, drawn through the same presets, which the skin
# builder packs as "TransformPattern".
add_executable(vn_distortion_builder ${CMAKE_CURRENT_LIST_DIR}/main.cpp)
target_link_libraries(vn_distortion_builder PRIVATE vn_dialogs)
set(VN_DISTORTION_SOURCE ${CMAKE_SOURCE_DIR}/data/distortions/presets.txt)
set(VN_DISTORTION_FILE ${VN_EXE_DIR}/Data/valdernest.cdd)
set(VN_PATTERN_PICTURES ${VN_GENERATED_SKIN_DIR}/transform_pattern.bmp ${VN_GENERATED_SKIN_DIR}/transform_pattern@2x.bmp)
add_custom_command(
  OUTPUT ${VN_DISTORTION_FILE} ${VN_PATTERN_PICTURES}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${VN_EXE_DIR}/Data ${VN_GENERATED_SKIN_DIR}
  COMMAND vn_distortion_builder ${VN_DISTORTION_SOURCE} ${VN_DISTORTION_FILE} ${VN_GENERATED_SKIN_DIR}
  DEPENDS vn_distortion_builder ${VN_DISTORTION_SOURCE}
  COMMENT "Building the distortion presets and their pictures"
  VERBATIM)
add_custom_target(distortion_presets DEPENDS ${VN_DISTORTION_FILE} ${VN_PATTERN_PICTURES})
add_dependencies(content_files distortion_presets)
add_custom_command(OUTPUT ${VN_SKIN_PACKS} APPEND DEPENDS ${VN_PATTERN_PICTURES})
