#!/usr/bin/env bash
# Sets up, builds and runs every test: the native build, a sanitizer build of
# the formats and the launcher, and the Windows build of the launcher under wine.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
jobs=$(nproc)
"$top/scripts/setup.sh"

echo "== native build"
"$top/scripts/build.sh"
(cd "$top/build" && ctest --output-on-failure -j "$jobs")

echo "== sanitizer build (formats and launcher)"
cmake -S "$top" -B "$top/build-asan" -DCMAKE_BUILD_TYPE=Debug \
  -DKESTRAVA_SANITIZE=ON -DKESTRAVA_WORKBENCH=OFF -DKESTRAVA_BENCHMARKS=OFF >/dev/null
cmake --build "$top/build-asan" -j "$jobs"
(cd "$top/build-asan" && ctest --output-on-failure -j "$jobs")

echo "== Windows build of the launcher, run under wine"
cmake -S "$top" -B "$top/build-mingw" -DCMAKE_TOOLCHAIN_FILE="$top/cmake/mingw-w64.cmake" \
  -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$top/build-mingw" -j "$jobs"
(cd "$top/build-mingw" && ctest --output-on-failure)
