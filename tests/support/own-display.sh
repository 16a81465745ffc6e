#!/bin/sh
# Runs a GUI test on an X server of its own, so that one test's windows, popups and focus never
# meet another's when ctest runs several at once. Xvfb picks a free display itself (-displayfd).
#   own-display.sh PROGRAM [ARGS...]
dir=$(mktemp -d)
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$dir/display" 2>"$dir/xvfb.log" &
xvfb=$!
stop() { kill "$xvfb" 2>/dev/null; wait "$xvfb" 2>/dev/null; rm -rf "$dir"; }
for _ in $(seq 200); do
    [ -s "$dir/display" ] && break
    kill -0 "$xvfb" 2>/dev/null || break
    sleep 0.05
done
if [ ! -s "$dir/display" ]; then
    cat "$dir/xvfb.log" >&2
    echo "own-display: Xvfb did not start" >&2
    stop
    exit 1
fi
DISPLAY=":$(tr -d '\n' <"$dir/display")"
export DISPLAY
"$@"
status=$?
stop
exit $status
