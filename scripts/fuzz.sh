#!/usr/bin/env bash
# Runs each libFuzzer target for the given number of seconds (default 10),
# starting from its seeds in fuzz/corpus/<name>/, as many at once as there are
# cores. The targets come from the sanitizer build of scripts/test.sh
# (VELMORA_FUZZ_BUILD names its folder); without one, that build is made first.
# The seed of the mutations is fixed (VELMORA_FUZZ_SEED, default 1) so that a run
# that finds something can be repeated exactly; set it to 0 for a random one.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
cd "$top"
seconds=${1:-10}
seed=${VELMORA_FUZZ_SEED:-1}
jobs=${VELMORA_JOBS:-$(nproc)}
build=${VELMORA_FUZZ_BUILD:-}
if [ -z "$build" ]; then
  bash scripts/setup-machine.sh
  source scripts/build-env.sh
  build=build/test
  cmake -S . -B "$build" "${velmora_sanitizer_build_options[@]}" >/dev/null
  cmake --build "$build" -j "$jobs"
fi
shopt -s nullglob
targets=("$build"/bin/fuzz_*)
if [ ${#targets[@]} -eq 0 ]; then
  echo "fuzz: no targets"
  exit 0
fi
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# Runs one target; on a find prints its log and the failing input in base64.
run_target() {
  local t=$1 name
  name=$(basename "$t")
  mkdir -p "$work/$name"
  [ -d "fuzz/corpus/$name" ] && cp -r "fuzz/corpus/$name/." "$work/$name/"
  if VELMORA_DEVICE="$work/device-$name" "$t" -max_total_time="$seconds" -seed="$seed" \
      -rss_limit_mb=2048 -print_final_stats=0 -artifact_prefix="$work/$name-" \
      "$work/$name" >"$work/$name.log" 2>&1; then
    echo "fuzz: $name for ${seconds}s: clean"
    return 0
  fi
  {
    tail -n 60 "$work/$name.log"
    for a in "$work/$name"-*; do
      [ -f "$a" ] || continue
      echo "fuzz: input that failed ($(basename "$a")), base64:"
      base64 -w 76 "$a"
    done
    echo "fuzz: $name FAILED"
  } >"$work/$name.failure"
  return 1
}

failed=0
running=0
for t in "${targets[@]}"; do
  run_target "$t" &
  running=$((running + 1))
  if [ "$running" -ge "$jobs" ]; then
    wait -n || failed=1
    running=$((running - 1))
  fi
done
while [ "$running" -gt 0 ]; do
  wait -n || failed=1
  running=$((running - 1))
done
if [ "$failed" -ne 0 ]; then
  cat "$work"/*.failure
  exit 1
fi
echo "fuzz: ${#targets[@]} targets ran clean"
