# Sourced by the Windows test scripts.
export WINEDEBUG=-all WINEDLLOVERRIDES=mscoree,mshtml=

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
