# Run by `cmake --install`: the links in bin/ to the programs in the program
# folder, and the desktop entry that starts the installed workbench.
set(prefix "${CMAKE_INSTALL_PREFIX}")
set(root "$ENV{DESTDIR}${prefix}")

function(kestrava_note_installed path)
  message(STATUS "Installing: ${path}")
  list(APPEND CMAKE_INSTALL_MANIFEST_FILES "${path}")
  set(CMAKE_INSTALL_MANIFEST_FILES "${CMAKE_INSTALL_MANIFEST_FILES}" PARENT_SCOPE)
endfunction()

file(MAKE_DIRECTORY "${root}/${KESTRAVA_BINDIR}")
foreach(program IN LISTS KESTRAVA_PROGRAMS)
  file(RELATIVE_PATH target "${prefix}/${KESTRAVA_BINDIR}" "${prefix}/${KESTRAVA_PROGRAM_DIR}/${program}")
  set(link "${root}/${KESTRAVA_BINDIR}/${program}")
  file(REMOVE "${link}")
  file(CREATE_LINK "${target}" "${link}" SYMBOLIC)
  kestrava_note_installed("${link}")
endforeach()

list(FIND KESTRAVA_PROGRAMS kestrava workbench)
if(workbench GREATER_EQUAL 0)
  # The entry names the program itself, not its link: the menu needs no PATH.
  # A path with blanks or other reserved characters is quoted as a desktop
  # entry's Exec key wants it, then escaped as any of its string values.
  set(program "${prefix}/${KESTRAVA_PROGRAM_DIR}/kestrava")
  set(KESTRAVA_DESKTOP_TRYEXEC "${program}")
  if(program MATCHES "[^A-Za-z0-9_./+-]")
    string(REGEX REPLACE "([\"`$\\\\])" "\\\\\\1" quoted "${program}")
    set(quoted "\"${quoted}\"")
  else()
    set(quoted "${program}")
  endif()
  string(REPLACE "%" "%%" quoted "${quoted}")
  string(REPLACE "\\" "\\\\" KESTRAVA_DESKTOP_EXEC "${quoted}")
  string(REPLACE "\\" "\\\\" KESTRAVA_DESKTOP_TRYEXEC "${KESTRAVA_DESKTOP_TRYEXEC}")
  # The menu starts the workbench in its program folder: the tool windows'
  # lists open in the current folder, and there pals/, where "PPL Extract"
  # puts the palettes, is one step away.
  string(REPLACE "\\" "\\\\" KESTRAVA_DESKTOP_PATH "${prefix}/${KESTRAVA_PROGRAM_DIR}")
  set(entry "${root}/${KESTRAVA_DATADIR}/applications/kestrava.desktop")
  configure_file("${KESTRAVA_DESKTOP_TEMPLATE}" "${entry}" @ONLY)
  kestrava_note_installed("${entry}")
endif()
