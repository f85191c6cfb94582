#!/usr/bin/env bash
# Starts the wine server for the launcher's tests, creating the prefix on first
# use, or stops it again:  wine_prefix.sh start|stop <prefix>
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
      wineserver --wait
      touch "$WINEPREFIX/.corvath-ready"
    fi
    # One server for all the runs that follow, ending by itself a minute after the last.
    wineserver --persistent=60 </dev/null
    ;;
  stop)
    wineserver --kill </dev/null || true
    ;;
esac
