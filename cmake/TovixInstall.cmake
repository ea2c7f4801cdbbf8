# What `cmake --install` lays out and what the Debian package holds.
#
#   bin/tovix-check, bin/tovix-tools,     always
#   bin/tovix-odata, bin/tovix-lsp
#   bin/tovix-editor                      with TOVIX_BUILD_GUI
#   share/man/man1/<program>.1            each program's man page, when help2man is installed
#                                         (cmake/TovixManPages.cmake, from apps/)
#   share/tovix-editor/ui.csv, manual/    the read-only resources, found by core/Resources
#                                         as ../share/tovix-editor beside bin/
#   share/applications/tovix-editor.desktop, share/icons/hicolor/scalable/apps/tovix-editor.svg
#   share/org.kde.syntax-highlighting/syntax/tovix.xml
#                                         the "Tovix" highlighting for Kate (and its language
#                                         client); it claims no extension either
#
# The desktop entry claims no file type: the editor is not made the handler of every .txt
# file; it is started from the menu or with a file name.

set(TOVIX_DATA_DESTINATION share/tovix-editor) # must stay ../share/tovix-editor from bin

foreach(program tovix-check tovix-tools tovix-odata tovix-lsp)
  if(TARGET ${program})
    install(TARGETS ${program} RUNTIME DESTINATION bin)
  endif()
endforeach()
if(TARGET tovix-editor)
  install(TARGETS tovix-editor RUNTIME DESTINATION bin)
  install(FILES ${PROJECT_SOURCE_DIR}/packaging/tovix-editor.desktop
          DESTINATION share/applications)
  install(FILES ${PROJECT_SOURCE_DIR}/packaging/tovix-editor.svg
          DESTINATION share/icons/hicolor/scalable/apps)
endif()
install(FILES ${PROJECT_SOURCE_DIR}/resources/ui.csv DESTINATION ${TOVIX_DATA_DESTINATION})
install(FILES ${PROJECT_SOURCE_DIR}/resources/icons.csv DESTINATION ${TOVIX_DATA_DESTINATION})
install(DIRECTORY ${PROJECT_SOURCE_DIR}/resources/manual DESTINATION ${TOVIX_DATA_DESTINATION})
install(FILES ${PROJECT_SOURCE_DIR}/editors/kate/tovix.xml
        DESTINATION share/org.kde.syntax-highlighting/syntax)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME tovix-editor)
set(CPACK_PACKAGE_VENDOR "Pelorinex")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Editor for Tovix scripts")
set(CPACK_PACKAGE_DESCRIPTION
    "Writes, checks, pretty-prints and activates Tovix scripts; includes the command-line \
checker tovix-check, the folder tools tovix-tools, the OData assistant's tovix-odata and the \
language server tovix-lsp for other editors.")
set(CPACK_PACKAGE_CONTACT "Tovix editor maintainers <tovix-editor@localhost>")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION editors)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON) # Qt, QScintilla ... from the binaries' libraries
# Loaded at run time, so not seen in the binaries: Qt's platform plugins (X11, Wayland).
set(CPACK_DEBIAN_PACKAGE_DEPENDS "qt6-qpa-plugins")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "fonts-liberation")
include(CPack)
