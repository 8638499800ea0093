#!/usr/bin/env bash
# Builds the libFuzzer targets with clang and runs each one for the given
# number of seconds (default 10), starting from its seeds in fuzz/corpus/<name>/.
# The seed of the mutations is fixed (VELMORA_FUZZ_SEED, default 1) so that a run
# that finds something can be repeated exactly; set it to 0 for a random one.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
cd "$top"
seconds=${1:-10}
seed=${VELMORA_FUZZ_SEED:-1}
build=build/fuzz
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_C_COMPILER=clang \
  -DVELMORA_FUZZ=ON -DVELMORA_TESTS=OFF -DVELMORA_BENCH=OFF >/dev/null
cmake --build "$build" -j "$(nproc)"
shopt -s nullglob
targets=("$build"/bin/fuzz_*)
if [ ${#targets[@]} -eq 0 ]; then
  echo "fuzz: no targets"
  exit 0
fi
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export VELMORA_DEVICE="$work/device"
for t in "${targets[@]}"; do
  name=$(basename "$t")
  mkdir -p "$work/$name"
  [ -d "fuzz/corpus/$name" ] && cp -r "fuzz/corpus/$name/." "$work/$name/"
  echo "fuzz: $name for ${seconds}s"
  "$t" -max_total_time="$seconds" -seed="$seed" -rss_limit_mb=2048 -print_final_stats=0 \
      -artifact_prefix="$work/$name-" "$work/$name" >"$work/$name.log" 2>&1 || {
    tail -n 60 "$work/$name.log"
    for a in "$work/$name"-*; do
      echo "fuzz: input that failed ($(basename "$a")), base64:"
      base64 -w 76 "$a"
    done
    echo "fuzz: $name FAILED"
    exit 1
  }
done
echo "fuzz: ${#targets[@]} targets ran clean"
