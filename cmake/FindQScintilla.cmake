# Finds QScintilla built for Qt 6 and makes the imported target QScintilla::QScintilla.
#
#   find_package(QScintilla REQUIRED)
#
# Sets QScintilla_FOUND, QScintilla_VERSION, QScintilla_INCLUDE_DIR, QScintilla_LIBRARY.
# Hints: QScintilla_ROOT, or QScintilla_INCLUDE_DIR / QScintilla_LIBRARY in the cache.
# Qt6::Widgets must be found before (the library is a widget library).

set(_qsci_hints "")
if(QT6_INSTALL_PREFIX)
  list(APPEND _qsci_hints ${QT6_INSTALL_PREFIX})
endif()
if(TARGET Qt6::Core)
  get_target_property(_qsci_qtcore_inc Qt6::Core INTERFACE_INCLUDE_DIRECTORIES)
  foreach(dir IN LISTS _qsci_qtcore_inc)
    get_filename_component(dir "${dir}" DIRECTORY) # .../qt6/QtCore -> .../qt6
    list(APPEND _qsci_include_hints ${dir})
  endforeach()
endif()

find_path(QScintilla_INCLUDE_DIR
  NAMES Qsci/qsciscintilla.h
  HINTS ${_qsci_include_hints} ${_qsci_hints}
  PATH_SUFFIXES qt6 include/qt6 include)
find_library(QScintilla_LIBRARY
  NAMES qscintilla2_qt6 qscintilla2-qt6
  HINTS ${_qsci_hints}
  PATH_SUFFIXES lib)

if(QScintilla_INCLUDE_DIR AND EXISTS "${QScintilla_INCLUDE_DIR}/Qsci/qsciglobal.h")
  file(STRINGS "${QScintilla_INCLUDE_DIR}/Qsci/qsciglobal.h" _qsci_version_line
       REGEX "^#define QSCINTILLA_VERSION_STR +\"[^\"]+\"")
  string(REGEX REPLACE ".*\"([^\"]+)\".*" "\\1" QScintilla_VERSION "${_qsci_version_line}")
endif()

include(FindPackageHandleStandardArgs)
find_package_handle_standard_args(QScintilla
  REQUIRED_VARS QScintilla_LIBRARY QScintilla_INCLUDE_DIR
  VERSION_VAR QScintilla_VERSION
  REASON_FAILURE_MESSAGE
    "QScintilla for Qt 6 was not found (on Debian: apt-get install libqscintilla2-qt6-dev). \
Point QScintilla_ROOT at an installation, or configure with -DTOVIX_BUILD_GUI=OFF to build \
only the model libraries, tovix-check and the simulator.")

if(QScintilla_FOUND AND NOT TARGET QScintilla::QScintilla)
  add_library(QScintilla::QScintilla UNKNOWN IMPORTED)
  set_target_properties(QScintilla::QScintilla PROPERTIES
    IMPORTED_LOCATION "${QScintilla_LIBRARY}"
    INTERFACE_INCLUDE_DIRECTORIES "${QScintilla_INCLUDE_DIR}")
  if(WIN32) # the DLL's classes and their meta-objects are imported
    set_property(TARGET QScintilla::QScintilla APPEND PROPERTY
      INTERFACE_COMPILE_DEFINITIONS QSCINTILLA_DLL)
  endif()
  if(TARGET Qt6::Widgets)
    set_property(TARGET QScintilla::QScintilla APPEND PROPERTY
      INTERFACE_LINK_LIBRARIES Qt6::Widgets)
  endif()
endif()
mark_as_advanced(QScintilla_INCLUDE_DIR QScintilla_LIBRARY)
unset(_qsci_hints)
unset(_qsci_include_hints)
unset(_qsci_qtcore_inc)
unset(_qsci_version_line)
