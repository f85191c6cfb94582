#!/usr/bin/env bash
# Times formats-driver against plain copies of the same bytes, in one run, and
# prints each as a ratio (medians of several runs; the inputs stay in the page
# cache). Peak memory is the driver's largest resident size.
#   compare_with_copies.sh BUILD_FOLDER [FORMATS_DRIVER] [RUNS]
# BUILD_FOLDER holds bin/make-bench-files; FORMATS_DRIVER defaults to the one
# in BUILD_FOLDER/bin, so that an older driver can be timed on the same files.
set -euo pipefail

build=$(realpath "$1")
driver=$(realpath "${2:-$build/bin/formats-driver}")
runs=${3:-7}
work=$(mktemp -d "${TMPDIR:-/tmp}/kestrava-copies.XXXXXX")
trap 'rm -rf "$work"' EXIT
in=$work/in
out=$work/out
mkdir -p "$out"

echo "Building the inputs in $work ..."
"$build/bin/make-bench-files" "$in"
tail -c +53 "$in/palettes4000.ppl" >"$in/palettes4000.bodies" # the 4,000 palettes without the list's header

# measure NAME PREPARE COMMAND...: the median wall and CPU (user + system)
# seconds of $runs runs after one warm-up; PREPARE runs untimed before each.
declare -A wall cpu
measure() {
  local name=$1 prepare=$2
  shift 2
  local times=$work/times.$name
  : >"$times"
  eval "$prepare"
  "$@" >/dev/null 2>&1
  for _ in $(seq "$runs"); do
    eval "$prepare"
    { TIMEFORMAT='%3R %3U %3S'; time "$@" >/dev/null 2>&1; } 2>>"$times"
  done
  wall[$name]=$(awk '{print $1}' "$times" | sort -g | awk '{a[NR]=$1} END {print a[int((NR+1)/2)]}')
  cpu[$name]=$(awk '{print $2 + $3}' "$times" | sort -g | awk '{a[NR]=$1} END {print a[int((NR+1)/2)]}')
}

ratio() { awk -v a="$1" -v b="$2" 'BEGIN { if (b > 0) printf "%.2f", a / b; else print "inf" }'; }
size() { stat -c %s "$1"; }
mib() { awk -v b="$1" 'BEGIN { printf "%.1f MiB", b / 1048576 }'; }
peak_kib() { /usr/bin/time -f %M "$@" 2>&1 >/dev/null | tail -n 1; }

# compare_copy NAME INPUT OUTPUT DRIVER-ARGUMENTS...: the driver against dd with
# one block as large as the input, and against cp, on the same bytes.
compare_copy() {
  local name=$1 input=$2 output=$3
  shift 3
  measure "$name" : "$driver" "$@"
  measure "$name-dd" : dd if="$input" of="$out/dd.out" bs="$(size "$input")" status=none
  measure "$name-cp" : cp "$input" "$out/cp.out"
  local peak
  peak=$(peak_kib "$driver" "$@")
  printf '%-9s %6.3f s  dd %6.3f s (%s x)  cp %6.3f s (%s x)  peak %s for %s in + %s out\n' "$name" \
    "${wall[$name]}" "${wall[$name-dd]}" "$(ratio "${wall[$name]}" "${wall[$name-dd]}")" \
    "${wall[$name-cp]}" "$(ratio "${wall[$name]}" "${wall[$name-cp]}")" \
    "$(mib $((peak * 1024)))" "$(mib "$(size "$input")")" "$(mib "$(size "$output")")"
}

echo "== large images and members (wall time; ratios against dd and cp)"
compare_copy pbmp2bmp "$in/large.pbmp" "$out/large.bmp" pbmp2bmp "$in/large.pbmp" "$out/large.bmp" "$in/pals/"
compare_copy bmp2pbmp "$in/large.bmp" "$out/large.pbmp" bmp2pbmp "$in/large.bmp" "$out/large.pbmp" 0 1
compare_copy pba2bmp "$in/large.pba" "$out/large0.bmp" pba2bmp "$in/large.pba" "$out/large" "$in/pals/"
compare_copy vol-read "$in/member.vol" "$out/member.bin" vol-read "$in/member.vol" 0 "$out/member.bin"

echo "== palette lists (CPU time, user + system, into an empty folder each run)"
measure ppl1000 'rm -rf "$out/pals" && mkdir "$out/pals"' "$driver" ppl2pal "$in/palettes1000.ppl" "$out/pals/" "$in/grey.pal"
measure ppl4000 'rm -rf "$out/pals" && mkdir "$out/pals"' "$driver" ppl2pal "$in/palettes4000.ppl" "$out/pals/" "$in/grey.pal"
measure split4000 'rm -rf "$out/split" && mkdir "$out/split"' split -b 1032 -a 4 "$in/palettes4000.bodies" "$out/split/x"
printf 'ppl2pal   1,000: %.3f s  4,000: %.3f s (%s x the 1,000)  split into 4,000: %.3f s (%s x)\n' \
  "${cpu[ppl1000]}" "${cpu[ppl4000]}" "$(ratio "${cpu[ppl4000]}" "${cpu[ppl1000]}")" "${cpu[split4000]}" \
  "$(ratio "${cpu[ppl4000]}" "${cpu[split4000]}")"

echo "== 3,000 images naming a palette absent from a folder of 8,000, against the palette present (wall time)"
mkdir -p "$in/present"
cp "$in/pals/grey.pal" "$in/present/grey.pal"
cp "$in/pals/grey.pal" "$in/present/4242.pal"
empty_small='rm -rf "$out/small" && mkdir "$out/small"'
measure absent "$empty_small" "$driver" pba2bmp "$in/small.pba" "$out/small/s" "$in/manypals/"
measure present "$empty_small" "$driver" pba2bmp "$in/small.pba" "$out/small/s" "$in/present/"
printf 'pba2bmp   absent %.3f s  present %.3f s (%s x)\n' "${wall[absent]}" "${wall[present]}" \
  "$(ratio "${wall[absent]}" "${wall[present]}")"

echo "== vol-list of 100,000 members (wall time, peak memory)"
measure vol-list : "$driver" vol-list "$in/listed.vol"
printf 'vol-list  %.3f s  peak %s for a %s volume\n' "${wall[vol-list]}" \
  "$(mib $(($(peak_kib "$driver" vol-list "$in/listed.vol") * 1024)))" "$(mib "$(size "$in/listed.vol")")"
