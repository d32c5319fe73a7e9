#!/usr/bin/env bash
# Runs a program of the Windows build under Wine: 64-bit, quiet, offering no .NET or HTML engine
# to install, with the overrides the caller adds in WINEDLLOVERRIDES (winmm=n,b loads the
# winmm.dll beside the program rather than Wine's own). WINEPREFIX names the Wine prefix, made
# on first use.
# Usage: scripts/wine-run.sh PROGRAM.exe [ARGUMENTS...]
set -euo pipefail
export WINEARCH=win64
export WINEDEBUG=${WINEDEBUG:--all}
export WINEDLLOVERRIDES="mscoree,mshtml=${WINEDLLOVERRIDES:+;$WINEDLLOVERRIDES}"
wine=$(command -v wine64 || command -v wine)
exec "$wine" "$@"
