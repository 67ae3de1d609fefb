# Shared by the checks that drive the real program on an X server (sourced, not run).
# The sourcing script sets $pid to the program's process and defines fail <message>.

# The id of the visible window titled exactly <title>; fails when there is none.
window_named() {
    xdotool search --onlyvisible --name "^$1\$" 2>/dev/null | head -n 1 | grep .
}

# Presses <keys...> in <window>, one after the other, and expects the program to end cleanly
# within ten seconds.
close_with_keys() {
    local window=$1
    shift
    xdotool windowfocus --sync "$window"
    for key in "$@"; do
        xdotool key "$key"
        sleep 0.5
    done
    for _ in $(seq 1 50); do
        kill -0 "$pid" 2>/dev/null || break
        sleep 0.2
    done
    kill -0 "$pid" 2>/dev/null && fail "$* did not close the window"
    wait "$pid" || fail "the program did not end cleanly"
    pid=""
}

# Presses Ctrl+X in <window> and expects the program to end cleanly within ten seconds.
close_with_ctrl_x() {
    close_with_keys "$1" ctrl+x
}
