#!/usr/bin/env bash
# The client frame natively and in the browser build under Node.js, and their ratio (browser over
# native; the goal is 1.25 or less). Both builds must have the same optimisation level (the
# browser preset is Release, so the native folder must be a Release build too: `make bench` gives
# build-bench/, `make web` gives build-web/, the two defaults). The two sides run in turns, so a
# busy spell of a shared machine falls on both, and the median run counts.
#   bench/frames/compare.sh [native build folder] [web build folder] [rounds]
set -euo pipefail
native_dir=${1:-build-bench}
web_dir=${2:-build-web}
rounds=${3:-5}
native="$native_dir/bench/frames/bench_client_frames"
web="$web_dir/bench/frames/bench_client_frames.js"
for f in "$native" "$web"; do
  [ -f "$f" ] || { echo "missing $f (make bench builds build-bench, make web builds build-web: both Release)" >&2; exit 2; }
done

build_type() { sed -n 's/^CMAKE_BUILD_TYPE:[A-Z]*=//p' "$1/CMakeCache.txt" 2>/dev/null | head -1; }
nt=$(build_type "$native_dir")
wt=$(build_type "$web_dir")
if [ "$nt" != "$wt" ]; then
  echo "the builds differ in optimisation: $native_dir is '$nt', $web_dir is '$wt'" >&2
  echo "(configure the native one with: cmake --preset default -B $native_dir -DCMAKE_BUILD_TYPE=$wt)" >&2
  exit 2
fi
args=(--iterations=3000 --warmup=1000)

once() {
  local us
  us=$("$@" "${args[@]}" | sed -n 's/.*us_per_iteration=\([0-9.]*\).*/\1/p' | head -1)
  [ -n "$us" ] || { echo "no figure from $*" >&2; exit 1; }
  echo "$us"
}

median() { sort -g | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

n_runs=()
w_runs=()
for ((i = 0; i < rounds; ++i)); do
  n_runs+=("$(once "$native")")
  w_runs+=("$(once node --no-experimental-fetch "$web")")
done
n=$(printf '%s\n' "${n_runs[@]}" | median)
w=$(printf '%s\n' "${w_runs[@]}" | median)
echo "native runs (us): ${n_runs[*]}"
echo "browser runs (us): ${w_runs[*]}"
awk -v n="$n" -v w="$w" -v t="$nt" -v r="$rounds" 'BEGIN { printf "client frame (%s, median of %d interleaved runs): native %.1f us, browser build under Node.js %.1f us, ratio %.2f (goal <= 1.25)\n", t, r, n, w, w / n }'
