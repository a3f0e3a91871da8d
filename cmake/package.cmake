# Installing the show and packing it: a Debian package (cpack -G DEB) and a Linux
# archive (cpack -G TGZ), both in the Debian games layout: the programs in games/,
# the data pack in share/games/tidewater/ (the programs find it from their own
# place, see shell/data_folder.h), a desktop entry and its icon, section-6 manual
# pages made by help2man from the programs' --help, and the documents.
#
#   cmake --build build && (cd build && cpack -G DEB)   # after the data pack is made

# Installing and packing take what is built and never build: cpack runs while the
# tests use the programs (package.install), and must not relink them under them.
set(CMAKE_SKIP_INSTALL_ALL_DEPENDENCY ON)

# ---- the programs and the data pack -----------------------------------------------
install(TARGETS demo demo-fixed demo-capture RUNTIME DESTINATION ${DEMO_PROGRAM_DIR})
set(pack ${CMAKE_BINARY_DIR}/data)
install(CODE "
  if(NOT EXISTS \"${pack}/textures/loading.jpg\" OR NOT EXISTS \"${pack}/meshes/Brennic-Tidewater.ogg\")
    message(FATAL_ERROR \"The data pack is missing from ${pack}: make it first (scripts/make_pack.sh ${CMAKE_BINARY_DIR}/datagen ${pack}, which ./run.sh does)\")
  endif()")
install(DIRECTORY ${pack}/textures ${pack}/meshes DESTINATION ${DEMO_DATA_DIR})

# ---- desktop entry and icon ---------------------------------------------------------
# The entry names the programs by the folder they are installed in (/usr/games in
# the package).
install(CODE "
  set(PROGRAMS \"\${CMAKE_INSTALL_PREFIX}/${DEMO_PROGRAM_DIR}\")
  configure_file(\"${CMAKE_SOURCE_DIR}/resources/tidewater.desktop.in\"
                 \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/share/applications/tidewater.desktop\" @ONLY)")
foreach(size 16 32 48 256)
  install(FILES ${CMAKE_SOURCE_DIR}/resources/icons/tidewater-${size}.png
          DESTINATION share/icons/hicolor/${size}x${size}/apps RENAME tidewater.png)
endforeach()

# ---- manual pages and documents ---------------------------------------------------------
set(docs ${CMAKE_BINARY_DIR}/package-docs)
find_program(HELP2MAN help2man)
find_program(GZIP gzip)
set(made_docs)
if(GZIP)
  add_custom_command(OUTPUT ${docs}/changelog.gz
    COMMAND ${CMAKE_COMMAND} -E make_directory ${docs}
    COMMAND ${GZIP} -9n -c ${CMAKE_SOURCE_DIR}/CHANGELOG.md > ${docs}/changelog.gz
    DEPENDS ${CMAKE_SOURCE_DIR}/CHANGELOG.md VERBATIM)
  list(APPEND made_docs ${docs}/changelog.gz)
  install(FILES ${docs}/changelog.gz DESTINATION share/doc/${DEMO_PACKAGE_NAME})
endif()
if(HELP2MAN AND GZIP)
  set(demo_what "real-time audiovisual show (asks for screen size and music)")
  set(demo-fixed_what "real-time audiovisual show (800x600, with music, at once)")
  set(demo-capture_what "render any moment of the show to PNG frames, a video or frame times")
  foreach(program demo demo-fixed demo-capture)
    add_custom_command(OUTPUT ${docs}/${program}.6.gz
      COMMAND ${CMAKE_COMMAND} -E make_directory ${docs}
      COMMAND ${HELP2MAN} --no-info --section=6 --name=${${program}_what}
              --include=${CMAKE_SOURCE_DIR}/resources/manual.h2m --output=${docs}/${program}.6 $<TARGET_FILE:${program}>
      COMMAND ${GZIP} -9nf ${docs}/${program}.6
      DEPENDS ${program} ${CMAKE_SOURCE_DIR}/resources/manual.h2m VERBATIM)
    list(APPEND made_docs ${docs}/${program}.6.gz)
    install(FILES ${docs}/${program}.6.gz DESTINATION share/man/man6)
  endforeach()
else()
  message(STATUS "help2man or gzip missing: no manual pages (scripts/setup.sh test installs help2man)")
endif()
add_custom_target(package-docs ALL DEPENDS ${made_docs})
install(FILES ${CMAKE_SOURCE_DIR}/resources/copyright ${CMAKE_SOURCE_DIR}/README.md
        DESTINATION share/doc/${DEMO_PACKAGE_NAME})

# ---- CPack ---------------------------------------------------------------------------------
set(CPACK_GENERATOR "DEB;TGZ")
set(CPACK_PACKAGE_NAME ${DEMO_PACKAGE_NAME})
set(CPACK_PACKAGE_VERSION ${DEMO_VERSION})
set(CPACK_PACKAGE_VENDOR "Kestro")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "real-time audiovisual show of eleven animated 3D scenes")
set(CPACK_PACKAGE_FILE_NAME ${DEMO_PACKAGE_NAME}-${DEMO_VERSION}-linux-${CMAKE_SYSTEM_PROCESSOR})
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "Tidewater developers <tidewater@example.org>")
# CPack puts the summary first and indents these lines.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "Kestro - Tidewater plays a soundtrack once and, for a little over five
minutes, renders eleven animated 3D scenes driven by a timeline and by sync
events read against the music: fluids, a lake, blob surfaces, glowing reefs,
a contour tunnel, branching creatures. It runs on any OpenGL driver, Mesa's
software renderer included.

demo asks for the screen size and for music; demo-fixed starts at once in
800x600 with music; demo-capture renders any moment to PNG frames or a video
without a screen.")
# The libraries the programs link, found by dpkg-shlibdeps; a GL driver and
# ffmpeg (for demo-capture --video) are loaded or started at run time.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "libgl1-mesa-dri")
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "ffmpeg")
include(CPack)
