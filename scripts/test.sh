#!/usr/bin/env bash
# Builds the suite with warnings as errors and runs every test under
# AddressSanitizer and UndefinedBehaviorSanitizer, then runs each fuzz target
# briefly. Usage: scripts/test.sh [ctest arguments, e.g. -L database]
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
cd "$top"
bash scripts/setup-machine.sh

jobs=$(nproc)
build=${VELMORA_TEST_BUILD:-build/test}
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_COMPILER=g++ -DCMAKE_C_COMPILER=gcc \
  -DVELMORA_WERROR=ON -DVELMORA_SANITIZE=ON -DVELMORA_BENCH=ON >/dev/null
cmake --build "$build" -j "$jobs"

export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1:strict_string_checks=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
(cd "$build" && ctest -j "$jobs" --output-on-failure --timeout 600 "$@")

if [ "${VELMORA_SKIP_FUZZ:-0}" != 1 ] && [ $# -eq 0 ]; then
  bash scripts/fuzz.sh "${VELMORA_FUZZ_SECONDS:-10}"
fi
