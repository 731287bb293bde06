# The layer rule, enforced by the build: core < audio < conversion < ui < app, and vltext's
# library over core only. Each library's include folder holds one link named after its own
# source folder (build/include/vt_core/core -> <source>/core), so that an #include "audio/..."
# in core/ finds nothing, and a library may link only the layers below it.
#
# A library declares its folder once, right after add_library():
#   vt_own_headers(vt_core core)
# and links what it needs as usual (target_link_libraries(vt_core PUBLIC vt_... Qt6::...)).
# vt_check_layers(), called at the end of the top CMakeLists.txt, refuses a link upward, an
# outside library linked from the wrong layer (FFmpeg, SDL, SoundTouch, Rubber Band, TagLib and
# libebur128 outside vt_audio, Qt Widgets below vt_ui, QtGui and QtDBus in vt_core), and the
# same in the two programs.

set(VT_INCLUDE_ROOT ${CMAKE_BINARY_DIR}/include)

# Sets `var` to an include folder ${VT_INCLUDE_ROOT}/`name` that holds only the link
# `folder` -> <source>/`folder`.
function(vt_folder_include var name folder)
  set(dir ${VT_INCLUDE_ROOT}/${name})
  file(MAKE_DIRECTORY ${dir})
  file(CREATE_LINK ${CMAKE_SOURCE_DIR}/${folder} ${dir}/${folder} SYMBOLIC)
  set(${var} ${dir} PARENT_SCOPE)
endfunction()

# Gives `target` a public include folder that exposes only <source>/`folder` as "folder/".
function(vt_own_headers target folder)
  vt_folder_include(dir ${target} ${folder})
  target_include_directories(${target} PUBLIC ${dir})
endfunction()

# Each layer library with the layer libraries it may link, and the outside libraries that
# only certain layers may link (the check script covers their headers).
set(VT_LAYERS vt_core vt_audio vt_conversion vt_ui vt_app)
set(VT_LAYERS_BELOW_vt_shellext vt_core)
set(VT_AUDIO_ONLY_LINKS PkgConfig::FFMPEG PkgConfig::SDL2 PkgConfig::SOUNDTOUCH PkgConfig::RUBBERBAND
  PkgConfig::TAGLIB PkgConfig::EBUR128)
set(VT_WIDGETS_LINKS Qt6::Widgets)
set(VT_WIDGETS_LAYERS vt_ui vt_app)
# core is QtCore only: the batch program's base needs no display or session bus.
set(VT_NOT_IN_CORE_LINKS Qt6::Gui Qt6::DBus)
# The programs are checked as the layer they are built on, and may link that layer too.
set(VT_PROGRAM_LAYER_velotool vt_app)
set(VT_PROGRAM_LAYER_vltext vt_shellext)
set(VT_LAYERS_BELOW_velotool ${VT_LAYERS})
set(VT_LAYERS_BELOW_vltext vt_core vt_shellext)

function(vt_check_layers)
  set(below)
  foreach(layer IN LISTS VT_LAYERS)
    set(VT_LAYERS_BELOW_${layer} ${below})
    list(APPEND below ${layer})
  endforeach()
  set(errors)
  foreach(target IN LISTS VT_LAYERS ITEMS vt_shellext velotool vltext)
    if(NOT TARGET ${target})
      continue()
    endif()
    set(layer ${target})
    if(DEFINED VT_PROGRAM_LAYER_${target})
      set(layer ${VT_PROGRAM_LAYER_${target}})
    endif()
    # What it links itself and what it hands on (PRIVATE links of a static library show
    # there as $<LINK_ONLY:...>).
    set(links)
    foreach(property LINK_LIBRARIES INTERFACE_LINK_LIBRARIES)
      get_target_property(found ${target} ${property})
      if(found)
        list(APPEND links ${found})
      endif()
    endforeach()
    list(TRANSFORM links REPLACE "^\\$<LINK_ONLY:(.*)>$" "\\1")
    list(REMOVE_DUPLICATES links)
    foreach(link IN LISTS links)
      if((link IN_LIST VT_LAYERS OR link STREQUAL "vt_shellext")
         AND NOT link IN_LIST VT_LAYERS_BELOW_${target})
        list(APPEND errors "${target} links ${link}, which is not a layer below it")
      elseif(link IN_LIST VT_AUDIO_ONLY_LINKS AND NOT layer STREQUAL "vt_audio")
        list(APPEND errors "${target} links ${link}, which only vt_audio may link")
      elseif(link IN_LIST VT_WIDGETS_LINKS AND NOT layer IN_LIST VT_WIDGETS_LAYERS)
        list(JOIN VT_WIDGETS_LAYERS " and " allowed)
        list(APPEND errors "${target} links ${link}, which only ${allowed} may link")
      elseif(link IN_LIST VT_NOT_IN_CORE_LINKS AND layer STREQUAL "vt_core")
        list(APPEND errors "${target} links ${link}, which vt_core may not link")
      endif()
    endforeach()
  endforeach()
  if(errors)
    list(JOIN errors "\n  " text)
    message(FATAL_ERROR "Layer rule broken:\n  ${text}")
  endif()
endfunction()
