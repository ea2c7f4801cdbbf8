# The man pages of the programs, made at build time from their own --help and --version by
# help2man, so that they never disagree with the programs; built into <build>/man and
# installed to share/man/man1 (and so into the Debian package). Without help2man (or in a
# cross build, whose programs cannot run here) the pages are left out with a message.

set(TOVIX_MAN_DIR ${CMAKE_BINARY_DIR}/man)
find_program(HELP2MAN_PROGRAM help2man)
if(CMAKE_CROSSCOMPILING)
  message(STATUS "Man pages: not made in a cross build")
  return()
endif()
if(NOT HELP2MAN_PROGRAM)
  message(STATUS "Man pages: help2man not found, the pages are not made (apt-get install help2man)")
  return()
endif()

# program|the line of its NAME section
set(manual_pages
    "tovix-editor|edit, check and activate Tovix scripts"
    "tovix-check|check the syntax of Tovix scripts, pretty-print them, write the keyword manual"
    "tovix-tools|the folder tools of the Tovix script editor on the command line"
    "tovix-odata|the OData assistant's code generators and fetch engine on the command line"
    "tovix-lsp|a Language Server Protocol server for Tovix scripts")
set(pages)
foreach(entry IN LISTS manual_pages)
  string(REPLACE "|" ";" parts "${entry}")
  list(GET parts 0 program)
  list(GET parts 1 summary)
  if(NOT TARGET ${program})
    continue()
  endif()
  set(page ${TOVIX_MAN_DIR}/${program}.1)
  # The C locale: the defaults the help shows (the code page follows the locale) are the same
  # on every build machine. No display is needed: --help and --version end before any window.
  add_custom_command(
    OUTPUT ${page}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${TOVIX_MAN_DIR}
    COMMAND ${CMAKE_COMMAND} -E env --unset=DISPLAY --unset=WAYLAND_DISPLAY LC_ALL=C.UTF-8
            ${HELP2MAN_PROGRAM} --no-info --section=1 --name=${summary} --output=${page}
            $<TARGET_FILE:${program}>
    DEPENDS ${program}
    COMMENT "Man page of ${program}"
    VERBATIM)
  list(APPEND pages ${page})
endforeach()
add_custom_target(man_pages ALL DEPENDS ${pages})
install(FILES ${pages} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
