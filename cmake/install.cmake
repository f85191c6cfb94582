# What `cmake --install <build> --prefix <folder>` gives:
#   <prefix>/lib/kestrava/   the program folder: kestrava, corvath and
#                            formats-driver, with grey.pal and pals/ beside the
#                            workbench, where it looks for them;
#   <prefix>/bin/            links to the three programs, for the command line;
#   <prefix>/share/applications/kestrava.desktop and the icon in
#   <prefix>/share/icons/hicolor/<size>/apps/ (installed where it is painted,
#   workbench/CMakeLists.txt), so that the desktop's menu starts the workbench
#   (with the prefix ~/.local; /usr/local for all users), in the program
#   folder, where the tool windows' lists open with pals/ one step away.
set(KESTRAVA_PROGRAM_DIR ${CMAKE_INSTALL_LIBDIR}/kestrava)

set(KESTRAVA_PROGRAMS corvath formats-driver)
if(TARGET kestrava)
  list(PREPEND KESTRAVA_PROGRAMS kestrava)
endif()
# Installed programs are stripped, as `cmake --install --strip` would do: the
# build's debugging symbols would make the workbench many times its size.
option(KESTRAVA_INSTALL_STRIPPED "Strip the programs when installing them" ON)
if(KESTRAVA_INSTALL_STRIPPED)
  install(CODE "set(CMAKE_INSTALL_DO_STRIP ON)")
endif()
install(TARGETS ${KESTRAVA_PROGRAMS} RUNTIME DESTINATION ${KESTRAVA_PROGRAM_DIR})
install(FILES ${CMAKE_RUNTIME_OUTPUT_DIRECTORY}/grey.pal DESTINATION ${KESTRAVA_PROGRAM_DIR})
install(FILES ${CMAKE_RUNTIME_OUTPUT_DIRECTORY}/pals/grey.pal DESTINATION ${KESTRAVA_PROGRAM_DIR}/pals)

# The links and the desktop entry name the installed programs, so they are
# made at install time, for the prefix given then.
install(CODE "
  set(KESTRAVA_PROGRAMS \"${KESTRAVA_PROGRAMS}\")
  set(KESTRAVA_PROGRAM_DIR \"${KESTRAVA_PROGRAM_DIR}\")
  set(KESTRAVA_BINDIR \"${CMAKE_INSTALL_BINDIR}\")
  set(KESTRAVA_DATADIR \"${CMAKE_INSTALL_DATADIR}\")
  set(KESTRAVA_DESKTOP_TEMPLATE \"${CMAKE_SOURCE_DIR}/workbench/desktop/kestrava.desktop.in\")")
install(SCRIPT ${CMAKE_CURRENT_LIST_DIR}/install_links.cmake)

# Installs into a temporary prefix and starts the installed workbench there.
if(TARGET kestrava)
  add_test(NAME workbench.install_test
           COMMAND sh ${CMAKE_SOURCE_DIR}/workbench/tests/install_test.sh ${CMAKE_COMMAND} ${CMAKE_BINARY_DIR})
  set_tests_properties(workbench.install_test PROPERTIES TIMEOUT 180)
endif()
