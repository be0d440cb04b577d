#!/usr/bin/env bash
# The scene-opening frames of the first-tangram journey (bench/pacing/journey.sh's run), for one or
# more builds side by side: each run is pinned to one core, the builds take turns, and every figure
# is the median of the runs with their range. A frame in which a scene opened is named in the
# frame-times file (Start, MainMenu, Tangram, MainMenu again); the frame after each and the frame
# that opens level 1 (the first long frame after the map, found in the run) are shown too.
# The raster cache is warm (filled by a first run that is not counted) unless COLD=1, which gives
# every run an empty one.
#   bash bench/pacing/scene_openings.sh [runs, default 5] build/release [build/other …]
set -euo pipefail
cd "$(dirname "$0")/../.."
runs=${1:-5}
shift || true
builds=("${@:-build/release}")
script="$PWD/tests/e2e/tangram_journey.script"
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
run() { # build, index
  local work cache
  work=$(mktemp -d)
  cache="$out/cache-$(echo "$1" | tr / _)"
  [ "${COLD:-0}" = 1 ] && rm -rf "$cache"
  (cd "$work" && LANG=C XDG_CACHE_HOME="$cache" taskset -c "${CORE:-0}" "$OLDPWD/$1/orvale-play" --headless \
     --data-dir data --script "$script" --frame-times frames.txt >/dev/null 2>&1)
  cp "$work/frames.txt" "$out/$(echo "$1" | tr / _)-$2.txt"
  rm -rf "$work"
}
for b in "${builds[@]}"; do [ "${COLD:-0}" = 1 ] || run "$b" warmup; done
for i in $(seq "$runs"); do for b in "${builds[@]}"; do run "$b" "$i"; done; done
# Frame numbers of the openings come from a build that names them (the script is the same for
# all, so the frames are the same frames in an older build that does not).
marks=""
for b in "${builds[@]}"; do
  [ -n "$marks" ] || marks=$(awk 'NF > 1 { printf "%d:%s ", NR, $2 } ' "$out/$(echo "$b" | tr / _)-1.txt")
done
python3 - "$out" "$runs" "$marks" "${builds[@]}" <<'PY'
import sys, statistics
out, runs, marks, builds = sys.argv[1], int(sys.argv[2]), sys.argv[3].split(), sys.argv[4:]
rows = []
opened = {int(m.split(':')[0]) for m in marks}
for m in marks:
    n, name = m.split(':')
    rows.append((name + ' (opening frame)', int(n)))
    if int(n) + 1 not in opened:
        rows.append((name + ' (next frame)', int(n) + 1))
def frames(b, i):
    return [float(l.split()[0]) for l in open(f"{out}/{b.replace('/', '_')}-{i}.txt")]
first = frames(builds[-1], 1)
tangram = next(int(m.split(':')[0]) for m in marks if m.endswith('Tangram'))
# Level 1 opens at the first frame over 5 ms a second or more after the map appeared.
level = next(n for n in range(tangram + 60, len(first)) if first[n - 1] > 5)
rows.insert(-2, ('level 1 opens', level))
def fmt(v):
    return f"{statistics.median(v):.2f} ({min(v):.2f}–{max(v):.2f})"
print('| frame | ' + ' | '.join(builds) + ' |')
print('|---|' + '---|' * len(builds))
for label, n in rows:
    print(f'| {label}, #{n} | ' + ' | '.join(fmt([frames(b, i)[n - 1] for i in range(1, runs + 1)]) for b in builds) + ' |')
for label, q in (('p99', 0.99), ('longest', 1.0)):
    cells = []
    for b in builds:
        v = []
        for i in range(1, runs + 1):
            s = sorted(frames(b, i))
            v.append(s[min(len(s) - 1, int(len(s) * q + 0.5) - 1)] if q < 1 else s[-1])
        cells.append(fmt(v))
    print(f'| {label} | ' + ' | '.join(cells) + ' |')
PY
