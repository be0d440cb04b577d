#!/usr/bin/env bash
# Start-up from process start to the first presented frame: orvale-play showing the demo scene
# beside a bare SDL2 program that opens a window of the same size and presents once, with the
# same video driver. Runs with SDL's dummy driver and under Xvfb; writes hyperfine JSON to build/bench/.
#   bash bench/startup/compare.sh [build dir, default build/release]
set -euo pipefail
cd "$(dirname "$0")/../.."
build=${1:-build/release}
app="$build/orvale-play --frames 1 --scene UiDemo --data-dir $build/bench-startup-data"
bare="$build/bench-tools/bare_sdl_window"
mkdir -p build/bench
SDL_VIDEODRIVER=dummy hyperfine --warmup 3 --runs 30 --export-json build/bench/startup-dummy.json \
  -n bare "$bare" -n orvale-play "$app"
xvfb-run -a -s "-screen 0 1280x800x24" hyperfine --warmup 3 --runs 30 --export-json build/bench/startup-xvfb.json \
  -n bare "$bare" -n orvale-play "$app"
