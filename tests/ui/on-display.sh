#!/bin/sh
# Runs a dialog test on the display when there is one (an X server such as Xvfb), else offscreen.
# A platform already chosen (scripts/test.sh chooses offscreen) is kept.
if [ -z "${QT_QPA_PLATFORM:-}" ] && [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
    export QT_QPA_PLATFORM=offscreen
fi
exec "$@"
