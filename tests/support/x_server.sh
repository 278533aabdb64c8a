# SPDX-License-Identifier: GPL-2.0-or-later
# Sourced: start_x_server FOLDER [DEPTH] starts an Xvfb of its own on a display number the server
# itself chose (-displayfd, so tests started together never race for one) and exports DISPLAY;
# stop_x_server ends it. The FIFO's read blocks until the server is ready: no polling.
# -noreset: a server that resets when its last client leaves refuses the next for a moment.
start_x_server() {
  mkfifo "$1/x-display" || return 1
  Xvfb -displayfd 3 -nolisten tcp -noreset -screen 0 "1024x768x${2:-24}" 3>"$1/x-display" >/dev/null 2>&1 &
  x_server_pid=$!
  read -r x_display <"$1/x-display" || return 1
  export DISPLAY=":$x_display"
  # For a test that ends the server under a client of its own.
  export SL_X_SERVER_PID=$x_server_pid
}
stop_x_server() {
  kill "$x_server_pid" 2>/dev/null
  wait "$x_server_pid" 2>/dev/null
  return 0
}
