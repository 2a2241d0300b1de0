#!/usr/bin/env bash
# Builds vesk with AddressSanitizer + UndefinedBehaviorSanitizer and runs every test.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
BUILD=${VESK_TEST_BUILD_DIR:-build/asan}
JOBS=${JOBS:-$(nproc)}
# The benchmarks are compiled too (never run here), so they keep up with the code they measure.
cmake -S . -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DVESK_SANITIZE=ON -DVESK_BUILD_TESTS=ON -DVESK_BUILD_BENCHMARKS=ON >/dev/null
cmake --build "$BUILD" -j "$JOBS"
# Any sanitizer report ends the process with an error, so it fails its test.
export ASAN_OPTIONS="abort_on_error=0:halt_on_error=1:detect_leaks=1:detect_stack_use_after_return=1"
export LSAN_OPTIONS="suppressions=$PWD/tests/lsan.supp:print_suppressions=0"
export UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1"
ctest --test-dir "$BUILD" --output-on-failure -j "$JOBS" --timeout 300 "$@"
