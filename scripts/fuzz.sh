#!/bin/sh
# Runs one fuzz target for SECONDS:  scripts/fuzz.sh TARGET SECONDS
# TARGET: store art clip script picture settings slides raster catalogue. The corpus grows in
# BUILD/corpus/TARGET, seeded from the real files in art/ and tests/ (and fuzz/seeds/) and from
# the inputs in fuzz/regressions/TARGET. A crash is written
# to BUILD/crashes/TARGET/; once fixed, its input (made small with the fuzzer's -minimize_crash=1)
# goes into fuzz/regressions/TARGET/, which the ordinary test run replays.
# FUZZ_PRESET=sanitize fuzzes with the sanitizer build's programs (as CI does); FUZZ_NO_BUILD=1
# skips the build; FUZZ_JOBS=N runs N fuzzing processes on one corpus.
set -eu
cd "$(dirname "$0")/.."
if [ $# -ne 2 ]; then
  echo "usage: scripts/fuzz.sh TARGET SECONDS" >&2
  exit 2
fi
target=$1
seconds=$2
preset=${FUZZ_PRESET:-fuzz}
build=build-$preset
if [ "${FUZZ_NO_BUILD:-}" != 1 ]; then
  cmake --preset "$preset" >/dev/null
  cmake --build --preset "$preset" --target "fuzz_$target" -j"$(nproc)" >/dev/null
fi
corpus=$build/corpus/$target
crashes=$build/crashes/$target
mkdir -p "$corpus" "$crashes"
seed() {
  for f in "$@"; do
    if [ -f "$f" ]; then cp "$f" "$corpus/seed-$(printf '%s' "$f" | tr '/' '_')"; fi
  done
}
case $target in
  store) seed fuzz/seeds/store/* ;;
  art) seed art/library.json tests/fixtures/*/library.json ;;
  clip) seed art/clips/*.json ;;
  script) seed tests/scripts/*.run tests/scripts/*/*.run tests/scripts-window/*.run ;;
  picture) seed $(find art/pictures -name '*.svg') ;;
  settings) seed art/settings.json ;;
  slides) seed art/slides/show.xml ;;
  raster) seed fuzz/seeds/raster/* art/slides/*.png ;;
  catalogue) seed art/lang/* fuzz/seeds/catalogue/* ;;
  *)
    echo "scripts/fuzz.sh: unknown target $target" >&2
    exit 2
    ;;
esac
seed fuzz/regressions/"$target"/*
# The libraries under the pictures (glib's type system, fontconfig) keep caches for the life of
# the process by design; what they keep is not a leak of ours.
export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1}"
export LSAN_OPTIONS="${LSAN_OPTIONS:-suppressions=$(pwd)/tests/lsan.supp:print_suppressions=0}"
# The JSON formats' words are shared by every target that reads JSON.
dict=$build/fuzz-$target.dict
case $target in
  store | art | clip | settings) cat fuzz/dict/json.dict "fuzz/dict/$target.dict" >"$dict" ;;
  *) cp "fuzz/dict/$target.dict" "$dict" ;;
esac
# A picture's pixels are the one allocation a file of a few bytes can make huge: no single
# allocation of the decoder may come near what a declared size could ask for.
malloc_limit=4096
if [ "$target" = raster ]; then malloc_limit=512; fi
jobs=${FUZZ_JOBS:-1}
set -- "$build/fuzz/fuzz_$target" -max_total_time="$seconds" -dict="$dict" \
  -artifact_prefix="$crashes/" -print_final_stats=1 -timeout=10 -rss_limit_mb=4096 \
  -malloc_limit_mb="$malloc_limit" -max_len=131072
if [ "$jobs" -gt 1 ]; then set -- "$@" -fork="$jobs" -ignore_crashes=1; fi
exec "$@" "$corpus"
