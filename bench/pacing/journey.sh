#!/usr/bin/env bash
# Frame pacing over the first-tangram journey (start scene → menu → map → level 1 with the hand →
# solved → send declined → the robot walks → back to the menu): update + drawing of every frame,
# headless, pinned to one core, repeated, each run from a fresh data folder. Each run gives p50,
# p99, the longest frame, the frames over 8 ms and its peak memory (maximum resident size); the end
# prints their medians with the range over the runs and writes build/bench/journey.json (which
# bench/report.py reads) and each run's frame times, build/bench/journey-frame-times-<run>.txt.
#   bash bench/pacing/journey.sh [build dir, default build/release]
#   ORVALE_BENCH_CORE=N         the core to run on (default: the least busy one)
#   ORVALE_BENCH_REPETITIONS=N  runs (default 7)
set -euo pipefail
cd "$(dirname "$0")/../.."
build=${1:-build/release}
case "$build" in /*) ;; *) build="$PWD/$build" ;; esac
runs=${ORVALE_BENCH_REPETITIONS:-7}
core=${ORVALE_BENCH_CORE:-$(python3 bench/report.py idle-core)}
script="$PWD/tests/e2e/tangram_journey.script"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p build/bench
for run in $(seq 1 "$runs"); do
  rm -rf "$work/data" "$work/frames.txt"
  if ! (cd "$work" && LANG=C /usr/bin/time -f %M -o rss.txt taskset -c "$core" "$build/orvale-play" --headless \
          --data-dir data --script "$script" --frame-times frames.txt >app.log 2>&1); then
    echo "journey.sh: run $run failed; the app said:" >&2
    tail -20 "$work/app.log" >&2
    exit 1
  fi
  cp "$work/frames.txt" "build/bench/journey-frame-times-$run.txt"
  python3 bench/report.py frame-stats "$work/frames.txt" --max-rss-kb "$(tail -1 "$work/rss.txt")" | tee -a "$work/runs.jsonl"
done
python3 bench/report.py journey "$work/runs.jsonl" --core "$core" --out build/bench/journey.json
