#!/usr/bin/env bash
# Builds the .deb from a built tree, unpacks it into a scratch root (never into the
# machine) and checks what a user gets: padwell-cli runs and changes the installed
# sample workbooks, bin/padwell leads to a program with its side files beside it, the
# desktop entry and the AppStream metainfo validate, and the package depends on the
# runtime libraries, UNO's too where the Calc back-end is built, but only recommends
# LibreOffice.
# Usage: package_deb.sh BUILD_FOLDER WITH_CALC(0|1). Exit code 77 means skipped.
set -euo pipefail
build=$1
with_calc=$2

skip() { echo "SKIPPED: $*"; exit 77; }
fail() { echo "FAILED: $*" >&2; exit 1; }
for tool in cpack dpkg-deb dpkg-shlibdeps file desktop-file-validate appstreamcli; do
  command -v "$tool" >/dev/null ||
    skip "$tool is missing (scripts/deps.sh --test installs dpkg-dev, file, desktop-file-utils and appstream)"
done

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

cpack --config "$build/CPackConfig.cmake" -G DEB -B "$work/package" >"$work/cpack.log" 2>&1 ||
  { cat "$work/cpack.log"; fail "cpack did not make the package"; }
debs=("$work"/package/padwell_*.deb)
{ [ ${#debs[@]} -eq 1 ] && [ -f "${debs[0]}" ]; } || fail "expected one padwell_*.deb, found: ${debs[*]}"
deb=${debs[0]}
root=$work/root
dpkg-deb -x "$deb" "$root"

# --version where padwell-cli has it, else the usage text, which every build has.
cli=$root/usr/bin/padwell-cli
if out=$("$cli" --version 2>&1); then
  echo "padwell-cli --version: $out"
else
  out=$("$cli" --help) || fail "the unpacked padwell-cli does not run: $out"
  grep -q '^Usage: padwell-cli' <<<"$out" || fail "padwell-cli --help printed no usage: $out"
fi
"$cli" add-leading 1 --backend builtin --output "$work/changed" "$root/usr/lib/padwell/Samples" >/dev/null ||
  fail "the unpacked padwell-cli did not change the installed samples"
[ "$(find "$work/changed" -name '*.xlsx' | wc -l)" -eq 4 ] || fail "expected the four sample workbooks changed"

# The window program finds its side files in the folder its link resolves to.
program=$(readlink -f "$root/usr/bin/padwell")
[ -x "$program" ] || fail "bin/padwell leads to no program"
for side in HAND-M.CUR drag.ico Samples/AccountNumbers.xlsx; do
  [ -f "$(dirname "$program")/$side" ] || fail "$side is not beside the program"
done

for page in padwell padwell-cli; do
  [ -f "$root/usr/share/man/man1/$page.1" ] || fail "no man page $page.1"
done
[ -f "$root/usr/share/bash-completion/completions/padwell-cli" ] || fail "no bash completion"
for size in 16 32 48 256; do
  [ -f "$root/usr/share/icons/hicolor/${size}x${size}/apps/padwell.png" ] || fail "no ${size}px icon"
done
desktop-file-validate "$root"/usr/share/applications/*.desktop || fail "the desktop entry does not validate"
appstreamcli validate --no-net "$root"/usr/share/metainfo/*.metainfo.xml || fail "the metainfo does not validate"

depends=$(dpkg-deb -f "$deb" Depends)
required=(libqt6widgets6 libqt6core6 libzip4 libpugixml1v5 zlib1g)
[ "$with_calc" = 1 ] && required+=(libuno-sal3 libuno-cppu3 libuno-cppuhelpergcc3-3)
for package in "${required[@]}"; do
  grep -qE "(^|, )$package( |,|$)" <<<"$depends" || fail "Depends lacks $package: $depends"
done
grep -q libreoffice <<<"$depends" && fail "LibreOffice must be recommended, not depended on: $depends"
[ "$(dpkg-deb -f "$deb" Recommends)" = libreoffice-calc ] || fail "Recommends is not libreoffice-calc"
echo "OK: $(basename "$deb")"
