# SPDX-License-Identifier: GPL-2.0-or-later
# cmake -DSOURCE_DIR=src -P CheckIncludes.cmake
# Reads every #include of the sources and fails on one that runs against the layers:
# app -> flow -> scene/credits/sound -> display -> platform, each room of the platform knowing
# only the rooms below it; SDL only in the window face and the host audio, Xlib (<X11/...>) only in the window face,
# emscripten only in the page's face, libxmp only in the music kit, libpng, zlib and FFmpeg (<libav*/...>,
# <libsw*/...>) only in the captures, libchafa and GLib only in the terminal host, SoundTouch only in the run, and no POSIX
# or C header above the platform.

# The layer of a path under src/, from its folder.
function(layer_of path out)
  set(layer "")
  foreach(rule IN ITEMS
      "^platform/hosts/sdl/;window_face" "^platform/hosts/headless/;headless_face"
      "^platform/hosts/terminal/;terminal_face" "^platform/hosts/web/;web_face"
      "^platform/hosts/run/;run" "^platform/hosts/audio/;host_audio"
      "^platform/hosts/[^/]+$;hosts" "^platform/soundkit/;soundkit" "^platform/capture/;capture"
      "^platform/vga/;vga" "^platform/[^/]+$;platform" "^app/;app" "^flow/;flow" "^scene/;scene"
      "^credits/;credits" "^sound/;sound" "^display/;display")
    list(GET rule 0 pattern)
    list(GET rule 1 name)
    if(path MATCHES "${pattern}")
      set(layer ${name})
      break()
    endif()
  endforeach()
  set(${out} ${layer} PARENT_SCOPE)
endfunction()

cmake_minimum_required(VERSION 3.25)

# What each layer may include besides itself.
set(platform_rooms platform vga capture soundkit hosts)
set(allowed_app flow scene credits sound display ${platform_rooms} run headless_face window_face terminal_face web_face)
set(allowed_flow scene credits sound display platform vga soundkit)
set(allowed_scene display)
set(allowed_credits display)
set(allowed_sound display soundkit)
set(allowed_display platform vga)
set(allowed_platform vga)
set(allowed_vga)
set(allowed_capture platform vga)
set(allowed_soundkit platform)
set(allowed_hosts platform vga)
set(allowed_run hosts platform vga capture)
set(allowed_host_audio hosts platform vga)
set(allowed_headless_face hosts platform vga)
set(allowed_window_face hosts host_audio platform vga)
set(allowed_terminal_face hosts host_audio platform vga)
set(allowed_web_face hosts headless_face platform vga)
# The program's vocabulary, known everywhere: how a failure is said and how the program ends.
set(vocabulary "platform/failure.hpp" "platform/program_exit.hpp")
set(below_platform ${platform_rooms} run host_audio headless_face window_face terminal_face web_face)

get_filename_component(SOURCE_DIR "${SOURCE_DIR}" ABSOLUTE)
file(GLOB_RECURSE sources RELATIVE ${SOURCE_DIR} ${SOURCE_DIR}/*.cpp ${SOURCE_DIR}/*.hpp)
set(problems "")
foreach(source IN LISTS sources)
  layer_of(${source} from)
  if(from STREQUAL "")
    string(APPEND problems "\n  ${source}: in no layer")
    continue()
  endif()
  file(STRINGS ${SOURCE_DIR}/${source} lines REGEX "^[ \t]*#[ \t]*include")
  foreach(line IN LISTS lines)
    if(line MATCHES "#[ \t]*include[ \t]*\"([^\"]+)\"")
      set(header ${CMAKE_MATCH_1})
      if(header IN_LIST vocabulary)
        continue()
      endif()
      layer_of(${header} to)
      if(to STREQUAL "" OR header MATCHES "\\.\\.")
        string(APPEND problems "\n  ${source}: \"${header}\" is not a header of src/ by its folder")
      elseif(from STREQUAL "terminal_face" AND header STREQUAL "platform/capture/png_writer.hpp")
        # Kitty's pictures are PNG files by its protocol: the encoder, and nothing else of the captures.
      elseif(NOT to STREQUAL from AND NOT to IN_LIST allowed_${from})
        string(APPEND problems "\n  ${source}: ${from} may not know ${to} (\"${header}\")")
      endif()
    elseif(line MATCHES "#[ \t]*include[ \t]*<([^>]+)>")
      set(header ${CMAKE_MATCH_1})
      if(header MATCHES "^SDL")
        if(NOT from STREQUAL "window_face" AND NOT from STREQUAL "host_audio")
          string(APPEND problems "\n  ${source}: <${header}> belongs to window_face and host_audio alone")
        endif()
        continue()
      elseif(header MATCHES "^X11/")
        set(owner window_face)
      elseif(header MATCHES "^xmp\\.h$")
        set(owner soundkit)
        if(NOT source STREQUAL "platform/soundkit/libxmp.hpp")
          string(APPEND problems "\n  ${source}: <xmp.h> only through \"platform/soundkit/libxmp.hpp\"")
        endif()
      elseif(header MATCHES "^emscripten")
        # The kit's one wrapper of xmp.h includes it first, for the way xmp.h includes it.
        if(source STREQUAL "platform/soundkit/libxmp.hpp" AND header STREQUAL "emscripten.h")
          continue()
        endif()
        set(owner web_face)
      elseif(header MATCHES "^(png|zlib)\\.h$" OR header MATCHES "^lib(av|sw)[a-z]+/")
        set(owner capture)
      elseif(header MATCHES "^(chafa|glib)\\.h$")
        set(owner terminal_face)
      elseif(header MATCHES "^SoundTouch\\.h$")
        set(owner run)
      elseif(header MATCHES "\\.h$")
        set(owner platform_or_below)
      else()
        continue()  # the C++ standard library
      endif()
      if(owner STREQUAL "platform_or_below")
        if(NOT from IN_LIST below_platform)
          string(APPEND problems "\n  ${source}: <${header}> is a system header, for platform/ only")
        endif()
      elseif(NOT from STREQUAL owner)
        string(APPEND problems "\n  ${source}: <${header}> belongs to ${owner} alone")
      endif()
    endif()
  endforeach()
endforeach()

if(problems)
  message(FATAL_ERROR "includes that run against the layers:${problems}")
endif()
list(LENGTH sources count)
message(STATUS "${count} files follow the layers")
