#!/bin/bash
# Ctrl-C, SIGTERM and SIGHUP stop every command of oxarmap within a second, with exit code 128 + the signal's number,
# no drafts left behind and no output that passes as whole; an output is there only when it is whole.
# Usage: interrupt_test.sh OXARMAP DATA_FOLDER
set -u
oxarmap=$1
countries=$2/countries.gpkg
work=$(mktemp -d)
trap 'kill $(jobs -p) 2>/dev/null; rm -rf "$work"' EXIT
cd "$work" || exit 1

failures=0
fail() {
    echo "FAILED: $*"
    failures=$((failures + 1))
}

# send.py SIGNAL SECONDS COMMAND...: runs the command with the signal's default handling, sends it the signal after
# so many seconds, and prints its exit code (negative when the signal killed it) and the milliseconds that it took to
# end. "ended CODE" instead when it ended before the signal.
cat >send.py <<'EOF'
import signal, subprocess, sys, time
sig = getattr(signal, "SIG" + sys.argv[1])
def defaults():
    for each in (signal.SIGINT, signal.SIGTERM, signal.SIGHUP):
        signal.signal(each, signal.SIG_DFL)
with open("stderr", "wb") as errors:
    child = subprocess.Popen(sys.argv[3:], stdout=subprocess.DEVNULL, stderr=errors, preexec_fn=defaults)
    time.sleep(float(sys.argv[2]))
    if child.poll() is not None:
        print("ended", child.returncode)
        sys.exit()
    start = time.monotonic()
    child.send_signal(sig)
    code = child.wait()
    print(code, round((time.monotonic() - start) * 1000))
EOF

# whole.py FILE...: fails unless each PNG is whole, by its chunks' checks and its zlib stream, and each GeoPackage
# and XML file can be read through.
cat >whole.py <<'EOF'
import sqlite3, struct, sys, xml.dom.minidom, zlib
def png(data):
    assert data[:8] == b"\x89PNG\r\n\x1a\n", "no signature"
    at, stream, kind = 8, b"", b""
    while at < len(data):
        (size,) = struct.unpack(">I", data[at : at + 4])
        kind, body = data[at + 4 : at + 8], data[at + 8 : at + 8 + size]
        assert zlib.crc32(kind + body) == struct.unpack(">I", data[at + 8 + size : at + 12 + size])[0], "bad check"
        stream += body if kind == b"IDAT" else b""
        at += 12 + size
    assert kind == b"IEND", "no end"
    inflater = zlib.decompressobj()
    inflater.decompress(stream)
    assert inflater.eof and not inflater.unused_data, "the stream does not end with the data"
seen = {}
for path in sys.argv[1:]:
    try:
        if path.endswith(".png"):
            with open(path, "rb") as file:
                png(file.read())
        elif path.endswith(".gpkg"):
            store = sqlite3.connect(f"file:{path}?mode=ro", uri=True)
            assert store.execute("PRAGMA integrity_check").fetchone()[0] == "ok", "damaged"
            for (table,) in store.execute("SELECT table_name FROM gpkg_contents").fetchall():
                store.execute(f'SELECT * FROM "{table}"').fetchall()
        elif path.endswith(".xml"):
            xml.dom.minidom.parse(path)
    except Exception as error:
        sys.exit(f"{path}: {error}")
EOF

# A million points, which keep the data commands and drawing busy for seconds.
seq 1 1000000 | awk 'BEGIN { print "id,x,y,group" } { print $1 "," ($1 % 3600) / 10 - 180 "," (int($1 / 3600) % 1700) / 10 - 85 "," $1 % 1000 }' >points.csv

# A cache of 51,200 tiles at level 9, all the same picture, for the commands that copy tiles.
mkdir pristine && "$oxarmap" cache build "$countries" -o pristine/tiles --levels 0-1 >/dev/null &&
    "$oxarmap" cache build "$countries" -o pristine/tiles --levels 9 --extent 0,0,1000,1000 >/dev/null || exit 1
