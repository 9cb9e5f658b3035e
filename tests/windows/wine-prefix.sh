# Sourced by the Windows test scripts.
# No .NET or HTML engine to install, and no menu entries made on the machine running the tests.
export WINEDEBUG=-all WINEDLLOVERRIDES=mscoree,mshtml,winemenubuilder.exe=

# new_prefix DIR [BASE]: makes DIR a started Wine prefix and exports it as WINEPREFIX. BASE, made
# once, is copied: a copy takes a second where setting up a prefix takes many.
new_prefix() {
    local dir=$1 base=${2:-}
    if [ -n "$base" ]; then
        if [ ! -f "$base/system.reg" ]; then
            rm -rf "$base" "$base.new"
            WINEPREFIX=$base.new wineboot -i </dev/null >/dev/null 2>&1
            WINEPREFIX=$base.new wineserver -w
            mv "$base.new" "$base"
        fi
        rm -rf "$dir"
        cp -a "$base" "$dir"
    fi
    export WINEPREFIX=$dir
    # Started first with their output elsewhere, so that Wine's helpers do not hold ours open.
    wineboot </dev/null >/dev/null 2>&1
    wineserver -p </dev/null >/dev/null 2>&1 || true
}

# wine_desktop BASE: a work folder ($work), an Xvfb display with a window manager, and a Wine
# prefix copied from BASE in that folder, all taken away on exit. Needs support/desktop.sh.
wine_desktop() {
    work=$(mktemp -d)
    xvfb=
    wm=
    # Set before the display starts, so that a window manager that cannot start leaves nothing
    # behind.
    trap 'wineserver -k 2>/dev/null || true; kill $wm $xvfb 2>/dev/null || true; rm -rf "$work"' EXIT
    start_display
    start_wm
    new_prefix "$work/prefix" "$1"
}
