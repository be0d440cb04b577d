#!/usr/bin/env bash
# Start-up from process start to the first presented frame: orvale-play showing the demo scene
# beside a bare SDL2 program that opens a window of the same size and presents once, and beside
# the same bare program loading the system libraries orvale-play loads (LD_PRELOAD of what the
# loader finds for the app, so it maps and relocates the same set). Same video driver
# for all: SDL's dummy driver, then Xvfb.
#
# Pinned to one core; the commands are interleaved: each round runs every command a few times
# in turn, so a slow spell of the shared machine falls on all of them. Prints per command the
# median over every run and the range of the rounds' medians, and each app's ratio to both bare
# programs (median and range over the rounds). Each round's hyperfine JSON goes to
# build/bench/startup/; every run of each command, rounds merged, to build/bench/startup-dummy.json
# and build/bench/startup-xvfb.json (the bare window first), which scripts/bench's summary reads.
# The X server runs on the other cores, so it does not share the pinned one with the app.
#   bash bench/startup/compare.sh [build dir, default build/release] [more build dirs...]
# More build dirs add their orvale-play to the same run (e.g. a build of the previous commit).
# ORVALE_BENCH_CORE (default: the one core this script is pinned to, else 2), ORVALE_BENCH_ROUNDS
# (default 7), ORVALE_BENCH_RUNS (runs per round and command, default 10).
set -euo pipefail
cd "$(dirname "$0")/../.."
builds=("${@:-build/release}")
pinned=$(taskset -pc $$ | sed 's/.*: //')
[[ $pinned =~ ^[0-9]+$ ]] || pinned=2
core=${ORVALE_BENCH_CORE:-$pinned}
# Every other core, for the X server.
others=$(python3 -c "import os; print(','.join(str(c) for c in sorted(os.sched_getaffinity(0) | set(range(os.cpu_count()))) if c != $core))")
rounds=${ORVALE_BENCH_ROUNDS:-7}
runs=${ORVALE_BENCH_RUNS:-10}
out=build/bench/startup
mkdir -p "$out"
rm -f "$out"/*.json build/bench/startup-*.json

bare="${builds[0]}/bench-tools/bare_sdl_window"
[ -x "$bare" ] || { echo "compare.sh: $bare is not built (configure with -DORVALE_BENCH=ON)" >&2; exit 1; }
# Every system library the (first) app loads, in the loader's order; the build's own are left out.
needed=$(ldd "${builds[0]}/orvale-play" | awk '$2 == "=>" && $3 ~ /^\// && $1 !~ /^liborvale_/ { print $3 }' | tr '\n' ' ')

names=(bare bare+app-libraries)
commands=("$bare" "env LD_PRELOAD='$needed' $bare")
for b in "${builds[@]}"; do
  names+=("orvale-play:$b")
  commands+=("$b/orvale-play --frames 1 --scene UiDemo --data-dir $b/bench-startup-data")
done

run_rounds() { # driver
  local driver=$1 round i
  for ((round = 1; round <= rounds; round++)); do
    for i in "${!names[@]}"; do
      SDL_VIDEODRIVER=$driver taskset -c "$core" hyperfine -N --style none --warmup 2 --runs "$runs" \
        --export-json "$out/$driver-$round-$i.json" -n "${names[$i]}" "${commands[$i]}" >/dev/null
    done
  done
}

summarise() { # driver, name of the merged file
  python3 - "$out" "$1" "$2" "$rounds" "${names[@]}" <<'EOF'
import json, statistics, sys
out, driver, merged, rounds, names = sys.argv[1], sys.argv[2], sys.argv[3], int(sys.argv[4]), sys.argv[5:]
times = {}   # name -> list of per-round run times (ms)
for i, name in enumerate(names):
    times[name] = [[t * 1000 for t in json.load(open(f"{out}/{driver}-{r}-{i}.json"))["results"][0]["times"]]
                   for r in range(1, rounds + 1)]
def med(xs): return statistics.median(xs)
with open(f"build/bench/startup-{merged}.json", "w") as f:
    json.dump({"results": [{"command": name, "times": [t / 1000 for t in sum(times[name], [])]}
                           for name in names]}, f)
print(f"\n{driver}: {rounds} rounds x {len(times[names[0]][0])} runs, one core")
print(f"| command | median ms | range of round medians ms |")
print(f"|---|---|---|")
for name in names:
    rm = [med(r) for r in times[name]]
    print(f"| {name} | {med(sum(times[name], [])):.1f} | {min(rm):.1f}-{max(rm):.1f} |")
print(f"\n| ratio | median | range over rounds |")
print(f"|---|---|---|")
for name in names[2:]:
    for base in names[:2]:
        ratios = [med(a) / med(b) for a, b in zip(times[name], times[base])]
        print(f"| {name} / {base} | {med(ratios):.2f} | {min(ratios):.2f}-{max(ratios):.2f} |")
EOF
}

# Each app keeps its settings between runs, as a user's start would.
for b in "${builds[@]}"; do mkdir -p "$b/bench-startup-data"; done

run_rounds dummy
summarise dummy dummy
# One X server for the whole Xvfb run; the commands inherit its DISPLAY.
export -f run_rounds
export rounds runs core out
taskset -c "$others" xvfb-run -a -s "-screen 0 1280x800x24" bash -c "$(declare -p names commands); $(declare -f run_rounds); run_rounds x11"
summarise x11 xvfb
