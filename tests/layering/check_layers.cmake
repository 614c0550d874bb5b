# The floors of the source tree: a folder includes only folders below it
# (base -> store -> ledger -> import -> ui -> app; i18n beside them using only
# base; update using base and i18n; sync above ledger, beside import), only ui/ and app/ include QtWidgets, only
# store/ includes the SQLite header.
#
#   cmake -DSOURCE_DIR=<tree> [-DWIDGETS_DIR=<QtWidgets include dir>] [-DEXPECT_FAULTS=n] -P check_layers.cmake
#
# Without EXPECT_FAULTS any fault fails; with it, exactly that many must be
# found (how the check itself is tested on a tree with planted faults).
cmake_minimum_required(VERSION 3.25)

if(NOT SOURCE_DIR)
  message(FATAL_ERROR "SOURCE_DIR is not set")
endif()
get_filename_component(SOURCE_DIR "${SOURCE_DIR}" ABSOLUTE)

set(_folders base i18n store ledger import sync update ui app)
set(_may_base base)
set(_may_i18n base i18n)
set(_may_store base i18n store)
set(_may_ledger base i18n store ledger)
set(_may_import base i18n store ledger import)
set(_may_sync base i18n store ledger sync)
set(_may_update base i18n update)
set(_may_ui base i18n store ledger import sync update ui)
set(_may_app base i18n store ledger import sync update ui app)
set(_widgets_ok ui app)

# Every header QtWidgets ships, by its bare name (QWidget, qdialog.h, ...).
set(_widget_headers "")
if(WIDGETS_DIR AND IS_DIRECTORY "${WIDGETS_DIR}")
  file(GLOB _widget_headers RELATIVE "${WIDGETS_DIR}" "${WIDGETS_DIR}/*")
  list(REMOVE_ITEM _widget_headers QtWidgets QtWidgetsDepends QtWidgetsVersion qtwidgetsversion.h)
else()
  # A build without the desktop program: the names most likely to slip in.
  set(_widget_headers QWidget QDialog QApplication QMainWindow QMessageBox QLabel QPushButton QLineEdit
      QComboBox QTableView QFileDialog QMenu QStyle QtWidgets)
endif()

set(_faults 0)
set(_report "")
foreach(_folder ${_folders})
  file(GLOB_RECURSE _files "${SOURCE_DIR}/${_folder}/*.h" "${SOURCE_DIR}/${_folder}/*.cpp")
  foreach(_file ${_files})
    file(RELATIVE_PATH _rel "${SOURCE_DIR}" "${_file}")
    get_filename_component(_dir "${_file}" DIRECTORY)
    file(STRINGS "${_file}" _lines REGEX "^[ \t]*#[ \t]*include[ \t]*[<\"]")
    foreach(_line ${_lines})
      string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*[<\"]([^>\"]+)[>\"].*$" "\\1" _inc "${_line}")
      # The SQLite header, under any folder name.
      if(_inc MATCHES "(^|/)sqlite3\\.h$" AND NOT _folder STREQUAL "store")
        string(APPEND _report "${_rel}: includes the SQLite header <${_inc}>; only store/ may\n")
        math(EXPR _faults "${_faults} + 1")
        continue()
      endif()
      # QtWidgets, by module path or by bare header name.
      if(NOT _folder IN_LIST _widgets_ok)
        set(_is_widget FALSE)
        if(_inc MATCHES "^QtWidgets(/|$)")
          set(_is_widget TRUE)
        elseif(NOT _inc MATCHES "/" AND _inc IN_LIST _widget_headers)
          set(_is_widget TRUE)
        endif()
        if(_is_widget)
          string(APPEND _report "${_rel}: includes QtWidgets <${_inc}>; only ui/ and app/ may\n")
          math(EXPR _faults "${_faults} + 1")
          continue()
        endif()
      endif()
      # Quoted paths of the project: beside the file first, else from the tree's root.
      if(_line MATCHES "\"" AND _inc MATCHES "/" AND NOT EXISTS "${_dir}/${_inc}")
        string(REGEX REPLACE "/.*$" "" _top "${_inc}")
        if(_top IN_LIST _folders AND NOT _top IN_LIST _may_${_folder})
          string(APPEND _report "${_rel}: includes \"${_inc}\"; ${_folder}/ sits below ${_top}/\n")
          math(EXPR _faults "${_faults} + 1")
        endif()
      endif()
    endforeach()
  endforeach()
endforeach()

if(DEFINED EXPECT_FAULTS)
  if(NOT _faults EQUAL EXPECT_FAULTS)
    message(FATAL_ERROR "found ${_faults} layering faults, expected ${EXPECT_FAULTS}:\n${_report}")
  endif()
  message(STATUS "found the ${_faults} planted faults:\n${_report}")
elseif(_faults GREATER 0)
  message(FATAL_ERROR "${_faults} layering faults:\n${_report}")
else()
  message(STATUS "layering: no faults")
endif()
