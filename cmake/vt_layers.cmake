# The layer rule, enforced by the build: core < audio < conversion < ui < app, and vltext's
# library over core only. Each library's include folder holds one link named after its own
# source folder (build/include/vt_core/core -> <source>/core), so that an #include "audio/..."
# in core/ finds nothing, and a library may link only the layers below it.
#
# A library declares its folder once, right after add_library():
#   vt_own_headers(vt_core core)
# and links what it needs as usual (target_link_libraries(vt_core PUBLIC vt_... Qt6::...)).
# vt_check_layers(), called at the end of the top CMakeLists.txt, refuses a link upward.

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

function(vt_check_layers)
  set(below)
  foreach(layer IN LISTS VT_LAYERS)
    set(VT_LAYERS_BELOW_${layer} ${below})
    list(APPEND below ${layer})
  endforeach()
  set(errors)
  foreach(layer IN LISTS VT_LAYERS ITEMS vt_shellext)
    if(NOT TARGET ${layer})
      continue()
    endif()
    # What it links itself and what it hands on (PRIVATE links of a static library show
    # there as $<LINK_ONLY:...>).
    set(links)
    foreach(property LINK_LIBRARIES INTERFACE_LINK_LIBRARIES)
      get_target_property(found ${layer} ${property})
      if(found)
        list(APPEND links ${found})
      endif()
    endforeach()
    list(TRANSFORM links REPLACE "^\\$<LINK_ONLY:(.*)>$" "\\1")
    list(REMOVE_DUPLICATES links)
    foreach(link IN LISTS links)
      if(link IN_LIST VT_LAYERS AND NOT link IN_LIST VT_LAYERS_BELOW_${layer})
        list(APPEND errors "${layer} links ${link}, which is not a layer below it")
      elseif(link IN_LIST VT_AUDIO_ONLY_LINKS AND NOT layer STREQUAL "vt_audio")
        list(APPEND errors "${layer} links ${link}, which only vt_audio may link")
      elseif(link IN_LIST VT_WIDGETS_LINKS AND NOT layer IN_LIST VT_WIDGETS_LAYERS)
        list(JOIN VT_WIDGETS_LAYERS " and " allowed)
        list(APPEND errors "${layer} links ${link}, which only ${allowed} may link")
      endif()
    endforeach()
  endforeach()
  if(errors)
    list(JOIN errors "\n  " text)
    message(FATAL_ERROR "Layer rule broken:\n  ${text}")
  endif()
endfunction()
