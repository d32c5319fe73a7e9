#!/bin/sh
# Runs a dialog test of the Windows build offscreen under Wine: WINE_RUN TEST. QtTest writes its
# report to a file, shown here, as Wine does not pass a console program's output on reliably.
wine=$1
test=$2
report=$(pwd)/report.txt
rm -f "$report"
"$wine" "$test" -platform offscreen -o "$(printf 'Z:%s' "$report" | tr / '\\\\'),txt" </dev/null
status=$?
cat "$report" 2>/dev/null || echo "under-wine.sh: $test wrote no report"
exit $status
