#!/usr/bin/env bash
# Runs the built launcher against stand-in game programs on the search path and
# checks its screen, its exit status and the arguments each choice delivers.
#   end_to_end.sh posix   <corvath>
#   end_to_end.sh windows <corvath.exe> <folder with the stand-in .exe programs>
# The stand-ins append each argument on its own line, then "==", to
# "<program name>.args" in the current folder, and the name of the folder they
# were started from to "<program name>.where", write what they read from their
# standard input to "<program name>.stdin", and exit with $STANDIN_STATUS.
set -uo pipefail

mode=$1
launcher=$(realpath "$2")
scratch=$(mktemp -d "${TMPDIR:-/tmp}/corvath-e2e.XXXXXX")
trap 'rm -rf "$scratch"' EXIT
failures=0

fail() {
  echo "FAIL [$case_name]: $*" >&2
  failures=$((failures + 1))
}

case $mode in
  posix)
    standins=$scratch/bin
    mkdir -p "$standins"
    for name in Sundral.exe Dizodiruvuvov.exe; do
      cat >"$standins/$name" <<'STANDIN'
#!/bin/sh
name=${0##*/}
cat >"$name.stdin"
for argument in "$@"; do printf '%s\n' "$argument"; done >>"$name.args"
printf '==\n' >>"$name.args"
from=$(cd "$(dirname "$0")" && pwd)
printf '%s\n' "${from##*/}" >>"$name.where"
exit "${STANDIN_STATUS:-0}"
STANDIN
      chmod +x "$standins/$name"
    done
    export PATH="$standins:$PATH"
    run_launcher() { "$launcher"; }
    nl=$'\n'
    # UTF-8 bytes spelled out: $'\u....' would depend on the caller's locale.
    box_top=$'\xe2\x95\x94'; box_bottom=$'\xe2\x95\x9a'; box_end_top=$'\xe2\x95\x97'; box_end_bottom=$'\xe2\x95\x9d'
    box_rule=$'\xe2\x95\x90'; box_side=$'\xe2\x95\x91'
    ;;
  windows)
    standins=$(realpath "$3")
    winpath() { printf 'Z:%s' "${1//\//\\}"; }
    export WINEPATH
    WINEPATH=$(winpath "$standins")
    run_launcher() { wine "$launcher"; }
    nl=$'\r\n'
    box_top=$'\xc9'; box_bottom=$'\xc8'; box_end_top=$'\xbb'; box_end_bottom=$'\xbc'
    box_rule=$'\xcd'; box_side=$'\xba'
    ;;
  *)
    echo "unknown mode $mode" >&2
    exit 2
    ;;
esac

rule=
for _ in $(seq 29); do rule+=$box_rule; done
screen="$box_top$rule$box_end_top$nl$box_side""Welcome to the corvath v1.11a$box_side$nl"
screen+="$box_bottom$rule$box_end_bottom$nl$nl"
screen+="Please select the menu item of your choice.$nl$nl"
screen+="1. Brimfell (Regular)$nl"
screen+="2. Brimfell (Dedicated w/ Dizodiruvuvov)$nl"
screen+="3. Brimfell (Dedicated w/o Dizodiruvuvov)$nl"
screen+="4. Exit$nl$nl"
screen+="Your Choice: "
incorrect="Incorrect Menu Choice. Try again.$nl"

