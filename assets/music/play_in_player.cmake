# SPDX-License-Identifier: GPL-2.0-or-later
# Loads the tune in another player, checks the channel count it reports, renders it to a
# WAV file and checks that render against libxmp's: the same length, loudness that follows
# the same course, no clipping, no silence longer than a bar.
#   cmake -DPLAYER=openmpt123|xmp -DPLAYER_PROGRAM=... -DMODULE=... -DCHECK=check_module
#         -DCHANNELS=n -DWORK_DIR=... -P play_in_player.cmake

function(run)
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE result OUTPUT_VARIABLE out ERROR_VARIABLE err)
  set(run_result "${result}" PARENT_SCOPE)
  set(run_output "${out}${err}" PARENT_SCOPE)
endfunction()

file(REMOVE_RECURSE ${WORK_DIR})
file(MAKE_DIRECTORY ${WORK_DIR})
if(PLAYER STREQUAL "openmpt123")
  run(${PLAYER_PROGRAM} --info ${MODULE})
  set(channel_line "Channels\\.*: *([0-9]+)")
  # --render writes beside its input: render a copy.
  file(COPY ${MODULE} DESTINATION ${WORK_DIR})
  get_filename_component(name ${MODULE} NAME)
  set(render ${PLAYER_PROGRAM} --render --no-float --force --output-type wav ${WORK_DIR}/${name})
  set(wav ${WORK_DIR}/${name}.wav)
elseif(PLAYER STREQUAL "xmp")
  run(${PLAYER_PROGRAM} --norc --load-only -v ${MODULE})
  set(channel_line "Channels *: *([0-9]+)")
  set(wav ${WORK_DIR}/render.wav)
  set(render ${PLAYER_PROGRAM} --norc -q -o ${wav} ${MODULE})
else()
  message(FATAL_ERROR "unknown player ${PLAYER}")
endif()

message("${run_output}")
if(NOT run_result EQUAL 0 OR NOT run_output MATCHES "${channel_line}")
  message(FATAL_ERROR "${PLAYER} does not load ${MODULE}")
endif()
if(NOT CMAKE_MATCH_1 EQUAL CHANNELS)
  message(FATAL_ERROR "${PLAYER} counts ${CMAKE_MATCH_1} channels, not ${CHANNELS}")
endif()

run(${render})
if(NOT run_result EQUAL 0 OR NOT EXISTS ${wav})
  message(FATAL_ERROR "${PLAYER} cannot render ${MODULE}:\n${run_output}")
endif()

run(${CHECK} --wav ${wav} --like ${MODULE} --peak-below -1 --max-silence 1.92)
message("${run_output}")
file(REMOVE_RECURSE ${WORK_DIR})
if(NOT run_result EQUAL 0)
  message(FATAL_ERROR "${PLAYER}'s render differs from libxmp's")
endif()
