# SPDX-License-Identifier: GPL-2.0-or-later
# The program's own screenshot of the scene, a minute in, for the icons. The run ends by
# --stop-after, with status 3.
#   cmake -DPROGRAM=... -DDATA_DIR=... -DSHOT=....png -P screenshot.cmake
execute_process(
  COMMAND ${PROGRAM} --headless --keys "3 0" --time-of-day 43200 --stop-after 61
          --screenshot 60:${SHOT} --data-dir ${DATA_DIR}
  RESULT_VARIABLE result OUTPUT_QUIET)
if(NOT result EQUAL 3 OR NOT EXISTS ${SHOT})
  message(FATAL_ERROR "${PROGRAM} gave status ${result} and no screenshot ${SHOT}")
endif()
