#!/usr/bin/env bash
# Creates the wine prefix for the launcher's tests on first use, or ends what
# still runs in it:  wine_prefix.sh start|stop <prefix>
set -euo pipefail
action=$1
export WINEPREFIX=$2

case $action in
  start)
    # The stamp is written only once the prefix is complete, so that a first
    # start that was cut short is done again rather than half used.
    if [ ! -e "$WINEPREFIX/.corvath-ready" ]; then
      rm -rf "$WINEPREFIX"
      wine wineboot --init </dev/null
      # Wine's helper programs hold the test's output open until the server ends.
      wineserver --wait </dev/null
      touch "$WINEPREFIX/.corvath-ready"
    fi
    ;;
  stop)
    wineserver --kill </dev/null || true
    ;;
esac
