#!/usr/bin/env bash
# Builds the Debian package (scripts/package.sh), checks what it holds and declares, runs lintian
# on it, then as root installs it with apt-get, plays the installed game from another folder and
# removes it again, leaving the machine's packages as they were.
# Usage: package_test.sh SOURCE_DIR PACKAGE_BUILD_DIR
set -euo pipefail
src=$(cd "$1" && pwd)
mkdir -p "$2"
build=$(cd "$2" && pwd)
tmp=$(mktemp -d)
installed_here=""
cleanup() {
  if [ -n "$installed_here" ]; then
    apt-get remove -y -qq -o DPkg::Lock::Timeout=300 thistledown >/dev/null 2>&1 || true
    restore_packages || true
  fi
  rm -rf "$tmp"
}
trap cleanup EXIT
fail() { echo "package test: $*" >&2; exit 1; }

if ! "$src/scripts/package.sh" "$build" >"$tmp/build.txt" 2>&1; then
  cat "$tmp/build.txt" >&2
  fail "scripts/package.sh failed"
fi
deb=$(tail -1 "$tmp/build.txt")
[ -f "$deb" ] || fail "no package: $deb"
version=$(dpkg-deb -f "$deb" Version)

# What it holds: the program where Debian puts games, the assets where the program finds them,
# the desktop's files, Debian's docs, and no copy of the fonts fonts-dejavu-core gives.
dpkg-deb -c "$deb" | awk '{print $6}' | sed 's|^\./|/|' >"$tmp/files.txt"
id=io.github.thistledown.Thistledown
for f in /usr/games/thistledown /usr/share/games/thistledown/assets/project.json \
    /usr/share/applications/$id.desktop /usr/share/metainfo/$id.metainfo.xml \
    /usr/share/man/man6/thistledown.6.gz /usr/share/doc/thistledown/copyright /usr/share/doc/thistledown/changelog.gz \
    /usr/share/icons/hicolor/{16x16,32x32,48x48,64x64,128x128,256x256}/apps/$id.png; do
  grep -qx "$f" "$tmp/files.txt" || fail "the package lacks $f"
done
! grep -q '\.ttf$' "$tmp/files.txt" || fail "the package carries its own fonts: $(grep '\.ttf$' "$tmp/files.txt" | head -1)"
depends=$(dpkg-deb -f "$deb" Depends)
for d in fonts-dejavu-core libsdl2-2.0-0 libsdl2-ttf-2.0-0 libbox2d; do
  [[ "$depends" == *"$d"* ]] || fail "the package does not depend on $d (Depends: $depends)"
done

if command -v lintian >/dev/null 2>&1; then
  # lintian says it would rather not run as root; that line is not a finding.
  if ! lintian --fail-on error "$deb" >"$tmp/lintian.txt" 2>&1; then
    cat "$tmp/lintian.txt" >&2
    fail "lintian reports errors"
  fi
  grep -v 'root privileges' "$tmp/lintian.txt" || true
else
  echo "package test: lintian is not installed (scripts/deps.sh installs it); its check is skipped"
fi

if [ "$(id -u)" -ne 0 ]; then
  echo "package test: not root, so installing, playing and removing the package are skipped"
  echo "package test: passed (package built and checked)"
  exit 0
fi
if dpkg-query -W -f='${Status}' thistledown 2>/dev/null | grep -q 'installed'; then
  echo "package test: thistledown is already installed here; it is left alone and the install part skipped"
  echo "package test: passed (package built and checked)"
  exit 0
fi

packages() { dpkg-query -W -f='${Package}:${Architecture} ${Version} ${Status}\n' | sort; }
# Whatever the install brought in beside the game goes again (it was not here before).
restore_packages() {
  packages >"$tmp/after.txt"
  local added
  added=$(comm -13 <(cut -d' ' -f1 "$tmp/before.txt") <(cut -d' ' -f1 "$tmp/after.txt" | sort) | tr '\n' ' ')
  if [ -n "${added// /}" ]; then
    # shellcheck disable=SC2086
    apt-get purge -y -qq -o DPkg::Lock::Timeout=300 $added >/dev/null
  fi
}
packages >"$tmp/before.txt"
installed_here=yes
cd "$(dirname "$deb")"
if ! DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends -o DPkg::Lock::Timeout=300 \
    ./"$(basename "$deb")" >"$tmp/install.txt" 2>&1; then
  cat "$tmp/install.txt" >&2
  fail "apt-get install ./$(basename "$deb") failed"
fi

mkdir "$tmp/elsewhere"
cd "$tmp/elsewhere"
[ "$(/usr/games/thistledown -v)" = "thistledown $version" ] || fail "the installed program is not version $version"
if ! HOME="$tmp/home" SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy /usr/games/thistledown --headless --scene Level1 \
    --frames 30 --data-dir "$tmp/data" --report "$tmp/r.json" --screenshot "$tmp/shot.png" >"$tmp/run.txt" 2>&1; then
  cat "$tmp/run.txt" >&2
  fail "the installed program did not run from another folder"
fi
grep -q '"scene": "Level1"' "$tmp/r.json" || fail "the installed program did not reach Level1"
# The HUD's text is drawn with the system's fonts: no font went missing.
! grep -q "font '" "$tmp/data/thistledown.log" || fail "fonts missing: $(grep "font '" "$tmp/data/thistledown.log" | head -1)"
[ -s "$tmp/shot.png" ] || fail "no screenshot from the installed program"
[ -z "$(ls -A "$tmp/elsewhere")" ] || fail "the run wrote into the folder it was started from"
cd "$tmp"

if ! apt-get remove -y -qq -o DPkg::Lock::Timeout=300 thistledown >"$tmp/remove.txt" 2>&1; then
  cat "$tmp/remove.txt" >&2
  fail "apt-get remove thistledown failed"
fi
installed_here=""
restore_packages
[ ! -e /usr/games/thistledown ] && [ ! -e /usr/share/games/thistledown ] || fail "the removed package left files behind"
packages >"$tmp/after.txt"
if ! diff "$tmp/before.txt" "$tmp/after.txt" >"$tmp/changed.txt"; then
  cat "$tmp/changed.txt" >&2
  fail "the machine's packages are not as they were before the test"
fi
echo "package test: passed (built, lintian, installed, played, removed)"
