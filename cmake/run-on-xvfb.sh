#!/usr/bin/env bash
# Runs a command on a private X server, as on a user's display: Qt's xcb
# platform then delivers the resize, expose and scroll-bar events that the
# offscreen platform leaves out. Xvfb picks a free display itself, so several
# of these may run at once.
set -uo pipefail

if ! command -v Xvfb >/dev/null 2>&1; then
  echo "run-on-xvfb: Xvfb is not installed (scripts/deps.sh installs it)" >&2
  exit 1
fi

dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp -noreset 3>"$dir/display" 2>"$dir/xvfb.log" &
server=$!

for _ in $(seq 1 200); do
  [ -s "$dir/display" ] && break
  if ! kill -0 "$server" 2>/dev/null; then
    echo "run-on-xvfb: Xvfb did not start:" >&2
    cat "$dir/xvfb.log" >&2
    exit 1
  fi
  sleep 0.05
done
if [ ! -s "$dir/display" ]; then
  echo "run-on-xvfb: Xvfb gave no display within 10 s" >&2
  kill "$server" 2>/dev/null
  exit 1
fi

export DISPLAY=":$(tr -d '[:space:]' <"$dir/display")"
export QT_QPA_PLATFORM=xcb
"$@"
status=$?
kill "$server" 2>/dev/null
wait "$server" 2>/dev/null
exit "$status"
