#!/bin/sh
# Runs a dialog test of the Windows build offscreen under Wine: WINE_RUN TEST. Each test starts
# without settings, as each has a settings folder of its own on Linux. QtTest writes its report
# to a file, shown here, as Wine does not pass a console program's output on reliably.
wine=$1
test=$2
report=$(pwd)/report.txt
rm -f "$report"
"$wine" reg delete 'HKCU\Software\Classes\VirtualStore\MACHINE\Software\Sonavist' /f \
    </dev/null >/dev/null 2>&1
"$wine" "$test" -platform offscreen -o "$(printf 'Z:%s' "$report" | tr / '\\\\'),txt" </dev/null
status=$?
cat "$report" 2>/dev/null || echo "under-wine.sh: $test wrote no report"
exit $status
