#!/usr/bin/env bash
# The client frame natively and in the browser build under Node.js, and their ratio (browser over
# native; the goal is 1.25 or less). Each side runs three times; the best run counts, as the
# quietest a shared machine gives.
#   bench/frames/compare.sh [native build folder] [web build folder]
set -euo pipefail
native_dir=${1:-build}
web_dir=${2:-build-web}
native="$native_dir/bench/frames/bench_client_frames"
web="$web_dir/bench/frames/bench_client_frames.js"
for f in "$native" "$web"; do
  [ -f "$f" ] || { echo "missing $f (build the default and web presets first)" >&2; exit 2; }
done
args=(--iterations=3000 --warmup=1000)

best() {
  local low=""
  for _ in 1 2 3; do
    local us
    us=$("$@" "${args[@]}" | sed -n 's/.*us_per_iteration=\([0-9.]*\).*/\1/p' | head -1)
    [ -n "$us" ] || { echo "no figure from $*" >&2; exit 1; }
    if [ -z "$low" ] || awk -v a="$us" -v b="$low" 'BEGIN { exit !(a < b) }'; then low=$us; fi
  done
  echo "$low"
}

n=$(best "$native")
w=$(best node --no-experimental-fetch "$web")
awk -v n="$n" -v w="$w" 'BEGIN { printf "client frame: native %.1f us, browser build under Node.js %.1f us, ratio %.2f (goal <= 1.25)\n", n, w, w / n }'
