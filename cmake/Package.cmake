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

# Debian wants the copyright file and the changelog (compressed to the
# byte, with no time stamp) in the package's documentation folder.
set(VOKARI_PACKAGE_DOC_DIR ${CMAKE_INSTALL_DATADIR}/doc/vokari)
set(changelog_gz ${CMAKE_BINARY_DIR}/packaging/changelog.gz)
add_custom_command(OUTPUT ${changelog_gz}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/packaging
  COMMAND gzip -9 -n -c ${PROJECT_SOURCE_DIR}/packaging/changelog > ${changelog_gz}
  DEPENDS ${PROJECT_SOURCE_DIR}/packaging/changelog
  COMMENT "Compressing the package's changelog")
add_custom_target(package_documents ALL DEPENDS ${changelog_gz})
install(FILES ${PROJECT_SOURCE_DIR}/packaging/copyright ${changelog_gz}
  DESTINATION ${VOKARI_PACKAGE_DOC_DIR})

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
# The summary above is the first line of the description; this is the rest.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "Vokari is a karaoke system for the desktop. A singer picks a song \
from an online catalogue, downloads it and sings: Vokari plays the backing track, wipes the \
lyrics in time, takes the microphone, adds echo and reverb, lets the singer change the key, \
records the performance and scores the sung pitch against the song's melody. Every \
performance is kept to replay.")
include(CPack)
