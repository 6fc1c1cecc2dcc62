# The application icon, rendered at build time from one drawing (assets/icon/sorvanta.svg):
# the hicolor PNG sizes and the desktop entry that an install needs, and the window icons that
# the desktop program carries as a GResource (target `sorvanta_window_icons`).
find_program(RSVG_CONVERT rsvg-convert REQUIRED)
find_program(GLIB_COMPILE_RESOURCES glib-compile-resources REQUIRED)

set(ICON_SOURCE ${CMAKE_SOURCE_DIR}/assets/icon/sorvanta.svg)
set(ICON_DIR ${CMAKE_BINARY_DIR}/icons/hicolor)
set(ICON_SIZES 16 22 24 32 48 64 128 256 512)
set(WINDOW_ICON_SIZES 16 32 48 64 128 256)

set(ICON_PNGS)
foreach(size IN LISTS ICON_SIZES)
  set(png ${ICON_DIR}/${size}x${size}/apps/sorvanta.png)
  add_custom_command(OUTPUT ${png}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${ICON_DIR}/${size}x${size}/apps
    COMMAND ${RSVG_CONVERT} --width ${size} --height ${size} --keep-aspect-ratio --output ${png} ${ICON_SOURCE}
    DEPENDS ${ICON_SOURCE}
    COMMENT "Rendering the ${size}x${size} icon"
    VERBATIM)
  list(APPEND ICON_PNGS ${png})
endforeach()
add_custom_target(icons ALL DEPENDS ${ICON_PNGS})

# The window icons, compiled into the desktop program.
set(ICON_RESOURCE_PREFIX /com/tarnwick/sorvanta/icons)
set(ICON_RESOURCE_XML ${CMAKE_BINARY_DIR}/generated/window_icons.gresource.xml)
set(ICON_RESOURCE_FILES)
foreach(size IN LISTS WINDOW_ICON_SIZES)
  string(APPEND ICON_RESOURCE_FILES
    "    <file alias=\"${size}.png\">${size}x${size}/apps/sorvanta.png</file>\n")
endforeach()
file(WRITE ${ICON_RESOURCE_XML}.in
  "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<gresources>\n  <gresource prefix=\"${ICON_RESOURCE_PREFIX}\">\n"
  "${ICON_RESOURCE_FILES}  </gresource>\n</gresources>\n")
configure_file(${ICON_RESOURCE_XML}.in ${ICON_RESOURCE_XML} COPYONLY)
add_custom_command(OUTPUT ${CMAKE_BINARY_DIR}/generated/window_icons.c
  COMMAND ${GLIB_COMPILE_RESOURCES} --sourcedir=${ICON_DIR} --generate-source
          --target=${CMAKE_BINARY_DIR}/generated/window_icons.c ${ICON_RESOURCE_XML}
  DEPENDS ${ICON_RESOURCE_XML} ${ICON_PNGS}
  COMMENT "Compiling the window icons"
  VERBATIM)
add_library(sorvanta_window_icons OBJECT ${CMAKE_BINARY_DIR}/generated/window_icons.c)
target_link_libraries(sorvanta_window_icons PRIVATE PkgConfig::GIO)

# What an install on Linux needs besides the program.
include(GNUInstallDirs)
foreach(size IN LISTS ICON_SIZES)
  install(FILES ${ICON_DIR}/${size}x${size}/apps/sorvanta.png
    DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps)
endforeach()
install(FILES ${ICON_SOURCE} DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
install(FILES ${CMAKE_SOURCE_DIR}/assets/sorvanta.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
