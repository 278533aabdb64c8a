# SPDX-License-Identifier: GPL-2.0-or-later
# The program's own 150 s capture of the tune (the Sound Blaster 16 at its highest quality),
# measured by tune_figures against what the tune promises.
#   cmake -DPROGRAM=silver-lagoon -DDATA_DIR=... -DFIGURES=tune_figures -DSCORE=... -DWORK_DIR=...
#         -P tune_figures.cmake

file(REMOVE_RECURSE ${WORK_DIR})
file(MAKE_DIRECTORY ${WORK_DIR})
# P60, Sound Blaster 16, port, IRQ and DMA detected, super high quality.
execute_process(COMMAND ${PROGRAM} --headless --data-dir ${DATA_DIR} --keys "3 5 9 8 7 3" --stop-after 150
                        --wav ${WORK_DIR}/capture.wav
                RESULT_VARIABLE result OUTPUT_QUIET ERROR_VARIABLE err)
if(NOT result EQUAL 3)
  file(REMOVE_RECURSE ${WORK_DIR})
  message(FATAL_ERROR "the capture run ended with ${result}:\n${err}")
endif()
execute_process(COMMAND ${FIGURES} ${SCORE} ${DATA_DIR}/ORCHSTM.GDM --capture ${WORK_DIR}/capture.wav
                RESULT_VARIABLE result OUTPUT_VARIABLE out ERROR_VARIABLE err)
message("${out}${err}")
file(REMOVE_RECURSE ${WORK_DIR})
if(NOT result EQUAL 0)
  message(FATAL_ERROR "the tune misses a figure")
endif()
