# Documents as content: the library that makes a document from one readable
# source (other builders link vn_doc_content), and the shipped templates of
# data/templates built into "$(ExeDir)Data/Template".
add_library(vn_doc_content STATIC ${CMAKE_CURRENT_LIST_DIR}/doc_source.cpp)
target_include_directories(vn_doc_content PUBLIC ${CMAKE_SOURCE_DIR}/tools)
target_link_libraries(vn_doc_content PUBLIC vn_printing)

add_executable(vn_doc_content_builder ${CMAKE_CURRENT_LIST_DIR}/main.cpp)
target_link_libraries(vn_doc_content_builder PRIVATE vn_doc_content Qt6::Widgets)
# The papers' own text files (not their printer settings).
set(VN_DOC_PAPERS ${VN_PAPER_SOURCES})
list(FILTER VN_DOC_PAPERS INCLUDE REGEX "\\.txt$")
file(GLOB_RECURSE VN_TEMPLATE_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/data/templates/*)
set(VN_TEMPLATE_STAMP ${CMAKE_CURRENT_BINARY_DIR}/doc_content.stamp)
add_custom_command(
  OUTPUT ${VN_TEMPLATE_STAMP}
  COMMAND vn_doc_content_builder ${CMAKE_SOURCE_DIR}/data/templates ${VN_EXE_DIR}/Data/Template ${VN_DOC_PAPERS}
  COMMAND ${CMAKE_COMMAND} -E touch ${VN_TEMPLATE_STAMP}
  DEPENDS vn_doc_content_builder ${VN_TEMPLATE_SOURCES} ${VN_DOC_PAPERS}
  COMMENT "Building the template documents"
  VERBATIM)
add_custom_target(template_documents DEPENDS ${VN_TEMPLATE_STAMP})
add_dependencies(content_files template_documents)
if(TARGET test_dialogs)
  target_link_libraries(test_dialogs PRIVATE vn_doc_content)
endif()
