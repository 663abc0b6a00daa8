# The editor's start-up: program entry, single instance, automation class,
# resources and fades, splash, about box and licence agreement.
target_sources(tabulon_shell PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/CommandLine.h ${CMAKE_CURRENT_LIST_DIR}/CommandLine.cpp
  ${CMAKE_CURRENT_LIST_DIR}/SingleInstance.h ${CMAKE_CURRENT_LIST_DIR}/SingleInstance.cpp
  ${CMAKE_CURRENT_LIST_DIR}/Start.h ${CMAKE_CURRENT_LIST_DIR}/Start.cpp
  ${CMAKE_CURRENT_LIST_DIR}/MainWindowStartup.h
  ${CMAKE_CURRENT_LIST_DIR}/ApplicationStart.cpp
  ${CMAKE_CURRENT_LIST_DIR}/AutomationAdaptor.h ${CMAKE_CURRENT_LIST_DIR}/AutomationAdaptor.cpp
  ${CMAKE_CURRENT_LIST_DIR}/AutomationRegistration.h ${CMAKE_CURRENT_LIST_DIR}/AutomationRegistration.cpp
  ${CMAKE_CURRENT_LIST_DIR}/Resources.h ${CMAKE_CURRENT_LIST_DIR}/Resources.cpp
  ${CMAKE_CURRENT_LIST_DIR}/Fades.h ${CMAKE_CURRENT_LIST_DIR}/Fades.cpp
  ${CMAKE_CURRENT_LIST_DIR}/AboutTexts.h ${CMAKE_CURRENT_LIST_DIR}/AboutTexts.cpp
  ${CMAKE_CURRENT_LIST_DIR}/frmSplash.h ${CMAKE_CURRENT_LIST_DIR}/frmSplash.cpp
  ${CMAKE_CURRENT_LIST_DIR}/frmAbout.h ${CMAKE_CURRENT_LIST_DIR}/frmAbout.cpp
  ${CMAKE_CURRENT_LIST_DIR}/frmLicense.h ${CMAKE_CURRENT_LIST_DIR}/frmLicense.cpp)
target_link_libraries(tabulon_shell PUBLIC tabulon_richtext)
target_link_libraries(tabulon_shell PUBLIC tabulon_editor_media tabulon_hiresicon)

target_sources(shell_tests PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/tests/StartupTestSupport.h ${CMAKE_CURRENT_LIST_DIR}/tests/StartupTestSupport.cpp
  ${CMAKE_CURRENT_LIST_DIR}/tests/CommandLineTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/tests/SingleInstanceTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/tests/ApplicationStartTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/tests/AutomationTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/tests/FadesAboutTest.cpp)
target_link_libraries(shell_tests PRIVATE engine_testsupport)

# Hand-over and automation between real editor processes.
tabulon_tests(startup_process_tests
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/tests/StartupProcessTest.cpp
  DEPS Qt6::Core Qt6::DBus)
add_dependencies(startup_process_tests tledt56)
target_compile_definitions(startup_process_tests PRIVATE TLEDT56_PATH="$<TARGET_FILE:tledt56>"
  TABULON_EXAMPLES_DIR="${PROJECT_SOURCE_DIR}/examples")

# Offscreen pictures of the splash, the about box and the licence (review aid).
add_executable(startup_screenshots EXCLUDE_FROM_ALL ${CMAKE_CURRENT_LIST_DIR}/tools/StartupScreenshots.cpp)
target_link_libraries(startup_screenshots PRIVATE tabulon_shell)
target_compile_options(startup_screenshots PRIVATE ${TABULON_WARNINGS})
