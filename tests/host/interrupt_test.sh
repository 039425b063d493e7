#!/bin/bash
# Ctrl-C stops every command of oxarmap within a second, with exit code 130 and no drafts left behind.
# Usage: interrupt_test.sh OXARMAP DATA_FOLDER
set -u
oxarmap=$1
countries=$2/countries.gpkg
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work" || exit 1

failures=0
fail() {
    echo "FAILED: $*"
    failures=$((failures + 1))
}

# A million points, which keep the data commands busy for seconds.
seq 1 1000000 | awk 'BEGIN { print "id,x,y,group" } { print $1 "," ($1 % 3600) / 10 - 180 "," (int($1 / 3600) % 1700) / 10 - 85 "," $1 % 1000 }' >points.csv

# A cache of 51,200 tiles at level 9, all the same picture, for the commands that copy tiles.
"$oxarmap" cache build "$countries" -o tiles --levels 0-1 >/dev/null &&
    "$oxarmap" cache build "$countries" -o tiles --levels 9 --extent 0,0,1000,1000 >/dev/null || exit 1
tile=$(find tiles/_alllayers/9 -name '*.png' | head -1)
mkdir row && for column in $(seq 0 255); do ln "$tile" "row/$column.png"; done
rm -rf tiles/_alllayers/9/*
for row in $(seq 0 199); do cp -al row "tiles/_alllayers/9/$row"; done
"$oxarmap" cache build "$countries" -o into --levels 0-1 >/dev/null || exit 1

# Starts the command, lets it run half a second, and sends Ctrl-C.
interrupt() {
    "$oxarmap" "$@" >/dev/null 2>stderr &
    local pid=$!
    sleep 0.5
    if ! kill -0 "$pid" 2>/dev/null; then
        wait "$pid"
        fail "$* ended before Ctrl-C, with exit code $?"
        return
    fi
    local start
    start=$(date +%s%N)
    kill -INT "$pid"
    wait "$pid"
    local code=$?
    local milliseconds=$((($(date +%s%N) - start) / 1000000))
    [ "$code" -eq 130 ] || fail "$* ended with exit code $code after Ctrl-C: $(head -c 300 stderr)"
    [ "$milliseconds" -le 1000 ] || fail "$* took $milliseconds ms to stop"
    if ls -A | grep -q oxarmap; then
        fail "$* left $(ls -A | grep oxarmap | head -1)"
        rm -rf .oxarmap-*
    fi
    echo "$* stopped after $milliseconds ms"
}

interrupt draw points.csv -o points.png --size 2000x1000
interrupt table points.csv
interrupt nearest points.csv 10,10
interrupt buffer "$countries" -o buffers.gpkg --distance 1000000
interrupt dissolve points.csv -o groups.gpkg --by group
interrupt combine points.csv points.csv -o both.gpkg
interrupt overlay clip points.csv points.csv -o clipped.gpkg
interrupt cache build "$countries" -o built --levels 0-8
interrupt cache export tiles -o exported
interrupt cache import tiles --into into
interrupt cache convert tiles --to compact

for output in points.png buffers.gpkg groups.gpkg both.gpkg clipped.gpkg; do
    [ ! -e "$output" ] || fail "an interrupted command left $output"
done
exit $((failures > 0))
