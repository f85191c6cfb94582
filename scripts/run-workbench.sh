#!/usr/bin/env bash
# Sets up, builds and starts the workbench in build/bin, as the desktop's menu
# starts the installed one in its program folder: the tool windows' lists
# open there, with pals/ one step away.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
"$top/scripts/setup.sh"
"$top/scripts/build.sh"
cd "${KESTRAVA_BUILD:-$top/build}/bin"
exec ./kestrava "$@"
