#!/bin/sh
# What CI runs after the tests: the sanitizer build (clang: address, undefined behaviour,
# float-to-integer overflow; the fuzz targets with libFuzzer), each fuzz target for 15 seconds
# from its corpus, a few monkey seeds of 10 simulated minutes and one road seed under the
# sanitizers, and last the whole test suite under the sanitizers, whose summary ends the run.
set -eu
cd "$(dirname "$0")/.."
jobs=$(nproc)
cmake --preset sanitize
cmake --build --preset sanitize -j"$jobs"
export LSAN_OPTIONS="suppressions=$(pwd)/tests/lsan.supp:print_suppressions=0"
targets="store art clip script picture settings slides raster catalogue"
# As many targets at once as there are cores; a failing one prints its log and stops CI.
printf '%s\n' $targets | xargs -P "$jobs" -I{} sh -c '
  log=build-sanitize/fuzz-{}.log
  if ! FUZZ_PRESET=sanitize FUZZ_NO_BUILD=1 scripts/fuzz.sh {} 15 >"$log" 2>&1; then
    tail -n 60 "$log"
    echo "fuzz {} failed; the input is in build-sanitize/crashes/{}/" >&2
    exit 255
  fi'
for target in $targets; do
  echo "fuzz $target, 15 s: $(grep -E '^stat::number_of_executed_units' "build-sanitize/fuzz-$target.log" |
    tr -s ' ' | cut -d' ' -f2) runs"
done
# Ten simulated minutes a seed, side by side (the sanitizers make a seed some ten times slower;
# the first hint a seed asks for makes the map of every road, later ones walk it).
printf '%s\n' 1 2 3 | xargs -P "$jobs" -I{} ./build-sanitize/sixrooms --monkey {} --minutes 10
# And one walk of the road to the end screen, through kills, quits and continued games.
./build-sanitize/sixrooms --monkey 1 --road
ctest --preset sanitize -j"$jobs"
