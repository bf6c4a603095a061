#!/usr/bin/env bash
# Installs the build into a temporary prefix, plays the installed program from another folder,
# and validates what the desktop reads: the desktop entry, the metainfo, icons and man page.
# Usage: install_test.sh BUILD_DIR
set -euo pipefail
build=$(cd "$1" && pwd)
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
prefix="$tmp/prefix"

cmake --install "$build" --prefix "$prefix" >"$tmp/install.txt"

fail() { echo "install test: $*" >&2; exit 1; }

mkdir "$tmp/elsewhere"
cd "$tmp/elsewhere"
version=$("$prefix/bin/thistledown" -v | sed -n 's/^thistledown \([0-9][0-9.]*\)$/\1/p')
[ -n "$version" ] || fail "-v printed no version"
if ! SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy "$prefix/bin/thistledown" --headless --scene=Level1 --frames 30 \
    --data-dir "$tmp/data" --report "$tmp/r.json" >"$tmp/run.txt" 2>&1; then
  cat "$tmp/run.txt" >&2
  fail "the installed program did not run from another folder"
fi
grep -q '"scene": "Level1"' "$tmp/r.json" || fail "the installed program did not reach Level1"
[ -f "$tmp/data/game.dat" ] || fail "no save file in the data folder"
[ -z "$(ls -A "$tmp/elsewhere")" ] || fail "the run wrote into the folder it was started from"

share="$prefix/share"
id=io.github.thistledown.Thistledown
desktop-file-validate "$share/applications/$id.desktop" || fail "desktop entry refused"
appstreamcli validate --no-net "$share/metainfo/$id.metainfo.xml" || fail "metainfo refused"
grep -qx "Icon=$id" "$share/applications/$id.desktop" || fail "the desktop entry's icon is not $id"
grep -q "<launchable type=\"desktop-id\">$id.desktop</launchable>" "$share/metainfo/$id.metainfo.xml" \
  || fail "the metainfo does not launch $id.desktop"
grep -q '<screenshot type="default">' "$share/metainfo/$id.metainfo.xml" || fail "the metainfo has no screenshots"
for size in 16 32 48 64 128 256; do
  [ -s "$share/icons/hicolor/${size}x${size}/apps/$id.png" ] || fail "no ${size}x${size} icon"
done
man="$share/man/man6/thistledown.6"
grep -q '^\.SH OPTIONS' "$man" && grep -q '\\-\\-data\\-dir' "$man" || fail "the man page lacks the options"
# Help lines with a ";" and lines that go on below their option arrive whole; FILES names them all.
grep -q 'without playing them; exit 3 on findings' "$man" || fail "the man page cuts the --check line"
grep -q '^the run ends soon after the level is completed' "$man" || fail "the man page drops the rest of --autoplay"
sed -n '/^\.SH FILES/,/^\.SH/p' "$man" | grep -q 'settings\.json' || fail "the man page's FILES does not name settings.json"
# One version everywhere: the program's, the newest release in the metainfo, the man page's.
newest=$(grep -o '<release version="[^"]*"' "$share/metainfo/$id.metainfo.xml" | head -1 | cut -d'"' -f2)
[ "$newest" = "$version" ] || fail "the metainfo's newest release is '$newest', the program says '$version'"
grep -q "^\.TH THISTLEDOWN 6 .*\"Thistledown $version\"" "$man" || fail "the man page is not for version $version"
echo "install test: passed"
