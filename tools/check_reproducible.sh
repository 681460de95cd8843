#!/bin/sh
# Regenerate the content into a temporary folder twice and compare every file
# byte for byte, and compare the result with what is committed in Resources/.
# Exit status 1 if anything differs.
set -eu
here=$(cd "$(dirname "$0")" && pwd)
res=$here/../Resources
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
list() {   # checksums of the generated files (not the level files, their stored routes, README, COPYING)
    (cd "$1" && find . -type f ! -name 'LevelData*' ! -name README ! -name COPYING ! -path './replays/*' -print0 | sort -z | xargs -0 sha256sum)
}
"$here/gen_content.sh" "$tmp/a" >/dev/null
"$here/gen_content.sh" "$tmp/b" >/dev/null
list "$tmp/a" > "$tmp/a.sum"
list "$tmp/b" > "$tmp/b.sum"
status=0
if ! diff "$tmp/a.sum" "$tmp/b.sum" >/dev/null; then
    echo "two runs differ:"; diff "$tmp/a.sum" "$tmp/b.sum" || true; status=1
fi
list "$res" > "$tmp/r.sum"
if ! diff "$tmp/a.sum" "$tmp/r.sum" >/dev/null; then
    echo "Resources/ differs from a fresh run (regenerate and commit):"; diff "$tmp/r.sum" "$tmp/a.sum" || true
    status=1
fi
[ $status -eq 0 ] && echo "reproducible: $(wc -l < "$tmp/a.sum") files identical across runs and with Resources/"
exit $status
