#!/bin/sh
# Regenerate every generated asset of the game under Resources/ (or under the
# folder given as the first argument): fonts, sounds, images, the "Hurdle"
# sprite sheet and manifest.txt, then check the result. Same input, same bytes.
# Needs /usr/bin/python3 with PIL, sox and lame (Debian: python3-pil sox lame).
set -eu
here=$(cd "$(dirname "$0")" && pwd)
res=${1:-$here/../Resources}
mkdir -p "$res"
PY=/usr/bin/python3
export MIRELOCK_FONT_DIR="$res/fonts"
"$PY" "$here/gen_fonts.py" "$res"        # first: the art draws its captions with these fonts
"$PY" "$here/gen_sounds.py" "$res"
"$PY" "$here/gen_images.py" "$res"
"$PY" "$here/gen_runner.py" "$res"
"$PY" "$here/gen_sheet.py" "$res"
"$PY" "$here/gen_manifest.py" "$res"
"$PY" "$here/check_content.py" "$res"
