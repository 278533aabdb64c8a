# SPDX-License-Identifier: GPL-2.0-or-later
# Installs the build into a temporary prefix, moves that tree to another, and runs the moved
# program from an empty folder: the music must play (a WAV that is not silent) and nothing may
# appear in that folder.
#   cmake -DBUILD_DIR=... -DBINDIR=bin -DCHECK=check_module -P install_test.cmake
execute_process(COMMAND mktemp -d --tmpdir silver-lagoon-install-XXXXXX
                OUTPUT_VARIABLE work OUTPUT_STRIP_TRAILING_WHITESPACE RESULT_VARIABLE made)
if(NOT made EQUAL 0)
  message(FATAL_ERROR "no temporary folder")
endif()

function(fail what)
  file(REMOVE_RECURSE ${work})
  message(FATAL_ERROR "${what}")
endfunction()

execute_process(COMMAND ${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${work}/first
                RESULT_VARIABLE result OUTPUT_QUIET)
if(NOT result EQUAL 0)
  fail("cmake --install failed")
endif()
file(RENAME ${work}/first ${work}/moved)
file(MAKE_DIRECTORY ${work}/home)

execute_process(COMMAND env HOME=${work}/home ${work}/moved/${BINDIR}/silver-lagoon --headless
                        --keys "3 5 9 8 7 3" --stop-after 6 --wav ${work}/music.wav
                WORKING_DIRECTORY ${work}/home
                RESULT_VARIABLE result OUTPUT_QUIET ERROR_VARIABLE errors)
if(NOT result EQUAL 3)
  fail("the moved program gave status ${result}: ${errors}")
endif()
file(GLOB left_behind LIST_DIRECTORIES true ${work}/home/* ${work}/home/.*)
if(left_behind)
  fail("the run wrote into its folder: ${left_behind}")
endif()

execute_process(COMMAND ${CHECK} --wav ${work}/music.wav --rms -40 0 RESULT_VARIABLE result
                OUTPUT_VARIABLE report ERROR_VARIABLE report)
message("${report}")
if(NOT result EQUAL 0)
  fail("the moved program's music is silent or missing")
endif()
file(REMOVE_RECURSE ${work})
