# The windows and the command line change the ledger only through the write
# layer (ledger/ledger_edits.h): a call of one of the data module's writing
# operations from ui/ or app/ is a fault, since it would bypass the one
# transaction per change, the failure report and the undo history.
#
#   cmake -DSOURCE_DIR=<tree> [-DEXPECT_FAULTS=n] -P check_writes.cmake
cmake_minimum_required(VERSION 3.25)

if(NOT SOURCE_DIR)
  message(FATAL_ERROR "SOURCE_DIR is not set")
endif()
get_filename_component(SOURCE_DIR "${SOURCE_DIR}" ABSOLUTE)

set(_writes AddTransactionToDB UpdateTransactionInDB DeleteTransaction UpdateTransactionCategory
    UpdateTransactionCategoryInDB AddScheduleToDB UpdateScheduleInDB DeleteSchedule EnterHeldOccurrence
    AddScheduledTransaction AddCategory AddCategoryInitial UpdateCategory DeleteCategory ReplaceCategory
    DeleleTransactionsInDateRange CategoriesInitialSetup AddCategoryImportPattern UpdateCategoryImportPatternToDB
    LearnImportPattern)
list(JOIN _writes "|" _alternatives)
# A call on the data module: FDm.X(, dm.X(, dm->X(, m_dm.X( ...
set(_call "(FDm|m_dm|dm)(\\.|->)(${_alternatives})\\(")

set(_faults 0)
set(_report "")
foreach(_folder ui app)
  file(GLOB_RECURSE _files "${SOURCE_DIR}/${_folder}/*.h" "${SOURCE_DIR}/${_folder}/*.cpp")
  foreach(_file ${_files})
    file(RELATIVE_PATH _rel "${SOURCE_DIR}" "${_file}")
    file(STRINGS "${_file}" _lines REGEX "${_call}")
    foreach(_line ${_lines})
      string(STRIP "${_line}" _line)
      string(APPEND _report "${_rel}: writes past the write layer: ${_line}\n")
      math(EXPR _faults "${_faults} + 1")
    endforeach()
  endforeach()
endforeach()

if(DEFINED EXPECT_FAULTS)
  if(NOT _faults EQUAL EXPECT_FAULTS)
    message(FATAL_ERROR "found ${_faults} direct writes, expected ${EXPECT_FAULTS}:\n${_report}")
  endif()
  message(STATUS "found the ${_faults} planted direct writes:\n${_report}")
elseif(_faults GREATER 0)
  message(FATAL_ERROR "${_faults} direct writes:\n${_report}")
else()
  message(STATUS "writes: all through the write layer")
endif()
