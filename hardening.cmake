# The distribution's hardening flags, as dpkg-buildflags gives them with every hardening
# feature on: a stack protector, checked string and memory functions, read-only
# relocations bound at start. Debian's checker (lintian) asks for them in a package.
# Optimisation, debug information and path mapping stay the build's own choice.
option(TALLOWBY_HARDENING "Build with the distribution's hardening flags (dpkg-buildflags)" ON)
find_program(TALLOWBY_DPKG_BUILDFLAGS dpkg-buildflags)
if(TALLOWBY_HARDENING AND TALLOWBY_DPKG_BUILDFLAGS AND NOT TALLOWBY_FUZZ)
  set(_hardening_compile "")
  set(_hardening_link "")
  foreach(_kind CPPFLAGS CXXFLAGS LDFLAGS)
    execute_process(
      COMMAND ${CMAKE_COMMAND} -E env DEB_BUILD_MAINT_OPTIONS=hardening=+all ${TALLOWBY_DPKG_BUILDFLAGS} --get ${_kind}
      OUTPUT_VARIABLE _flags OUTPUT_STRIP_TRAILING_WHITESPACE RESULT_VARIABLE _rc)
    if(NOT _rc EQUAL 0)
      continue()
    endif()
    separate_arguments(_flags UNIX_COMMAND "${_flags}")
    list(FILTER _flags EXCLUDE REGEX "^-O|^-g|^-f(file|debug|macro)-prefix-map")
    # Checked functions need an optimised build; a debug build would only warn.
    if(CMAKE_BUILD_TYPE STREQUAL "Debug")
      list(FILTER _flags EXCLUDE REGEX "_FORTIFY_SOURCE")
    endif()
    if(_kind STREQUAL "LDFLAGS")
      list(APPEND _hardening_link ${_flags})
    else()
      list(APPEND _hardening_compile ${_flags})
    endif()
  endforeach()
  add_compile_options(${_hardening_compile})
  add_link_options(${_hardening_link})
  message(STATUS "Hardening flags: ${_hardening_compile} ${_hardening_link}")
endif()
