#!/usr/bin/env bash
# Builds the localization byte-reader fuzz target with clang (libFuzzer, AddressSanitizer and
# UndefinedBehaviorSanitizer) in build/fuzz and runs it over fuzz/corpus for a number of seconds.
#   bash fuzz/run.sh [seconds, default 20] [extra libFuzzer options…]
# New inputs go to build/fuzz/corpus, so the seed corpus in the tree stays as it is; a crash is
# written to build/fuzz/ and the script fails.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds="${1:-20}"
shift || true

out=build/fuzz
mkdir -p "$out/corpus"
CXX="${CXX_FUZZ:-clang++}"
"$CXX" -std=c++20 -O1 -g -fno-omit-frame-pointer \
  -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=undefined \
  -I. \
  fuzz/localization_byte_reader_fuzz.cpp \
  fuzz/context_name_stub.cpp \
  localization/byte_reader.cpp \
  localization/internal/utf8.cpp \
  engine/core/log.cpp \
  -o "$out/localization_byte_reader_fuzz"

"$out/localization_byte_reader_fuzz" \
  -max_total_time="$seconds" -max_len=4096 -timeout=10 -print_final_stats=1 \
  -artifact_prefix="$out/" "$@" \
  "$out/corpus" fuzz/corpus
