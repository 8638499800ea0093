#!/usr/bin/env bash
# Checks the sources' layout (scripts/check-format.sh), then builds the suite
# once with clang, warnings as errors, AddressSanitizer and
# UndefinedBehaviorSanitizer, the tests and the libFuzzer targets side by side;
# runs every test, then the README's run command headless on the programs it
# built, then the thread-using tests again under ThreadSanitizer, then each
# fuzz target briefly, and prints the time of each phase at the end.
# Usage: scripts/test.sh [ctest arguments, e.g. -L database]
# With ctest arguments only the tests run (no fuzzing).
# VELMORA_JOBS sets the parallel jobs (default: the number of cores);
# VELMORA_SKIP_FUZZ=1 skips the fuzz targets, VELMORA_SKIP_TSAN=1 the
# ThreadSanitizer run of the thread-using tests (scripts/tsan.sh),
# VELMORA_SKIP_DEMO=1 the two headless runs of the README's run command;
# VELMORA_FUZZ_SECONDS sets each fuzz target's time (default 5, which keeps
# a cold run on two cores within half an hour).
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
cd "$top"

phases=()
phase_start=$SECONDS
end_phase() {
  phases+=("$(printf '%-10s %5d s' "$1" $((SECONDS - phase_start)))")
  phase_start=$SECONDS
}
print_phases() {
  echo "Phase times:"
  printf '  %s\n' "${phases[@]}"
  printf '  %-10s %5d s\n' total "$SECONDS"
}
trap print_phases EXIT

bash scripts/setup-machine.sh
source scripts/build-env.sh
jobs=${VELMORA_JOBS:-$(nproc)}
build=${VELMORA_TEST_BUILD:-build/test}
end_phase set-up

# The sources are laid out as .clang-format says; the include directions are
# checked by the build itself.
if [ $# -eq 0 ]; then
  bash scripts/check-format.sh
  end_phase format
fi

cmake -S . -B "$build" "${velmora_sanitizer_build_options[@]}" >/dev/null
end_phase configure

ccache --zero-stats >/dev/null 2>&1 || true
cmake --build "$build" -j "$jobs"
ccache --show-stats 2>/dev/null | grep -E '^ *(Hits|Misses):' | head -2 || true
end_phase build

export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1:strict_string_checks=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
(cd "$build" && ctest -j "$jobs" --output-on-failure --timeout 600 "$@")
end_phase tests

# The README's run command, headless, on the programs this build made: twice
# on the same device root, as a person may run it again.
if [ "${VELMORA_SKIP_DEMO:-0}" != 1 ] && [ $# -eq 0 ]; then
  demo_root=$(mktemp -d)
  for run in 1 2; do
    echo "Run command, run $run:"
    VELMORA_SCREEN=0 VELMORA_RUN_BIN="$build/bin" VELMORA_DEVICE="$demo_root/demo-device" \
      bash scripts/run-demo.sh > "$demo_root/run-$run.log" 2>&1 || {
        tail -n 80 "$demo_root/run-$run.log"
        echo "The run command failed on run $run"
        exit 1
      }
    tail -n 3 "$demo_root/run-$run.log"
  done
  rm -rf "$demo_root"
  end_phase demo
fi

if [ "${VELMORA_SKIP_TSAN:-0}" != 1 ] && [ $# -eq 0 ]; then
  bash scripts/tsan.sh
  end_phase tsan
fi

if [ "${VELMORA_SKIP_FUZZ:-0}" != 1 ] && [ $# -eq 0 ]; then
  VELMORA_FUZZ_BUILD="$build" bash scripts/fuzz.sh "${VELMORA_FUZZ_SECONDS:-5}"
  end_phase fuzzing
fi
