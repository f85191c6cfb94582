#!/bin/sh
# Installs the build into a temporary prefix (with a blank in its path, as a
# user's folder may have), checks the program folder, the links, the desktop
# entry and the icons, and starts the workbench the way the desktop's menu
# does (its command, in the entry's working folder), offscreen: it must come up and draw its splash. Qt's own painting log
# tells when it has; the test then ends the program.
# Usage: install_test.sh <cmake> <build folder>
set -eu
cmake=$1
build=$2

work=$(mktemp -d)
pid=
# Every install rewrites the build's list of installed files, which is the
# user's way to uninstall what they installed from this build: it is kept
# aside and put back.
manifest="$build/install_manifest.txt"
if [ -f "$manifest" ]; then
    cp -p "$manifest" "$work/install_manifest.txt"
fi
cleanup() {
    if [ -n "$pid" ]; then
        kill "$pid" 2>/dev/null || true
        wait "$pid" 2>/dev/null || true
    fi
    if [ -f "$work/install_manifest.txt" ]; then
        mv -f "$work/install_manifest.txt" "$manifest"
    else
        rm -f "$manifest"
    fi
    rm -rf "$work"
}
trap cleanup EXIT
fail() {
    echo "install test: $*" >&2
    exit 1
}

prefix="$work/my programs"
"$cmake" --install "$build" --prefix "$prefix" >"$work/install.log" || {
    cat "$work/install.log" >&2
    fail "cmake --install failed"
}

folder="$prefix/lib/kestrava"
for program in kestrava corvath formats-driver; do
    [ -x "$folder/$program" ] || fail "no program $folder/$program"
    [ -L "$prefix/bin/$program" ] || fail "no link $prefix/bin/$program"
    [ "$(readlink -f "$prefix/bin/$program")" = "$(readlink -f "$folder/$program")" ] ||
        fail "$prefix/bin/$program does not lead to $folder/$program"
    # Stripped: the build's debugging symbols stay in the build.
    if readelf -S "$folder/$program" | grep -Eq '\.(symtab|debug_info)'; then
        fail "$folder/$program is not stripped"
    fi
done
cmp -s "$build/bin/grey.pal" "$folder/grey.pal" || fail "no grey.pal beside the workbench"
cmp -s "$build/bin/pals/grey.pal" "$folder/pals/grey.pal" || fail "no pals/grey.pal beside the workbench"
[ -w "$folder/pals" ] || fail "pals/ is not writable"
for size in 16 24 32 48 64 128 256; do
    icon="$prefix/share/icons/hicolor/${size}x$size/apps/kestrava.png"
    [ -s "$icon" ] || fail "no icon $icon"
done

entry="$prefix/share/applications/kestrava.desktop"
[ -f "$entry" ] || fail "no desktop entry $entry"
if command -v desktop-file-validate >/dev/null 2>&1; then
    desktop-file-validate "$entry" || fail "the desktop entry does not validate"
fi
grep -qx 'Icon=kestrava' "$entry" || fail "the desktop entry names no icon kestrava"
grep -qx "TryExec=$folder/kestrava" "$entry" || fail "the desktop entry's TryExec is not the installed program"
# The command as the menu reads it: the value's quoting is that of a shell's
# double quotes (the path holds no backslash that needs the string escape).
exec_line=$(sed -n 's/^Exec=//p' "$entry")
eval "set -- $exec_line"
[ "$#" -eq 1 ] && [ "$1" = "$folder/kestrava" ] || fail "the desktop entry's Exec does not start $folder/kestrava: $exec_line"
# The menu starts it in the program folder, where the tool windows' lists open
# with pals/ one step away.
start_in=$(sed -n 's/^Path=//p' "$entry")
[ "$start_in" = "$folder" ] || fail "the desktop entry's Path is not the program folder $folder: $start_in"
[ -d "$start_in/pals" ] || fail "no pals/ in the desktop entry's Path $start_in"

# Started as the menu starts it, in the entry's Path, with the home folder and
# the settings in the temporary folder.
mkdir -p "$work/home" "$work/config" "$work/runtime"
chmod 700 "$work/runtime"
(
    cd "$start_in"
    HOME="$work/home" XDG_CONFIG_HOME="$work/config" XDG_RUNTIME_DIR="$work/runtime" \
        QT_QPA_PLATFORM=offscreen QT_LOGGING_RULES="qt.widgets.painting=true" \
        exec "$1" >"$work/out.log" 2>"$work/err.log"
) &
pid=$!
waited=0
until grep -q 'qt.widgets.painting.*name="frmSplash"' "$work/err.log" 2>/dev/null; do
    if ! kill -0 "$pid" 2>/dev/null; then
        cat "$work/err.log" >&2
        fail "the installed workbench ended before it drew its splash"
    fi
    [ "$waited" -lt 600 ] || fail "the installed workbench drew no splash within a minute"
    sleep 0.1
    waited=$((waited + 1))
done
# It waits on the splash for the user now, and goes on running.
sleep 0.5
kill -0 "$pid" 2>/dev/null || fail "the installed workbench did not keep running"
echo "install test: the workbench installed into '$prefix' started and drew its splash"
