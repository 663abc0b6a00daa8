# The editor's help pages, one HTML page per help context id and language,
# compiled in as ":/help/<language>/<context id>.html" with the contents
# page "index.html", and "property.xml", the texts of the pages built for
# the properties of the property list (1 German, 2 English).
file(GLOB_RECURSE EDITOR_HELP_FILES CONFIGURE_DEPENDS
  RELATIVE ${CMAKE_CURRENT_LIST_DIR} ${CMAKE_CURRENT_LIST_DIR}/help/*.html ${CMAKE_CURRENT_LIST_DIR}/help/*.xml)
list(SORT EDITOR_HELP_FILES)

tabulon_library(tabulon_editor_help
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/EditorHelp.h ${CMAKE_CURRENT_LIST_DIR}/EditorHelp.cpp
  DEPS Qt6::Core)
qt_add_resources(tabulon_editor_help editor_help
  PREFIX "/help"
  BASE ${CMAKE_CURRENT_LIST_DIR}/help
  FILES ${EDITOR_HELP_FILES})