# run_case NAME INPUT STANDIN_STATUS EXPECTED_STATUS EXPECTED_SUNDRAL_ARGS EXPECTED_RESPAWNER_ARGS [EXPECTED_SCREEN]
# Expected arguments are given with "|" between the lines; "-" means the program must not run.
run_case() {
  case_name=$1
  local input=$2 standin_status=$3 want_status=$4 want_sundral=$5 want_respawner=$6
  local work=$scratch/$case_name
  mkdir -p "$work"
  # A name that "*Sundral.exe" would match if the interpreter expanded it.
  : >"$work/OldSundral.exe"
  local status
  (cd "$work" && printf '%s' "$input" | STANDIN_STATUS=$standin_status run_launcher >"$work/screen")
  status=$?
  [ "$status" -eq "$want_status" ] || fail "exit status $status, expected $want_status"
  check_args "$work/Sundral.exe.args" "$want_sundral"
  check_args "$work/Dizodiruvuvov.exe.args" "$want_respawner"
  if [ $# -ge 7 ]; then
    local want_screen=$7
    cmp -s "$work/screen" <(printf '%s' "$want_screen") ||
      fail "screen differs: $(od -c "$work/screen" | head -n 20)"
  fi
}

check_args() {
  local file=$1 want=$2
  if [ "$want" = - ]; then
    [ ! -e "$file" ] || fail "${file##*/} ran: $(tr '\n' ' ' <"$file")"
    return
  fi
  local expected
  expected=$(printf '%s\n==' "${want//|/$'\n'}")
  [ -e "$file" ] || { fail "${file##*/} did not run"; return; }
  [ "$(cat "$file")" = "$expected" ] || fail "${file##*/} got: $(tr '\n' ' ' <"$file")"
}

run_case regular           $'1\n' 3 3 '-mod|Brimfell' - "$screen"
run_case with-respawner    $'2\n' 5 5 - '*Sundral.exe|-mod|Brimfell|-dedicated' "$screen"
run_case dedicated         $'3\n' 0 0 '-mod|Brimfell|-dedicated' - "$screen"
run_case exit              $'4\n' 9 0 - - "$screen"
run_case incorrect-then-3  $'7\n3\n' 4 4 '-mod|Brimfell|-dedicated' - "$screen$incorrect$screen"
run_case same-line         '5 3' 6 6 '-mod|Brimfell|-dedicated' - "$screen$incorrect$screen"
run_case letters-then-1    $'abc 2\n\n  +1xyz\n' 7 7 '-mod|Brimfell' - "$screen$incorrect$screen"
run_case too-large         $'4294967297\n4\n' 0 0 - - "$screen$incorrect$screen"
run_case end-of-input      '' 0 1 - - "$screen$nl"
run_case status-255        $'1\n' 255 255 '-mod|Brimfell' -

# The started program shares the launcher's input: from a pipe or a file, it
# reads the lines after the choice's line, as from a terminal.
# run_input_case NAME pipe|file INPUT EXPECTED_GAME_INPUT
run_input_case() {
  case_name=$1
  local from=$2 input=$3 want=$4 work=$scratch/$1
  mkdir -p "$work"
  printf '%s' "$input" >"$work/input"
  if [ "$from" = pipe ]; then
    (cd "$work" && cat input | STANDIN_STATUS=0 run_launcher >/dev/null)
  else
    (cd "$work" && STANDIN_STATUS=0 run_launcher <input >/dev/null)
  fi
  [ -e "$work/Sundral.exe.stdin" ] || { fail "Sundral.exe did not run"; return; }
  cmp -s "$work/Sundral.exe.stdin" <(printf '%s' "$want") ||
    fail "Sundral.exe read: $(od -c "$work/Sundral.exe.stdin" | head -n 5)"
}

run_input_case pipe-next-lines      pipe $'3\nstatus\nquit\n' $'status\nquit\n'
run_input_case file-next-lines      file $'3\nstatus\nquit\n' $'status\nquit\n'
run_input_case pipe-after-incorrect pipe $'abc\n5 1 rest\nstatus\n' $'status\n'
run_input_case file-after-incorrect file $'abc\n5 1 rest\nstatus\n' $'status\n'
run_input_case file-choice-at-end   file '1' ''

# The game folder is where a player runs the launcher: the programs are looked
# for in the current folder first, then along the search path, on POSIX as the
# Windows interpreter does.
# run_from_game_folder NAME ALSO_ON_PATH: choices 1 and 2 with the stand-ins in
# the current folder, and on the search path too or not.
run_from_game_folder() {
  case_name=$1
  local also_on_path=$2 work=$scratch/$1
  mkdir -p "$work"
  cp "$standins/Sundral.exe" "$standins/Dizodiruvuvov.exe" "$work/"
  (
    cd "$work" || exit 99
    if [ "$also_on_path" = no ]; then
      if [ "$mode" = posix ]; then PATH=/usr/bin:/bin; else unset WINEPATH; fi
    fi
    printf '1\n' | STANDIN_STATUS=0 run_launcher >/dev/null || exit 1
    printf '2\n' | STANDIN_STATUS=0 run_launcher >/dev/null || exit 2
  ) || fail "a launcher run ended with status $?"
  check_args "$work/Sundral.exe.args" '-mod|Brimfell'
  check_args "$work/Dizodiruvuvov.exe.args" '*Sundral.exe|-mod|Brimfell|-dedicated'
  check_where "$work/Sundral.exe.where" "$case_name"
  check_where "$work/Dizodiruvuvov.exe.where" "$case_name"
}

check_where() {
  local file=$1 want=$2
  [ -e "$file" ] || { fail "${file##*/} was not written"; return; }
  local program=${file##*/}
  [ "$(cat "$file")" = "$want" ] || fail "${program%.where} ran from $(tr '\n' ' ' <"$file")instead of $want"
}

run_from_game_folder game-folder-only no
run_from_game_folder game-folder-and-path yes

# The game missing from the search path: the interpreter reports it and its status is the launcher's.
case_name=game-missing
(
  work=$scratch/$case_name
  mkdir -p "$work" && cd "$work" || exit 99
  if [ "$mode" = posix ]; then
    PATH=/usr/bin:/bin run_launcher <<<1 >/dev/null 2>&1
  else
    unset WINEPATH
    run_launcher <<<1 >/dev/null 2>&1
  fi
  echo $? >"$work/status"
)
missing_status=$(cat "$scratch/$case_name/status")
if [ "$mode" = posix ]; then
  [ "$missing_status" -eq 127 ] || fail "exit status $missing_status, expected 127"
else
  [ "$missing_status" -ne 0 ] || fail "exit status 0 although the game is missing"
fi

if [ "$mode" = windows ]; then
  # wine gives every program it starts its own COMSPEC; a cmd.exe started by
  # wine passes on what it is told to set.
  with_settings() { local settings=$1; shift; wine cmd /c "$settings$(winpath "$launcher")"; }

  # COMSPEC names the interpreter, which gets "/c" and the command line.
  cp "$standins/Sundral.exe" "$scratch/interpreter.exe"
  case_name=comspec
  work=$scratch/$case_name
  mkdir -p "$work"
  (cd "$work" && printf '1\n' |
    STANDIN_STATUS=12 with_settings "set COMSPEC=$(winpath "$scratch/interpreter.exe")&& " >/dev/null)
  status=$?
  [ "$status" -eq 12 ] || fail "exit status $status, expected 12"
  check_args "$work/interpreter.exe.args" '/c|Sundral.exe|-mod|Brimfell'
  check_args "$work/Sundral.exe.args" -

  # COMSPEC naming no program: cmd.exe from the search path.
  case_name=comspec-missing
  work=$scratch/$case_name
  mkdir -p "$work"
  (cd "$work" && printf '3\n' |
    STANDIN_STATUS=8 with_settings 'set COMSPEC=Z:\nonexistent\cmd.exe&& ' >/dev/null)
  status=$?
  [ "$status" -eq 8 ] || fail "exit status $status, expected 8"
  check_args "$work/Sundral.exe.args" '-mod|Brimfell|-dedicated'

  # Neither: no interpreter can be started, the launcher ends with -1.
  case_name=no-interpreter
  work=$scratch/$case_name
  mkdir -p "$work"
  (cd "$work" && printf '1\n' |
    with_settings 'set COMSPEC=Z:\nonexistent\cmd.exe&& set PATH=Z:\nonexistent&& ' >"$work/screen")
  status=$?
  [ "$status" -eq 255 ] || fail "exit status $status, expected 255 (-1)"
  cmp -s "$work/screen" <(printf '%s' "$screen") || fail "wrote more than the menu"
fi

if [ "$failures" -ne 0 ]; then
  echo "$failures check(s) failed" >&2
  exit 1
fi
echo "all end-to-end checks passed ($mode)"
