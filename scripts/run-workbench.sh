#!/usr/bin/env bash
# Sets up, builds and starts the workbench.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
"$top/scripts/setup.sh"
"$top/scripts/build.sh"
exec "${KESTRAVA_BUILD:-$top/build}/bin/kestrava" "$@"
