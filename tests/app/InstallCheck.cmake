# Installs the build into a temporary prefix, starts the installed editor (offscreen, with
# private XDG folders) and checks that it finds its texts and manual there; then builds the
# Debian package with CPack and checks its file list and desktop entry.
#   cmake -DBUILD_DIR=<build> -DWORK_DIR=<scratch folder> -P InstallCheck.cmake

function(fail)
  message(FATAL_ERROR "install check: ${ARGN}")
endfunction()

file(REMOVE_RECURSE ${WORK_DIR})
set(prefix ${WORK_DIR}/prefix)
file(MAKE_DIRECTORY ${WORK_DIR}/config ${WORK_DIR}/data ${WORK_DIR}/runtime)
file(CHMOD ${WORK_DIR}/runtime DIRECTORY_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE)

execute_process(COMMAND ${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${prefix} --strip
                RESULT_VARIABLE rc OUTPUT_QUIET ERROR_VARIABLE err)
if(NOT rc EQUAL 0)
  fail("cmake --install failed: ${err}")
endif()
# The man pages are there when the build made them (help2man installed).
set(man_pages)
if(EXISTS ${BUILD_DIR}/man/tovix-check.1)
  foreach(program tovix-editor tovix-check tovix-tools tovix-odata tovix-lsp)
    list(APPEND man_pages share/man/man1/${program}.1)
  endforeach()
endif()
foreach(f bin/tovix-editor bin/tovix-check bin/tovix-tools bin/tovix-odata bin/tovix-lsp
          ${man_pages} share/tovix-editor/ui.csv
          share/tovix-editor/manual/docu_e share/applications/tovix-editor.desktop
          share/icons/hicolor/scalable/apps/tovix-editor.svg)
  if(NOT EXISTS ${prefix}/${f})
    fail("${f} is not installed")
  endif()
endforeach()

# Every installed program answers --version (the editor without a display).
foreach(program tovix-editor tovix-check tovix-tools tovix-odata tovix-lsp)
  execute_process(COMMAND ${CMAKE_COMMAND} -E env --unset=DISPLAY --unset=WAYLAND_DISPLAY
                          ${prefix}/bin/${program} --version
                  RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err TIMEOUT 60)
  if(NOT rc EQUAL 0 OR NOT out MATCHES "^${program} [0-9]")
    fail("${program} --version: ${rc} ${out} ${err}")
  endif()
endforeach()

# The installed editor, started from a folder that is neither the build nor the source tree.
set(ENV{QT_QPA_PLATFORM} offscreen)
set(ENV{LC_ALL} C.UTF-8)
set(ENV{XDG_CONFIG_HOME} ${WORK_DIR}/config)
set(ENV{XDG_DATA_HOME} ${WORK_DIR}/data)
set(ENV{XDG_RUNTIME_DIR} ${WORK_DIR}/runtime)
set(ENV{TOVIX_LINK_NAMESPACE} install-check)
execute_process(COMMAND ${prefix}/bin/tovix-editor --self-check
                WORKING_DIRECTORY ${WORK_DIR}
                RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err TIMEOUT 60)
message(STATUS "installed editor:\n${out}")
if(NOT rc EQUAL 0)
  fail("the installed editor's self-check failed (${rc}): ${out} ${err}")
endif()
string(FIND "${out}" "ui.csv: ${prefix}/share/tovix-editor/ui.csv" at)
if(at LESS 0)
  fail("the installed editor did not take its own ui.csv")
endif()
string(FIND "${out}" "manual: file://${prefix}/share/tovix-editor/manual" at)
if(at LESS 0)
  fail("the installed editor did not take its own manual")
endif()

# The package.
execute_process(COMMAND cpack --config ${BUILD_DIR}/CPackConfig.cmake -B ${WORK_DIR}/package
                RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT rc EQUAL 0)
  fail("cpack failed: ${out} ${err}")
endif()
file(GLOB debs ${WORK_DIR}/package/*.deb)
list(LENGTH debs count)
if(NOT count EQUAL 1)
  fail("expected one .deb, found: ${debs}")
endif()
execute_process(COMMAND dpkg-deb -c ${debs} OUTPUT_VARIABLE listing RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  fail("dpkg-deb -c failed")
endif()
list(TRANSFORM man_pages PREPEND ./usr/)
foreach(f ./usr/bin/tovix-editor ./usr/bin/tovix-check ./usr/bin/tovix-tools ./usr/bin/tovix-odata
          ./usr/bin/tovix-lsp ${man_pages} ./usr/share/tovix-editor/ui.csv
          ./usr/share/tovix-editor/manual/docu_e/ ./usr/share/applications/tovix-editor.desktop
          ./usr/share/icons/hicolor/scalable/apps/tovix-editor.svg)
  string(FIND "${listing}" " ${f}" at)
  if(at LESS 0)
    fail("the package lacks ${f}")
  endif()
endforeach()
foreach(f ./usr/lib/ ./usr/include/ tovix-runtime-sim _tests)
  string(FIND "${listing}" "${f}" at)
  if(NOT at LESS 0)
    fail("the package holds ${f}, which is not part of the program")
  endif()
endforeach()
execute_process(COMMAND dpkg-deb -f ${debs} Package Depends OUTPUT_VARIABLE fields)
message(STATUS "package fields:\n${fields}")
if(NOT fields MATCHES "Package: tovix-editor" OR NOT fields MATCHES "qscintilla")
  fail("package fields: ${fields}")
endif()
# The desktop entry starts the editor and claims no file type (not every .txt file).
file(READ ${prefix}/share/applications/tovix-editor.desktop desktop)
if(NOT desktop MATCHES "\nExec=tovix-editor" OR desktop MATCHES "MimeType")
  fail("desktop entry: ${desktop}")
endif()
message(STATUS "install check passed: ${debs}")
