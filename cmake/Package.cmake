# The Debian package of the program: `cpack -G DEB` in a build tree makes
# vokari_<version>_amd64.deb with the program folder under /usr/lib/vokari
# (cmake/ProgramFolder.cmake installs it), the desktop entry, the icon at
# every size of the hicolor theme, the AppStream metadata and the Debian
# documents. The libraries it needs come from dpkg-shlibdeps.
set(VOKARI_APP_ID org.vokari.Vokari)
set(VOKARI_PACKAGE_MAINTAINER "The Vokari developers <packages@vokari.example.org>")

install(FILES ${PROJECT_SOURCE_DIR}/packaging/${VOKARI_APP_ID}.desktop
  DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${PROJECT_SOURCE_DIR}/packaging/${VOKARI_APP_ID}.metainfo.xml
  DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
foreach(size ${VOKARI_ICON_SIZES})
  install(FILES ${VOKARI_BIN_DIR}/icons/vokari-${size}.png
    DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps RENAME vokari.png)
endforeach()
install(FILES ${VOKARI_ICON_SVG} DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)

# The program folder is copied as the build laid it out; in the installed
# copy the shared libraries lose the execute bits the linker gave them, and
# when a stripped install is asked for (cpack does), the programs and
# libraries lose their symbols as Debian's own packages do.
install(CODE "
  set(folder \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${VOKARI_INSTALL_DIR}\")
  file(GLOB libraries \"\${folder}/Driver/*.so\")
  if(libraries)
    file(CHMOD \${libraries} PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
  endif()
  if(CMAKE_INSTALL_DO_STRIP)
    foreach(program Vokari vokari-cli Pokstep vokari-demo-catalogue)
      if(EXISTS \"\${folder}/\${program}\")
        execute_process(COMMAND ${CMAKE_STRIP} --remove-section=.comment --remove-section=.note
          \"\${folder}/\${program}\" COMMAND_ERROR_IS_FATAL ANY)
      endif()
    endforeach()
    foreach(library \${libraries})
      execute_process(COMMAND ${CMAKE_STRIP} --remove-section=.comment --remove-section=.note
        --strip-unneeded \"\${library}\" COMMAND_ERROR_IS_FATAL ANY)
    endforeach()
  endif()")

# Debian wants the copyright file and the changelog (compressed to the
# byte, with no time stamp) in the package's documentation folder.
set(VOKARI_PACKAGE_DOC_DIR ${CMAKE_INSTALL_DATADIR}/doc/vokari)
# The same goes for the manual pages of the commands on the PATH.
set(package_documents "")
foreach(document changelog vokari.1 vokari-cli.1)
  set(compressed ${CMAKE_BINARY_DIR}/packaging/${document}.gz)
  add_custom_command(OUTPUT ${compressed}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/packaging
    COMMAND gzip -9 -n -c ${PROJECT_SOURCE_DIR}/packaging/${document} > ${compressed}
    DEPENDS ${PROJECT_SOURCE_DIR}/packaging/${document}
    COMMENT "Compressing ${document} for the package")
  list(APPEND package_documents ${compressed})
endforeach()
add_custom_target(package_documents ALL DEPENDS ${package_documents})
install(FILES ${PROJECT_SOURCE_DIR}/packaging/copyright ${CMAKE_BINARY_DIR}/packaging/changelog.gz
  DESTINATION ${VOKARI_PACKAGE_DOC_DIR})
install(FILES ${CMAKE_BINARY_DIR}/packaging/vokari.1.gz ${CMAKE_BINARY_DIR}/packaging/vokari-cli.1.gz
  DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(CODE "file(CREATE_LINK vokari.1.gz
  \$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_MANDIR}/man1/Vokari.1.gz SYMBOLIC)")

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME vokari)
set(CPACK_PACKAGE_VENDOR "The Vokari developers")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "karaoke with a live pitch score")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER ${VOKARI_PACKAGE_MAINTAINER})
set(CPACK_DEBIAN_PACKAGE_SECTION sound)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# What no library names: the skin's Latin face (Arial's metrics), and
# for the Chinese culture a CJK face; the sound server's ALSA device and
# the desktop's opener of files and links.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-liberation2")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "fonts-noto-cjk, libasound2-plugins, xdg-utils")
# The private libraries of Driver/ are found beside the programs, not in
# the system's library path.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS_PRIVATE_DIRS ${VOKARI_BIN_DIR}/Driver)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
# The summary above is the first line of the description; this is the rest,
# in lines short enough for a terminal.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "Vokari is a karaoke system for the desktop. A singer picks a song
from an online catalogue, downloads it and sings: Vokari plays the backing
track, wipes the lyrics in time, takes the microphone, adds echo and reverb,
lets the singer change the key, records the performance and scores the sung
pitch against the song's melody. Every performance is kept to replay.")
include(CPack)
