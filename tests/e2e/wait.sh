# Sourced by the end-to-end tests: waiting for a condition, never for a
# fixed time, so that a slow or loaded machine changes only how long a
# test takes.
#
#   wait_until SECONDS COMMAND...  runs COMMAND every 50 ms until it succeeds;
#                                  returns 1 once SECONDS have passed (by the
#                                  clock: COMMAND itself may take a while)
#   wait_for PID SECONDS           waits for PID to end and sets `status`;
#                                  after SECONDS it kills PID, sets
#                                  status=timeout and returns 1
#   catches_sigterm PID PROGRAM    true once PID runs PROGRAM with a SIGTERM handler

wait_until() {
    local deadline=$((SECONDS + $1))
    shift
    until "$@"; do
        [ "$SECONDS" -ge "$deadline" ] && return 1
        sleep 0.05
    done
}

wait_for() {
    local pid=$1 seconds=$2
    if ! wait_until "$seconds" eval '! kill -0 "$pid" 2>/dev/null'; then
        kill -9 "$pid" 2>/dev/null
        wait "$pid" 2>/dev/null
        status=timeout
        return 1
    fi
    wait "$pid"
    status=$?
}

# True once PID runs PROGRAM (not the shell or env that starts it, which
# may catch SIGTERM themselves) and catches SIGTERM: signal 15, bit 14 of
# the caught-signals mask in /proc.
catches_sigterm() {
    local pid=$1 program=$2 mask
    [ "$(readlink -f "/proc/$pid/exe" 2>/dev/null)" = "$(readlink -f "$program")" ] || return 1
    mask=$(sed -n 's/^SigCgt:\s*//p' "/proc/$pid/status" 2>/dev/null) || return 1
    [ -n "$mask" ] && (((0x$mask >> 14) & 1))
}
