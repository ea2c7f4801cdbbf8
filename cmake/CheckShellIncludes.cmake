# Fails when a file of the shell outside src/shell/app includes a header of src/shell/app:
# the application only assembles the features, nothing below it may reach up into it.
#   cmake -DSOURCE_DIR=<project root> -P CheckShellIncludes.cmake
if(NOT SOURCE_DIR)
  message(FATAL_ERROR "SOURCE_DIR is not set")
endif()
file(GLOB_RECURSE shell_files LIST_DIRECTORIES false
     "${SOURCE_DIR}/src/shell/*.h" "${SOURCE_DIR}/src/shell/*.cpp")
set(offences "")
foreach(file IN LISTS shell_files)
  file(RELATIVE_PATH relative "${SOURCE_DIR}/src/shell" "${file}")
  if(relative MATCHES "^app/")
    continue()
  endif()
  file(STRINGS "${file}" includes REGEX "^[ \t]*#[ \t]*include[ \t]*[\"<]")
  foreach(line IN LISTS includes)
    # "shell/app/..." from the source root, or a relative path that climbs into app.
    if(line MATCHES "[\"<](shell/app/|(\\.\\./)+app/)")
      string(STRIP "${line}" line)
      list(APPEND offences "src/shell/${relative}: ${line}")
    endif()
  endforeach()
endforeach()
if(offences)
  list(JOIN offences "\n  " text)
  message(FATAL_ERROR "shell/app only assembles; these files reach up into it:\n  ${text}")
endif()
list(LENGTH shell_files count)
message(STATUS "${count} shell files, none outside shell/app includes shell/app")
