#!/usr/bin/env bash
# Runs each fuzz target (the CSV reader, scene data, pictures, sounds, scripts) for a few seconds
# over its seeds in fuzz/corpus/<name>/. The targets are built by the clang sanitizer build
# (`make test-asan`, build/asan); this script builds them there if they are missing.
#   bash fuzz/run.sh [seconds per target, default 5] [build folder, default build/asan]
# New inputs go to <build>/fuzz/corpus/<name>, so the seeds in the tree stay as they are; a crash,
# a leak or a slow input is written to <build>/fuzz/ and the script fails.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds="${1:-5}"
build="${2:-build/asan}"
targets=(localization scene_data image sound script)

if [ ! -f "$build/build.ninja" ]; then
  echo "fuzz/run.sh: no sanitizer build in $build; run 'make test-asan' first" >&2
  exit 1
fi
cmake --build "$build" --target "${targets[@]/%/_fuzz}"

for name in "${targets[@]}"; do
  out="$build/fuzz/corpus/$name"
  mkdir -p "$out"
  echo "fuzz/run.sh: $name for ${seconds} s"
  if ! ASAN_OPTIONS=detect_leaks=1 "$build/fuzz/${name}_fuzz" \
    -max_total_time="$seconds" -max_len=65536 -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 \
    -artifact_prefix="$build/fuzz/${name}-" "$out" "fuzz/corpus/$name" >"$build/fuzz/$name.log" 2>&1; then
    tail -n 40 "$build/fuzz/$name.log" >&2
    echo "fuzz/run.sh: $name failed; the input is in $build/fuzz/, the log in $build/fuzz/$name.log" >&2
    exit 1
  fi
  grep -E "^(Done|stat::number_of_executed_units)" "$build/fuzz/$name.log" || true
done
