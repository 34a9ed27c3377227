# Sourced by build.sh and test.sh: a Wine prefix of the project's own under the
# build folder, an Xvfb display, and a warm wineserver.
#   KQ_BUILD   the build folder (required)
#   KQ_BIN_DIR the folder with the built programs, mapped to drive D:
# Drive S: is a scratch folder whose root holds canary files; tests run with their
# current folder at S:\work. Drive F: is a 1 MiB tmpfs for tests of a full disk
# (where mounting is refused, F: is absent and those tests say so and skip). No
# drive reaches the root of the Linux file system.
KQ_WINE_DIR="$KQ_BUILD/wine"
export WINEPREFIX="$KQ_WINE_DIR/prefix"
export WINEARCH=win32
export WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"
unset http_proxy https_proxy HTTP_PROXY HTTPS_PROXY no_proxy NO_PROXY
KQ_SCRATCH="$KQ_WINE_DIR/scratch"
mkdir -p "$KQ_WINE_DIR" "$KQ_SCRATCH/work"

kq_canaries() {  # (re)creates the canaries at the root of the scratch drive
    for n in 1 2 3; do echo "canary $n: a delete reached the drive root" > "$KQ_SCRATCH/canary-$n.txt"; done
    mkdir -p "$KQ_SCRATCH/canary-folder" && echo canary > "$KQ_SCRATCH/canary-folder/keep.txt"
}
kq_canaries_intact() {
    for n in 1 2 3; do [ -f "$KQ_SCRATCH/canary-$n.txt" ] || return 1; done
    [ -f "$KQ_SCRATCH/canary-folder/keep.txt" ]
}

kq_mount_small_drive() {  # a 1 MiB tmpfs as drive F:, when this machine lets us mount
    KQ_SMALL="$KQ_WINE_DIR/small"
    mkdir -p "$KQ_SMALL"
    if ! mountpoint -q "$KQ_SMALL"; then
        if ! mount -t tmpfs -o size=1m,mode=0755 tmpfs "$KQ_SMALL" 2>/dev/null; then
            echo "no 1 MiB tmpfs could be mounted: the full-disk tests will skip" >&2
            return 1
        fi
    fi
    find "$KQ_SMALL" -mindepth 1 -delete
    ln -s "$KQ_SMALL" "$WINEPREFIX/dosdevices/f:"
}
kq_unmount_small_drive() {
    rm -f "$WINEPREFIX/dosdevices/f:"
    if [ -n "${KQ_SMALL:-}" ] && mountpoint -q "$KQ_SMALL"; then umount "$KQ_SMALL" 2>/dev/null || true; fi
}

kq_start_display() {
    if [ -n "${KQ_XVFB_PID:-}" ] && kill -0 "$KQ_XVFB_PID" 2>/dev/null; then return; fi
    local fdfile="$KQ_WINE_DIR/display"
    rm -f "$fdfile"
    Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$fdfile" >/dev/null 2>&1 &
    KQ_XVFB_PID=$!
    for _ in $(seq 100); do [ -s "$fdfile" ] && break; sleep 0.1; done
    export DISPLAY=":$(head -n1 "$fdfile")"
}

kq_wine_up() {
    kq_start_display
    if [ ! -f "$WINEPREFIX/system.reg" ]; then
        echo "creating the Wine prefix (once, about 20 s)"
        wineboot -i >/dev/null 2>&1 || true
        wineserver -w
        # No window-manager round trips on the bare X server; no crash dialogs.
        wine reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /d N /f >/dev/null 2>&1
        wine reg add 'HKCU\Software\Wine\WineDbg' /v ShowCrashDialog /t REG_DWORD /d 0 /f >/dev/null 2>&1
        wineserver -w
    fi
    local dev="$WINEPREFIX/dosdevices"
    rm -f "$dev/z:" "$dev/d:" "$dev/s:" "$dev/f:"
    ln -s "$KQ_BIN_DIR" "$dev/d:"
    ln -s "$KQ_SCRATCH" "$dev/s:"
    kq_mount_small_drive || true
    kq_canaries
    cat > "$KQ_WINE_DIR/env" <<ENV
export WINEPREFIX='$WINEPREFIX' WINEARCH=win32 WINEDEBUG=-all DISPLAY='$DISPLAY'
export WINEDLLOVERRIDES='$WINEDLLOVERRIDES'
KQ_BIN_DIR='$KQ_BIN_DIR'
KQ_SCRATCH='$KQ_SCRATCH'
ENV
    # A wineserver started by a test would inherit ctest's pipes: start it here.
    wineserver -p
    wine cmd /c exit >/dev/null 2>&1 || true
}

kq_wine_down() {
    wineserver -k 2>/dev/null || true
    kq_unmount_small_drive
    if [ -n "${KQ_XVFB_PID:-}" ]; then kill "$KQ_XVFB_PID" 2>/dev/null || true; wait "$KQ_XVFB_PID" 2>/dev/null || true; fi
    KQ_XVFB_PID=
}
