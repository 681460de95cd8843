#!/bin/sh
# Runs a command inside a private virtual X server (1024x768, 24 bits) and returns its
# status. Xvfb picks a free display number itself and tells it through -displayfd, so
# runs started side by side never race for a number (as `xvfb-run -a` can: two servers
# try the same one and a test finds no display).
set -eu
[ $# -gt 0 ] || { echo "usage: with-xvfb.sh COMMAND [ARG...]" >&2; exit 2; }
tmp=$(mktemp -d)
pid=
cleanup() {
    [ -n "$pid" ] && kill "$pid" 2>/dev/null && wait "$pid" 2>/dev/null
    rm -rf "$tmp"
}
trap cleanup EXIT INT TERM
mkfifo "$tmp/display"
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp -noreset 3>"$tmp/display" 2>"$tmp/log" &
pid=$!
# The server writes its number once it accepts clients; if it fails first, the pipe
# closes empty.
read -r number <"$tmp/display" || true
if [ -z "${number:-}" ]; then
    echo "with-xvfb.sh: Xvfb did not start:" >&2
    cat "$tmp/log" >&2
    exit 1
fi
status=0
DISPLAY=":$number" "$@" || status=$?
exit "$status"
