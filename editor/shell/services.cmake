# Services for the windows: value lists into list controls, band captions,
# the toolbox table, the printer font cache, status texts, context help with
# its viewer, and the property names per control type.
target_sources(tabulon_shell PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/ControlPropertyNames.h ${CMAKE_CURRENT_LIST_DIR}/ControlPropertyNames.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ListControls.h ${CMAKE_CURRENT_LIST_DIR}/ListControls.cpp
  ${CMAKE_CURRENT_LIST_DIR}/PrinterFonts.h ${CMAKE_CURRENT_LIST_DIR}/PrinterFonts.cpp
  ${CMAKE_CURRENT_LIST_DIR}/WindowServices.h ${CMAKE_CURRENT_LIST_DIR}/WindowServices.cpp
  ${CMAKE_CURRENT_LIST_DIR}/HelpTopics.h ${CMAKE_CURRENT_LIST_DIR}/HelpTopics.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ContextHelp.h ${CMAKE_CURRENT_LIST_DIR}/ContextHelp.cpp
  ${CMAKE_CURRENT_LIST_DIR}/PropertyHelpPages.h ${CMAKE_CURRENT_LIST_DIR}/PropertyHelpPages.cpp
  ${CMAKE_CURRENT_LIST_DIR}/HelpViewer.h ${CMAKE_CURRENT_LIST_DIR}/HelpViewer.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ReportWindowApi.h
  ${CMAKE_CURRENT_LIST_DIR}/ApplicationOpenReport.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ApplicationRecentFiles.cpp)
target_link_libraries(tabulon_shell PUBLIC tabulon_editor_help)

target_sources(shell_tests PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/tests/ControlPropertyNamesTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/tests/WindowServicesTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/tests/PrinterFontsTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/tests/ContextHelpTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/tests/FakeReportWindow.h
  ${CMAKE_CURRENT_LIST_DIR}/tests/RecentFilesTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/tests/OpenReportTest.cpp)