tile=$(find pristine/tiles/_alllayers/9 -name '*.png' | head -1)
mkdir row && for column in $(seq 0 255); do cp "$tile" "row/$column.png"; done
rm -rf pristine/tiles/_alllayers/9/*
for row in $(seq 0 199); do cp -al row "pristine/tiles/_alllayers/9/$row"; done
"$oxarmap" cache build "$countries" -o pristine/into --levels 0-1 >/dev/null || exit 1
# The same tiles in bundles, which take an export as long to copy.
cp -al pristine/tiles bundled && "$oxarmap" cache convert bundled --to compact >/dev/null || exit 1
# Bundles, whose level 7 holds one bundle that takes a rebuild seconds to draw.
"$oxarmap" cache build "$countries" -o pristine/compact --levels 0-7 --storage compact >/dev/null || exit 1

# Each command starts on the same caches. The many tiles are linked, as the commands replace files and never write
# into one.
restore() {
    for cache; do
        rm -rf "$cache"
        if [ "$cache" = tiles ]; then cp -al pristine/tiles tiles; else cp -r "pristine/$cache" "$cache"; fi
    done
}
restore tiles

# A cache tile of a bundle waits for the writer that holds it.
rebuilder=
hold_bundle() {
    "$oxarmap" cache build "$countries" -o compact --levels 7 --rebuild >/dev/null 2>&1 &
    rebuilder=$!
    for _ in $(seq 100); do
        [ -e compact/_alllayers/7/0_0.bundle.lock ] && return
        sleep 0.05
    done
    fail "the rebuild of compact took no lock"
}
let_go() {
    kill -TERM "$rebuilder" && wait "$rebuilder"
}

# No drafts, no locks and nothing half written, anywhere; of the files written since "started" was touched, each
# is whole.
check_leftovers() {
    local name=$1
    local left
    left=$(find . -path ./pristine -prune -o \( -name '*.part*' -o -name '.oxarmap-*' -o -name '*.lock' \) -print | head -3)
    [ -z "$left" ] || fail "$name left $left"
    find . -path ./pristine -prune -o \( -name '.oxarmap-*' -o -name '*.part*' -o -name '*.lock' \) -exec rm -rf {} +
    find . -path ./pristine -prune -o -type f -newer started \( -name '*.png' -o -name '*.gpkg' -o -name '*.xml' \) \
        -exec python3 whole.py {} + || fail "$name left a damaged output"
}

# A cache holds one storage, as its description says, and the last line of the command that left it says so, unless
# that line says that it is half converted, and the same command then leaves one.
check_one_storage() {
    local cache=$1 name=$2 command=$3
    local others='*.bundle'
    local storage=exploded
    grep -q '<Storage>compact<' "$cache/conf.xml" && others='*.png' && storage=compact
    if [ -z "$(find "$cache/_alllayers" -name "$others" | head -1)" ]; then
        tail -1 stderr | grep -Eq "$cache is (as it was|converted): (all )?its tiles are $storage\$" ||
            fail "$name left $cache $storage, and said: $(tail -1 stderr | head -c 300)"
        return
    fi
    tail -1 stderr | grep -q "$cache is half converted: the same command finishes it" ||
        fail "$name left tiles in both storages of $cache, and said: $(tail -1 stderr | head -c 300)"
    # shellcheck disable=SC2086
    "$oxarmap" $command >/dev/null 2>&1 || fail "$name: the same command failed afterwards"
    others='*.bundle'
    grep -q '<Storage>compact<' "$cache/conf.xml" && others='*.png'
    [ -z "$(find "$cache/_alllayers" -name "$others" | head -1)" ] || fail "$name: the same command left both storages"
}

# OUTPUTS (that an interrupted command leaves absent; "-" for none) and the command.
commands=(
    "points.png        draw points.csv -o points.png --size 2000x1000"
    "points.jpg,map.oxm draw points.csv -o points.jpg --size 8000x8000 --save map.oxm"
    "points.pdf        draw points.csv -o points.pdf"
    "-                 table points.csv"
    "-                 nearest points.csv 10,10"
    "buffers.gpkg      buffer $countries -o buffers.gpkg --distance 1000000"
    "groups.gpkg       dissolve points.csv -o groups.gpkg --by group"
    "both.gpkg         combine points.csv points.csv -o both.gpkg"
    "clipped.gpkg      overlay clip points.csv points.csv -o clipped.gpkg"
    "common.gpkg       overlay intersect points.csv points.csv -o common.gpkg"
    "all.gpkg          overlay union points.csv points.csv -o all.gpkg"
    "-                 cache build $countries -o built --levels 0-8"
    "-                 cache build $countries -o bundles --levels 0-8 --storage compact --jobs 2"
    "t.png             cache tile compact 7 60 60 -o t.png"
    "-                 cache export tiles -o exported"
    "-                 cache export bundled -o exported"
    "-                 cache import tiles --into into"
    "-                 cache convert tiles --to compact"
    "-                 cache convert compact --to exploded --jobs 2"
)

for signal in INT TERM HUP; do
    expected=$((128 + $(kill -l "$signal")))
    for row in "${commands[@]}"; do
        read -r outputs command <<<"$row"
        restore into compact
        touch started
        [[ $command == "cache tile compact"* ]] && hold_bundle
        # shellcheck disable=SC2086
        read -r code milliseconds < <(python3 send.py "$signal" 0.5 "$oxarmap" $command)
        [[ $command == "cache tile compact"* ]] && let_go
        name="$command (SIG$signal)"
        if [ "$code" = ended ]; then
            fail "$name ended before the signal, with exit code $milliseconds"
        else
            [ "$code" -eq "$expected" ] || fail "$name ended with exit code $code instead of $expected: $(head -c 300 stderr)"
            [ "$milliseconds" -le 1000 ] || fail "$name took $milliseconds ms to stop"
            echo "$name stopped after $milliseconds ms"
        fi
        for output in ${outputs//,/ }; do
            [ "$output" = - ] || [ ! -e "$output" ] || fail "$name left $output"
        done
        check_leftovers "$name"
        [[ $command != "cache convert"* ]] || check_one_storage "$(cut -d' ' -f3 <<<"$command")" "$name" "$command"
        rm -rf ./*.png ./*.jpg ./*.pdf ./*.gpkg ./*.oxm built bundles exported
        [[ $command != *"convert tiles"* ]] || restore tiles
    done
done
# A conversion stopped as soon as it can catch the signal has copied nothing, and says that the cache is as it was.
for row in "into compact" "compact exploded"; do
    read -r cache storage <<<"$row"
    restore "$cache"
    "$oxarmap" cache convert "$cache" --to "$storage" >/dev/null 2>stderr &
    converter=$!
    for _ in $(seq 100000); do
        caught=0
        while read -r field value; do [ "$field" = SigCgt: ] && caught=$((16#$value >> 1 & 1)); done <"/proc/$converter/status"
        [ "$caught" = 1 ] && break
    done 2>/dev/null
    kill -INT "$converter"
    wait "$converter"
    code=$?
    name="cache convert $cache --to $storage (SIGINT as soon as it is caught)"
    [ "$code" = 130 ] || fail "$name ended with exit code $code: $(head -c 300 stderr)"
    check_leftovers "$name"
    check_one_storage "$cache" "$name" "cache convert $cache --to $storage"
done
restore into compact

# Two signals back to back, as timeout sends one to the program and one to its group, to a build held while it holds
# locks or drafts of tiles: the second ends the program at once, with the first one's code, and nothing of the build is
# left. Signals of two kinds both wait while the program is held, and either of its threads may take either first; a
# signal of one kind would wait only once, so the second is sent as soon as the program has taken the first.
for pair in "TERM TERM" "INT TERM" "HUP INT"; do
    read -r first second <<<"$pair"
    touch started
    "$oxarmap" cache build "$countries" -o built --levels 0-8 --jobs 4 >/dev/null 2>stderr &
    builder=$!
    held=
    for _ in $(seq 12000); do
        if [ -n "$(find built \( -name '*.lock' -o -name '*.part' \) 2>/dev/null | head -1)" ]; then
            kill -STOP "$builder"
            held=$(find built \( -name '*.lock' -o -name '*.part' \) 2>/dev/null | head -1)
            [ -n "$held" ] && break
            kill -CONT "$builder"
        fi
        sleep 0.01
    done
    [ -n "$held" ] || fail "the build of built was never seen holding a lock or a draft"
    if [ "$first" = "$second" ]; then
        kill -"$first" "$builder" && kill -CONT "$builder"
        for _ in $(seq 100000); do
            waiting=1
            while read -r field value; do [ "$field" = ShdPnd: ] && waiting=$((16#$value)); done <"/proc/$builder/status"
            [ "$waiting" = 0 ] && break
        done 2>/dev/null
        # It may have stopped by itself already.
        kill -"$second" "$builder" 2>/dev/null
    else
        kill -"$first" "$builder" && kill -"$second" "$builder" && kill -CONT "$builder"
    fi
    wait "$builder"
    code=$?
    expected=$((128 + $(kill -l "$first")))
    [ "$code" = "$expected" ] || [ "$code" = $((128 + $(kill -l "$second"))) ] ||
        fail "cache build that held $held, sent SIG$first and SIG$second, ended with exit code $code: $(head -c 300 stderr)"
    check_leftovers "cache build that held $held, sent SIG$first and SIG$second"
    rm -rf built
done

# A program killed outright cannot remove its drafts; the next one that writes beside them does. A data command
# stages its output from the start.
touch started
# Checked every 50 ms, for up to two minutes: a build with sanitizers, on a busy machine, takes seconds to get there.
draft_wait=2400
"$oxarmap" dissolve points.csv -o groups.gpkg --by group >/dev/null 2>&1 &
victim=$!
for _ in $(seq "$draft_wait"); do
    [ -n "$(find . -maxdepth 1 -name '*.oxarmap-*.part')" ] && break
    sleep 0.05
done
kill -KILL "$victim"
wait "$victim" 2>/dev/null
[ $? = 137 ] || fail "dissolve ended before it could be killed"
[ -n "$(find . -maxdepth 1 -name '*.oxarmap-*.part')" ] || fail "dissolve was killed without leaving a draft"
"$oxarmap" buffer "$countries" -o b.gpkg --distance 1 >/dev/null || fail "buffer failed"
check_leftovers "buffer after dissolve was killed"
rm -f b.gpkg

# A program that another system of process numbers runs, as in another container, holds its draft by its lock as one
# here does: a program here that writes beside that draft keeps it.
if unshare --pid --fork --mount-proc true 2>/dev/null; then
    unused=100
    while kill -0 "$unused" 2>/dev/null; do unused=$((unused + 1)); done
    # There, the program takes that number, which no process has here.
    # shellcheck disable=SC2016
    unshare --pid --fork --mount-proc bash -c 'while :; do : & [ $! -ge $(($1 - 1)) ] && break; done; wait
        "${@:2}" >/dev/null 2>stderr; echo $? >far.code' - "$unused" \
        "$oxarmap" dissolve points.csv -o far.gpkg --by group &
    far=$!
    for _ in $(seq "$draft_wait"); do
        [ -n "$(find . -maxdepth 1 -name '*.oxarmap-*.part')" ] && break
        sleep 0.05
    done
    [ -n "$(find . -maxdepth 1 -name '*.oxarmap-*.part')" ] || fail "dissolve in another system of numbers left no draft"
    "$oxarmap" buffer "$countries" -o b.gpkg --distance 1 >/dev/null || fail "buffer failed"
    wait "$far"
    [ "$(cat far.code)" = 0 ] || fail "dissolve beside which another program wrote failed: $(cat stderr)"
    [ -f far.gpkg ] || fail "dissolve beside which another program wrote left no output"
    check_leftovers "dissolve beside which another program wrote"
    rm -f b.gpkg far.gpkg far.code
fi

# A program started to ignore SIGHUP, as by nohup, goes on when the terminal closes.
(
    trap '' HUP
    exec "$oxarmap" table points.csv >/dev/null
) &
reader=$!
sleep 0.5
kill -HUP "$reader"
sleep 0.3
kill -0 "$reader" 2>/dev/null || fail "table under nohup ended on SIGHUP"
kill -TERM "$reader" && wait "$reader"

# A signal at any moment, also while the outputs are put in place, leaves each output whole or absent: a picture and
# its saved map both or neither, a GeoPackage with all its features, a cache whose every tile can be read.
"$oxarmap" draw "$countries" -o whole.png --save whole.oxm || exit 1
mkdir -p drawn
groups=$(ogrinfo -q -sql "SELECT COUNT(DISTINCT map_color) AS n FROM countries" "$countries" | sed -n 's/.*n (Integer) = //p')
for delay in $(seq 0.02 0.04 0.62); do
    for command in "draw $countries -o drawn/w.png --save drawn/w.oxm" "dissolve $countries -o d.gpkg --by map_color" \
        "cache build $countries -o c --levels 0-4"; do
        name="$command (SIGTERM after $delay s)"
        touch started
        # shellcheck disable=SC2086
        read -r code _ < <(python3 send.py TERM "$delay" "$oxarmap" $command)
        case $code in ended | -15 | 0 | 143) ;; *) fail "$name ended with exit code $code: $(head -c 300 stderr)" ;; esac
        check_leftovers "$name"
    done
    if [ -e drawn/w.png ] || [ -e drawn/w.oxm ]; then
        { cmp -s drawn/w.png whole.png && cmp -s drawn/w.oxm whole.oxm; } || fail "draw after $delay s left $(ls drawn)"
    fi
    if [ -e d.gpkg ]; then
        count=$(ogrinfo -so d.gpkg d | sed -n 's/^Feature Count: //p')
        [ "$count" = "$groups" ] || fail "dissolve after $delay s left $count of $groups features"
    fi
    if [ -d c ]; then
        "$oxarmap" cache build "$countries" -o c --levels 0-4 | grep -q 'damaged and redrawn: 0,' ||
            fail "cache build after $delay s left damaged tiles"
    fi
    rm -rf drawn/* d.gpkg c
done
exit $((failures > 0))
