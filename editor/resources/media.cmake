# The program's pictures and licence texts (splash JPG 1, 2, 8; icon "A00";
# about logo; licence RTF 1, 2, 8), compiled in as ":/media/<TYPE>/<id>".
# The files under media/ are rendered by tools/MediaGenerator.cpp (target
# media_generator, not built by default) and kept with the sources.
# Resource aliases without extensions: the readers ask for "JPG/1", "RTF/2".
foreach(res JPG/1.jpg JPG/2.jpg JPG/8.jpg RTF/1.rtf RTF/2.rtf RTF/8.rtf PNG/LOGO.png)
  string(REGEX REPLACE "\\.[a-z]+$" "" alias ${res})
  set_source_files_properties(media/${res} PROPERTIES QT_RESOURCE_ALIAS ${alias})
endforeach()

tabulon_library(tabulon_editor_media
  SOURCES EditorMedia.h EditorMedia.cpp
  DEPS Qt6::Core)
qt_add_resources(tabulon_editor_media editor_media
  PREFIX "/media"
  BASE media
  FILES
    media/JPG/1.jpg media/JPG/2.jpg media/JPG/8.jpg
    media/RTF/1.rtf media/RTF/2.rtf media/RTF/8.rtf
    media/PNG/LOGO.png
    media/ICON/A00/016.png media/ICON/A00/024.png media/ICON/A00/032.png media/ICON/A00/048.png
    media/ICON/A00/064.png media/ICON/A00/128.png media/ICON/A00/256.png)
add_executable(media_generator EXCLUDE_FROM_ALL tools/MediaGenerator.cpp)
target_link_libraries(media_generator PRIVATE Qt6::Widgets)
target_compile_options(media_generator PRIVATE ${TABULON_WARNINGS})
