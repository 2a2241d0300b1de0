#!/usr/bin/env bash
# Looks for tests that depend on the machine's speed (not run by CI). By default every app test
# (the `app` label: each starts a desktop and the app) runs ROUNDS times in a row at -j$(nproc)
# beside `stress-ng --cpu 2*nproc`; an entry stops repeating at its first failure. Every CTest
# entry that failed is listed with its failing lines.
#
#   bash scripts/flake-hunt.sh [rounds]        # default 5
#
# Other passes (PASSES): "loaded" runs the whole suite ROUNDS times at -j$(nproc) beside stress-ng,
# "pinned" ROUNDS times pinned to two cores at -j2 (what CI runs).
#
# Run it on a set of cores (`taskset -c 4-7 bash scripts/flake-hunt.sh 2`): nproc, the load and the
# two-core passes then stay on those cores. Environment:
#   ROUNDS         how often each app test runs, or rounds of each whole-suite pass (the argument wins)
#   PAIR           the two cores of the pinned passes (default: the first two this script may use)
#   PASSES         "apps" (default), "loaded", "pinned", or several: "apps loaded pinned"
#   STRESS         0: the apps and loaded passes add no stress-ng (a machine already busy with other work)
#   VESK_TEST_BUILD_DIR  the build to test (default build/asan); it is brought up to date first
#   Extra CTest arguments go after "--": bash scripts/flake-hunt.sh 2 -- -R IconsApp
# Logs and the summary go to <build>/flake-hunt/.
set -euo pipefail
cd "$(dirname "$0")/.."

ROUNDS=${ROUNDS:-5}
if [[ $# -gt 0 && $1 != -- ]]; then
    ROUNDS=$1
    shift
fi
[[ ${1:-} == -- ]] && shift
[[ $ROUNDS =~ ^[1-9][0-9]*$ ]] || { echo "rounds: a positive number, not '$ROUNDS'" >&2; exit 64; }
PASSES=${PASSES:-apps}
BUILD=${VESK_TEST_BUILD_DIR:-build/asan}
STRESS_ON=${STRESS:-1}
if [[ $STRESS_ON != 0 && ( " $PASSES " == *" loaded "* || " $PASSES " == *" apps "* ) ]]; then
    command -v stress-ng >/dev/null || { echo "stress-ng is missing (apt-get install stress-ng)" >&2; exit 69; }
fi
[[ -d $BUILD ]] || { echo "no build in $BUILD: run scripts/run-tests.sh once first" >&2; exit 66; }

# The cores this script may run on, one number a line.
allowed_cores() {
    local list part
    list=$(awk '/^Cpus_allowed_list:/ {print $2}' /proc/self/status)
    IFS=, read -ra parts <<<"$list"
    for part in "${parts[@]}"; do
        if [[ $part == *-* ]]; then seq "${part%-*}" "${part#*-}"; else echo "$part"; fi
    done
}
CORES=$(nproc)
PAIR=${PAIR:-$(allowed_cores | head -2 | paste -sd,)}

cmake --build "$BUILD" -j "$CORES" >/dev/null

export ASAN_OPTIONS="abort_on_error=0:halt_on_error=1:detect_leaks=1:detect_stack_use_after_return=1"
export LSAN_OPTIONS="suppressions=$PWD/tests/lsan.supp:print_suppressions=0"
export UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1"
export CI=true

OUT=$BUILD/flake-hunt
rm -rf "$OUT"
mkdir -p "$OUT"
SUMMARY=$OUT/summary.txt
STRESS_PID=

stop_stress() {
    if [[ -n $STRESS_PID ]]; then
        kill "$STRESS_PID" 2>/dev/null || true
        wait "$STRESS_PID" 2>/dev/null || true
        STRESS_PID=
    fi
}
trap stop_stress EXIT

load() { cut -d' ' -f1 /proc/loadavg; }

# run <name> <ctest arguments...>: one pass of the whole suite; its log and its line in the summary.
# PIN, when set, is the list of cores it runs on.
run() {
    local name=$1 start end status=0
    shift
    local pin=()
    [[ -n ${PIN:-} ]] && pin=(taskset -c "$PIN")
    start=$(date +%s)
    local before
    before=$(load)
    "${pin[@]}" ctest --test-dir "$BUILD" --output-on-failure --timeout 300 "$@" >"$OUT/$name.log" 2>&1 || status=$?
    end=$(date +%s)
    local failed
    failed=$(grep -cE '^[[:space:]]+[0-9]+ - .* \((Failed|Timeout|SEGFAULT|Subprocess aborted|Exception|Not Run)' "$OUT/$name.log" || true)
    printf '%-10s %4d s  exit %d  failed entries %d  load %s → %s\n' "$name" $((end - start)) "$status" "$failed" \
        "$before" "$(load)" | tee -a "$SUMMARY"
}

start_stress() {
    if [[ $STRESS_ON != 0 ]]; then
        stress-ng --cpu $((2 * CORES)) --timeout 0 --quiet &
        STRESS_PID=$!
    fi
}

for pass in $PASSES; do
    if [[ $pass == apps ]]; then
        start_stress
        run "apps" -j "$CORES" -L '^app$' --repeat "until-fail:$ROUNDS" "$@"
        stop_stress
        continue
    fi
    for ((i = 1; i <= ROUNDS; i++)); do
        case $pass in
        loaded)
            start_stress
            run "loaded-$i" -j "$CORES" "$@"
            stop_stress
            ;;
        pinned)
            # -j2 on two cores: what CI runs (nproc there is 2).
            PIN=$PAIR run "pinned-$i" -j 2 "$@"
            ;;
        *)
            echo "unknown pass '$pass' (apps, loaded, pinned)" >&2
            exit 64
            ;;
        esac
    done
done

# Every entry that failed at least once, how often, and the lines that tell why: gtest's failure
# lines with the two lines after each, sanitizer reports, and timeouts.
{
    echo
    echo "Entries that failed at least once:"
    for log in "$OUT"/*.log; do
        grep -E '^[[:space:]]+[0-9]+ - ' "$log" | sed -E 's/^[[:space:]]+[0-9]+ - ([^ ]+) .*/\1/' || true
    done | sort | uniq -c | sort -rn | awk '{printf "  %s ×%d\n", $2, $1}'
    for log in "$OUT"/*.log; do
        awk -v run="$(basename "$log" .log)" '
            /^ *[0-9]+\/[0-9]+ Test +#[0-9]+: / {
                name = $0; sub(/^.*Test +#[0-9]+: /, "", name); sub(/ .*/, "", name)
                failing = ($0 ~ /\*\*\*|Failed|Timeout|Exception/)
                after = 0
                if (failing) print run "  " name ":  " $0
                next
            }
            !failing { next }
            / Failure$/ || /ERROR: (AddressSanitizer|LeakSanitizer)/ || /runtime error:/ || /SUMMARY: / {
                print run "  " name ":  " $0; after = 2; next
            }
            after > 0 { print run "  " name ":      " $0; after--; next }
            /^\[  FAILED  \] [^ ]+\.[^ ]+ \(/ { print run "  " name ":  " $0 }
        ' "$log"
    done
} | tee -a "$SUMMARY"
echo "Logs: $OUT"
