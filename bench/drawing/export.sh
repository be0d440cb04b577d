#!/usr/bin/env bash
# Runs the export benchmark pinned to one core, interleaved and repeated, and prints the medians
# with their range. Usage: bench/drawing/export.sh [build folder, default build/release] [core, default 2]
set -euo pipefail
build=${1:-build/release}
core=${2:-2}
out=$(mktemp)
taskset -c "$core" "$build/bench/export_bench" --benchmark_repetitions=9 \
  --benchmark_enable_random_interleaving=true --benchmark_min_time=0.3 \
  --benchmark_out="$out" --benchmark_out_format=json >/dev/null
python3 - "$out" <<'PY'
import json, statistics, sys
runs = {}
for b in json.load(open(sys.argv[1]))['benchmarks']:
    if b.get('run_type') != 'iteration':
        continue
    runs.setdefault(b['run_name'], []).append((b['real_time'], b['cpu_time'], b['time_unit']))
print('| benchmark | wall median | wall range | CPU median |')
print('|---|---|---|---|')
for name, r in runs.items():
    wall = sorted(x[0] for x in r)
    cpu = sorted(x[1] for x in r)
    u = r[0][2]
    print('| %s | %.2f %s | %.2f – %.2f | %.2f %s |' % (name, statistics.median(wall), u, wall[0], wall[-1],
                                                    statistics.median(cpu), u))
ours = [x[1] for x in runs.get('BM_Encode_Ours', [])]  # CPU times
peer = [x[1] for x in runs.get('BM_Encode_TurboJpeg', [])]
if ours and peer:
    # Repetition i of one ran next to repetition i of the other; their ratios are paired.
    ratios = sorted(p / o for o, p in zip(ours, peer))
    print('\nencode throughput vs TurboJPEG: %.3f x (median of %d paired repetitions, %.3f - %.3f)'
          % (statistics.median(ratios), len(ratios), ratios[0], ratios[-1]))
PY
rm -f "$out"
