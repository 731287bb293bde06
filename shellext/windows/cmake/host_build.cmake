# Host side of the Windows extension: cross-builds this folder for i686 and x86_64
# (one ExternalProject each, rebuilt with every build of the host project) and registers
# the tests: the export check with the cross objdump, and the Wine tests, which share
# one Wine prefix (a fixture creates it and keeps its server running) one at a time.
#
# VT_WINDOWS_SHELLEXT (OFF never gets here): ON requires the cross tools, AUTO builds
# when they are found.

set(_vt_windir ${CMAKE_CURRENT_LIST_DIR}/..)
set(_vt_archs i686 x86_64)

set(_vt_missing)
foreach(_arch IN LISTS _vt_archs)
  string(REPLACE "_" "-" _dash ${_arch})
  find_program(VT_MINGW_${_arch}_CXX ${_arch}-w64-mingw32-g++-win32)
  find_program(VT_MINGW_${_arch}_WINDRES ${_arch}-w64-mingw32-windres)
  find_program(VT_MINGW_${_arch}_OBJDUMP ${_arch}-w64-mingw32-objdump)
  foreach(_tool CXX WINDRES OBJDUMP)
    if(NOT VT_MINGW_${_arch}_${_tool})
      list(APPEND _vt_missing "${_arch} ${_tool}")
    endif()
  endforeach()
endforeach()
find_program(VT_WIDL widl PATHS /usr/lib/wine)
if(NOT VT_WIDL)
  list(APPEND _vt_missing widl)
endif()

if(_vt_missing)
  list(JOIN _vt_missing ", " _vt_missing_text)
  string(TOUPPER "${VT_WINDOWS_SHELLEXT}" _vt_mode)
  if(NOT _vt_mode STREQUAL "AUTO")
    message(FATAL_ERROR "VT_WINDOWS_SHELLEXT=${VT_WINDOWS_SHELLEXT}, but the cross tools are "
      "missing (${_vt_missing_text}); run scripts/setup.sh --with-windows")
  endif()
  message(STATUS "Windows extension DLLs: not built (missing ${_vt_missing_text})")
  return()
endif()
message(STATUS "Windows extension DLLs: cross-built for ${_vt_archs}")

include(ExternalProject)
foreach(_arch IN LISTS _vt_archs)
  set(_bin ${CMAKE_CURRENT_BINARY_DIR}/${_arch}/bin)
  if(_arch STREQUAL "i686")
    set(_dll VLTExt.dll)
  else()
    set(_dll VLTExt64.dll)
  endif()
  set(VT_WINEXT_${_arch}_BIN ${_bin})
  ExternalProject_Add(vltext_${_arch}
    SOURCE_DIR ${_vt_windir}
    BINARY_DIR ${CMAKE_CURRENT_BINARY_DIR}/${_arch}
    PREFIX ${CMAKE_CURRENT_BINARY_DIR}/${_arch}-project
    CMAKE_ARGS
      -DCMAKE_TOOLCHAIN_FILE=${_vt_windir}/cmake/mingw-w64-${_arch}.cmake
      -DCMAKE_BUILD_TYPE=Release
    INSTALL_COMMAND ""
    BUILD_ALWAYS TRUE
    BUILD_BYPRODUCTS ${_bin}/${_dll} ${_bin}/Velotool.exe ${_bin}/vltext_com_test.exe
      ${_bin}/volatile_key.exe)

  if(VT_BUILD_TESTS)
    add_test(NAME shellext_windows_exports_${_arch}
      COMMAND bash ${_vt_windir}/tests/exports_test.sh ${VT_MINGW_${_arch}_OBJDUMP} ${_bin}/${_dll})
  endif()
endforeach()

if(NOT VT_BUILD_TESTS)
  return()
endif()

# Debian keeps the real 32- and 64-bit loaders in /usr/lib/wine; /usr/bin/wine is a
# wrapper script and there is no /usr/bin/wine64.
find_program(VT_WINE32 wine PATHS /usr/lib/wine NO_DEFAULT_PATH)
find_program(VT_WINE64 wine64 PATHS /usr/lib/wine)
find_program(VT_WINESERVER wineserver PATHS /usr/lib/wine NO_DEFAULT_PATH)
find_program(VT_WINESERVER wineserver)
if(NOT VT_WINE32 OR NOT VT_WINE64 OR NOT VT_WINESERVER)
  message(WARNING "Windows extension DLLs: Wine (32- and 64-bit) not found, the Wine tests "
    "are left out; run scripts/setup.sh --with-windows")
  return()
endif()

set(_vt_prefix ${CMAKE_CURRENT_BINARY_DIR}/wineprefix)
set(_vt_wine_env
  WINEPREFIX=${_vt_prefix} VT_WINE32=${VT_WINE32} VT_WINE64=${VT_WINE64}
  VT_WINESERVER=${VT_WINESERVER})

add_test(NAME shellext_windows_wine_setup
  COMMAND bash ${_vt_windir}/tests/wine_prefix.sh setup)
add_test(NAME shellext_windows_wine_cleanup
  COMMAND bash ${_vt_windir}/tests/wine_prefix.sh cleanup)
add_test(NAME shellext_windows_registration
  COMMAND bash ${_vt_windir}/tests/registration_test.sh ${VT_WINEXT_i686_BIN} ${VT_WINEXT_x86_64_BIN})
add_test(NAME shellext_windows_com_i686
  COMMAND bash ${_vt_windir}/tests/com_test.sh 32 ${VT_WINEXT_i686_BIN})
add_test(NAME shellext_windows_com_x86_64
  COMMAND bash ${_vt_windir}/tests/com_test.sh 64 ${VT_WINEXT_x86_64_BIN})

set_tests_properties(shellext_windows_wine_setup PROPERTIES FIXTURES_SETUP vt_wine_prefix)
set_tests_properties(shellext_windows_wine_cleanup PROPERTIES FIXTURES_CLEANUP vt_wine_prefix)
set(_vt_wine_tests shellext_windows_wine_setup shellext_windows_wine_cleanup
  shellext_windows_registration shellext_windows_com_i686 shellext_windows_com_x86_64)
set_tests_properties(${_vt_wine_tests} PROPERTIES
  ENVIRONMENT "${_vt_wine_env}"
  RESOURCE_LOCK vt_wine_prefix
  TIMEOUT 180
  LABELS wine)
set_tests_properties(shellext_windows_registration shellext_windows_com_i686
  shellext_windows_com_x86_64 PROPERTIES FIXTURES_REQUIRED vt_wine_prefix)
