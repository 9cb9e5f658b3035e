# Sourced by the tests that drive windows on an X display: an Xvfb display and a window manager of
# their own, and waits for windows by title, shown ones only (a hidden one may linger unmapped).

# start_display: an Xvfb display of its own, exported as DISPLAY; its process id in $xvfb. Its
# size is $screen_size, 1024x768 unless set. The server picks a free number itself and says which
# once it is ready (-displayfd), so that no other server, nor one still shutting down, is ever
# taken for ours. It never resets: by default a server resets when its last client goes, and a
# program started just then (the window manager and the program ended, a new one starting) finds
# no display.
start_display() {
    local ready display
    ready=$(mktemp)
    for _ in 1 2 3; do
        : >"$ready"
        Xvfb -displayfd 3 -screen 0 "${screen_size:-1024x768}x24" -nolisten tcp -noreset \
            3>"$ready" </dev/null >/dev/null 2>&1 &
        xvfb=$!
        for _ in $(seq 300); do
            display=$(head -1 "$ready" 2>/dev/null || true)
            if [ -n "$display" ]; then
                export DISPLAY=:$display
                if xdotool getdisplaygeometry >/dev/null 2>&1; then
                    rm -f "$ready"
                    return 0
                fi
            fi
            kill -0 "$xvfb" 2>/dev/null || break
            sleep 0.1
        done
        kill "$xvfb" 2>/dev/null || true
    done
    rm -f "$ready"
    echo "no X display could be started" >&2
    return 1
}

# start_wm: openbox on that display, waited for until it manages windows (started again should
# it end first); its process id in $wm.
start_wm() {
    local log
    log=$(mktemp)
    for _ in 1 2 3; do
        openbox </dev/null >"$log" 2>&1 &
        wm=$!
        for _ in $(seq 300); do
            if wmctrl -m >/dev/null 2>&1; then
                rm -f "$log"
                return 0
            fi
            kill -0 "$wm" 2>/dev/null || break
            sleep 0.1
        done
        kill "$wm" 2>/dev/null || true
    done
    echo "the window manager did not start:" >&2
    cat "$log" >&2
    rm -f "$log"
    return 1
}

# window TITLE: waits for a shown window whose title is exactly TITLE; prints its id.
window() {
    local id
    for _ in $(seq 100); do
        id=$(xdotool search --onlyvisible --name "^$1\$" 2>/dev/null | head -1 || true)
        [ -n "$id" ] && { echo "$id"; return 0; }
        sleep 0.2
    done
    return 1
}

shown() { [ -n "$(xdotool search --onlyvisible --name "^$1\$" 2>/dev/null || true)" ]; }

# gone TITLE: waits for the window titled TITLE to go.
gone() {
    for _ in $(seq 100); do
        shown "$1" || return 0
        sleep 0.1
    done
    return 1
}

# program_desktop: for a script that drives the program ($app, its process id once started) on
# X11: a work folder ($work), a display and a window manager, all ended on exit.
program_desktop() {
    work=$(mktemp -d)
    app=
    wm=
    trap '{ [ -n "$app" ] && kill "$app"; kill "$wm" "$xvfb"; } 2>/dev/null || true; rm -rf "$work"' EXIT
    start_display
    start_wm
    export QT_QPA_PLATFORM=xcb
    # Read by sanitizer builds only: the window suites look for leaks; at the end of this process
    # the leak scan meets the X11 platform's D-Bus threads, and has been seen to crash on them.
    export ASAN_OPTIONS=${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0
}
