# Lays out the assets of the program folder beside the programs under
# build/bin, and installs the whole folder under <prefix>/lib/vokari with
# the programs linked into <prefix>/bin.
file(MAKE_DIRECTORY ${VOKARI_BIN_DIR}/Driver ${VOKARI_BIN_DIR}/Skin/Vokari ${VOKARI_BIN_DIR}/lang)
add_custom_target(program_folder ALL
  COMMAND ${CMAKE_COMMAND} -E copy_directory ${PROJECT_SOURCE_DIR}/skin/Vokari ${VOKARI_BIN_DIR}/Skin/Vokari
  COMMAND ${CMAKE_COMMAND} -E copy_directory ${PROJECT_SOURCE_DIR}/lang ${VOKARI_BIN_DIR}/lang
  COMMAND ${CMAKE_COMMAND} -E copy_if_different ${PROJECT_SOURCE_DIR}/skin/Player_Setting.ini ${VOKARI_BIN_DIR}/Player_Setting.ini
  COMMENT "Laying out the program folder")

# The skin's pictures are drawn from the SVG sources of skin/pictures into
# the program folder (rsvg-convert, and ffmpeg for the animation).
find_package(Python3 REQUIRED COMPONENTS Interpreter)
find_program(RSVG_CONVERT rsvg-convert REQUIRED)
file(GLOB skin_picture_sources CONFIGURE_DEPENDS
  ${PROJECT_SOURCE_DIR}/skin/pictures/*.py ${PROJECT_SOURCE_DIR}/skin/pictures/icons/*.svg)
set(skin_pictures_stamp ${CMAKE_BINARY_DIR}/skin-pictures.stamp)
add_custom_command(OUTPUT ${skin_pictures_stamp}
  COMMAND ${Python3_EXECUTABLE} ${PROJECT_SOURCE_DIR}/skin/pictures/generate.py --out ${VOKARI_BIN_DIR}
  COMMAND ${CMAKE_COMMAND} -E touch ${skin_pictures_stamp}
  DEPENDS ${skin_picture_sources}
  COMMENT "Drawing the skin's pictures")
add_custom_target(skin_pictures ALL DEPENDS ${skin_pictures_stamp})
add_dependencies(program_folder skin_pictures)

# The program's icon: one SVG drawn at each size of the freedesktop icon
# theme into icons/ of the program folder, for the windows and the package.
set(VOKARI_ICON_SVG ${PROJECT_SOURCE_DIR}/resources/icons/vokari.svg)
set(VOKARI_ICON_SIZES 16 24 32 48 64 128 256)
set(icon_outputs ${VOKARI_BIN_DIR}/icons/vokari.svg)
set(icon_commands COMMAND ${CMAKE_COMMAND} -E make_directory ${VOKARI_BIN_DIR}/icons
  COMMAND ${CMAKE_COMMAND} -E copy ${VOKARI_ICON_SVG} ${VOKARI_BIN_DIR}/icons/vokari.svg)
foreach(size ${VOKARI_ICON_SIZES})
  list(APPEND icon_outputs ${VOKARI_BIN_DIR}/icons/vokari-${size}.png)
  list(APPEND icon_commands COMMAND ${RSVG_CONVERT} -w ${size} -h ${size} -o
    ${VOKARI_BIN_DIR}/icons/vokari-${size}.png ${VOKARI_ICON_SVG})
endforeach()
add_custom_command(OUTPUT ${icon_outputs} ${icon_commands} DEPENDS ${VOKARI_ICON_SVG}
  COMMENT "Drawing the program's icon")
add_custom_target(program_icons ALL DEPENDS ${icon_outputs})
add_dependencies(program_folder program_icons)

if(VOKARI_TESTS)
  add_test(NAME SkinInventoryTest
    COMMAND ${Python3_EXECUTABLE} ${PROJECT_SOURCE_DIR}/skin/check-inventory.py
      --inventory ${PROJECT_SOURCE_DIR}/skin/inventory.txt --folder ${VOKARI_BIN_DIR})
  set_tests_properties(SkinInventoryTest PROPERTIES LABELS unit)
  # The checker itself, on small skins that lack what the inventory names.
  add_test(NAME SkinInventoryCheckerTest
    COMMAND ${Python3_EXECUTABLE} ${PROJECT_SOURCE_DIR}/skin/test_check_inventory.py)
  set_tests_properties(SkinInventoryCheckerTest PROPERTIES LABELS unit)
  # Every document of the skin builds in every culture with no attribute
  # ignored, no picture missing and no text key without a text.
  add_test(NAME SkinCheckTest
    COMMAND $<TARGET_FILE:vokari-cli> skin check --skin ${VOKARI_BIN_DIR}/Skin/Vokari)
  set_tests_properties(SkinCheckTest PROPERTIES LABELS unit)
endif()

include(GNUInstallDirs)
# A private program folder: lib/vokari whatever the multiarch library folder is.
set(VOKARI_INSTALL_DIR lib/vokari)
# The developers' tools of the build tree stay out of an installation.
install(DIRECTORY ${VOKARI_BIN_DIR}/ DESTINATION ${VOKARI_INSTALL_DIR} USE_SOURCE_PERMISSIONS
  PATTERN vokari-ui-demo EXCLUDE
  PATTERN vokari-ui-gallery EXCLUDE)
# On the PATH: the window program (also by its lower-case name, as commands
# are typed) and the command-line tool. Pokstep is started from the program
# folder and is no command of its own.
foreach(link Vokari:Vokari vokari:Vokari vokari-cli:vokari-cli)
  string(REPLACE ":" ";" link ${link})
  list(GET link 0 name)
  list(GET link 1 program)
  install(CODE "
    file(MAKE_DIRECTORY \$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR})
    file(CREATE_LINK ../${VOKARI_INSTALL_DIR}/${program}
         \$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}/${name} SYMBOLIC)")
endforeach()
