#!/usr/bin/env bash
# Browser windows against bare browser views, in the same run: time from the
# menu choice to the first finished load (first and second window) and the
# memory each further window adds (RSS and PSS of the whole process tree).
# Each measurement is a fresh process; the median of RUNS runs is shown.
#   bench/browser_bench.sh [build folder] [runs]
# Under a real X display (DISPLAY set, e.g. by xvfb-run) it uses that display;
# otherwise the offscreen platform.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$top/build}
runs=${2:-5}
program=$build/bin/browser_bench
[ -x "$program" ] || { echo "no $program: build the target browser_bench first" >&2; exit 1; }

[ -n "${DISPLAY:-}" ] || export QT_QPA_PLATFORM=offscreen
# Chromium's sandbox cannot run as root; the benchmark, like the tests, turns
# it off only then. The program itself never does.
[ "$(id -u)" -ne 0 ] || export QTWEBENGINE_DISABLE_SANDBOX=1
export QTWEBENGINE_CHROMIUM_FLAGS=--disable-background-networking
runtime=$(mktemp -d)
trap 'rm -rf "$runtime"' EXIT
export XDG_RUNTIME_DIR=$runtime

: > "$runtime/floor"
: > "$runtime/workbench"
for ((run = 1; run <= runs; run++)); do
  for mode in floor workbench; do
    "$program" "$mode" 2>/dev/null >> "$runtime/$mode"
  done
done

median() { # column file
  cut -d' ' -f"$1" "$2" | sort -g | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'
}

printf '%-38s %10s %10s %7s\n' "median of $runs runs (${QT_QPA_PLATFORM:-X display})" floor workbench ratio
column=1
for what in "first window, choice to loaded (ms)" "second window, choice to loaded (ms)" \
            "each further window, RSS (MB)" "each further window, PSS (MB)"; do
  f=$(median $column "$runtime/floor")
  w=$(median $column "$runtime/workbench")
  printf '%-38s %10.1f %10.1f %7.2f\n' "$what" "$f" "$w" "$(awk -v a="$w" -v b="$f" 'BEGIN { print (b > 0) ? a / b : 0 }')"
  column=$((column + 1))
done
