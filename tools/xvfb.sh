# Sourced by ./run and the end-to-end tests: a private virtual X server.
#
#   xvfb_start DEPTH   start Xvfb at that depth; exports DISPLAY, sets XVFB_PID
#   xvfb_stop          stop it

xvfb_start() {
    local depth=$1 fifo dir
    dir=$(mktemp -d)
    fifo=$dir/display
    mkfifo "$fifo"
    # -displayfd picks a free display and writes its number; -noreset keeps
    # the server up when the last client leaves.
    Xvfb -displayfd 3 -screen 0 800x600x"$depth" -noreset -nolisten tcp 3>"$fifo" >/dev/null 2>&1 &
    XVFB_PID=$!
    local number
    if ! read -r -t 10 number <"$fifo"; then
        rm -rf "$dir"
        echo "could not start Xvfb" >&2
        return 1
    fi
    rm -rf "$dir"
    export DISPLAY=:$number
}

xvfb_stop() {
    if [ -n "${XVFB_PID:-}" ]; then
        kill "$XVFB_PID" 2>/dev/null || true
        wait "$XVFB_PID" 2>/dev/null || true
        XVFB_PID=
    fi
}
