# SPDX-License-Identifier: GPL-2.0-or-later
# The program as the page runs it (scripts/build-web.sh): one wasm module and its JavaScript
# loader, started in the page's worker (web/silver-lagoon-worker.js) with the options of the
# page's address.
#
# Asyncify lets the program wait for the page's animation frames in the middle of its own
# loops, the way the window host sleeps; JavaScript-based exceptions carry ProgramExit, which
# Asyncify can unwind through. The libraries never call back into the program, so a wait never
# has their functions on the stack: Asyncify leaves them as they are (smaller and faster).
set(SL_WEB_UNWOUND png_* deflate* _tr_* libxmp_* xmp_* soundtouch::* *printf* printf_core fmt_fp)
list(JOIN SL_WEB_UNWOUND "," SL_WEB_UNWOUND_LIST)
set(SL_WEB_EXPORTS _main _malloc _free _fflush)
list(JOIN SL_WEB_EXPORTS "," SL_WEB_EXPORT_LIST)
target_link_options(silver-lagoon PRIVATE
  -sASYNCIFY -sASYNCIFY_IMPORTS=[sl_page_wait_frame,sl_page_wait_input,sl_page_yield] -sASYNCIFY_STACK_SIZE=65536
  -sASYNCIFY_REMOVE=[${SL_WEB_UNWOUND_LIST}]
  -sALLOW_MEMORY_GROWTH -sFORCE_FILESYSTEM -sINVOKE_RUN=0 -sENVIRONMENT=worker -sMODULARIZE=0
  -sEXPORTED_FUNCTIONS=[${SL_WEB_EXPORT_LIST}]
  -sEXPORTED_RUNTIME_METHODS=[FS,ccall,stringToUTF8,lengthBytesUTF8])
