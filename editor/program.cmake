# The editor program tledt56.
add_executable(tledt56 ${CMAKE_CURRENT_SOURCE_DIR}/shell/main.cpp)
target_link_libraries(tledt56 PRIVATE
  tabulon_shell tabulon_mainwindow tabulon_sidepanel tabulon_properties
  tabulon_editor_resources tabulon_editor_media Qt6::Widgets Qt6::DBus)
target_compile_options(tledt56 PRIVATE ${TABULON_WARNINGS})
target_precompile_headers(tledt56 REUSE_FROM tabulon_pch)
