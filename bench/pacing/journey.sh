#!/usr/bin/env bash
# Frame pacing over the first-tangram journey (start scene → menu → map → level 1 with the hand →
# solved → send declined → the robot walks → back to the menu): update + drawing of every frame,
# headless, on one core. Prints p50, p99 and the longest frame in milliseconds.
#   bash bench/pacing/journey.sh [build dir, default build/release]
set -euo pipefail
cd "$(dirname "$0")/../.."
build=${1:-build/release}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
script="$PWD/tests/e2e/tangram_journey.script"
mkdir -p build/bench
(cd "$work" && LANG=C taskset -c 0 "$OLDPWD/$build/orvale-play" --headless --data-dir data \
   --script "$script" --frame-times frames.txt >/dev/null 2>&1)
cp "$work/frames.txt" build/bench/journey-frame-times.txt
sort -g "$work/frames.txt" | awk '{ v[NR] = $1 } END {
  p50 = v[int(NR * 0.50 + 0.5)]; p99 = v[int(NR * 0.99 + 0.5)];
  printf "frames %d  p50 %.2f ms  p99 %.2f ms  longest %.2f ms\n", NR, p50, p99, v[NR] }'
