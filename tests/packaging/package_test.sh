#!/usr/bin/env bash
# The Debian package: cpack -G DEB from the build, its control fields, dependencies and
# contents, and the programs unpacked from it (dpkg -x) into a scratch root, run there on the
# demo they bring; the unpacked tree's AppStream entry, desktop entry and icon as a software
# centre reads them.
#   package_test.sh BUILD_DIR HAS_ICONS DEMO HARDENED
# HAS_ICONS is 1 when the build makes the icons (the lexideck_icons target), else 0; DEMO is the
# demo's source (LEXIDECK_DEMO: freedict or sample); HARDENED is 1 when the build has all the
# package's hardening (LEXIDECK_HARDENED_AS_PACKAGED; a sanitizer or Debug build has no checked
# functions).
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
build=$(cd "$1" && pwd)
has_icons=$2
demo=$3
hardened=$4
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() {
  echo "package_test: $*" >&2
  exit 1
}
for tool in cpack dpkg-deb dpkg-shlibdeps; do
  command -v "$tool" >/dev/null || { echo "package_test: $tool is missing"; exit 77; }
done

# shellcheck source=make_package.sh
source "$here/make_package.sh"
make_package "$build" "$work/out"

# The runtime packages of what the programs link.
depends=$(dpkg-deb -f "$deb" Depends)
needed=$(objdump -p "$build/src/app/lexideck" "$build/src/tools/lexideck-dict" | sed -n 's/ *NEEDED *//p')
expect_dependency() {  # SONAME PACKAGE
  if grep -qF "$1" <<<"$needed"; then
    grep -qE "(^|, )$2( |,|$)" <<<"$depends" || fail "links $1 but does not depend on $2: $depends"
  fi
}
for pair in libSDL2-2.0.so.0:libsdl2-2.0-0 libncursesw.so.6:libncursesw6 libz.so.1:zlib1g \
  libpng16.so.16:libpng16-16; do
  expect_dependency "${pair%%:*}" "${pair#*:}"
done
# The system's C++ runtime, not one of the programs' own (a security update of it reaches them).
for package in libsdl2-2.0-0 libncursesw6 zlib1g libstdc++6; do
  grep -qE "(^|, )${package//+/\\+}( |,|$)" <<<"$depends" || fail "no dependency on $package: $depends"
done
grep -q 'libstdc++\.so\.6' <<<"$needed" || fail "the programs carry a C++ runtime of their own"
[ "$(dpkg-deb -f "$deb" Package)" = lexideck ] || fail "package name"
# A version with a revision, the changelog's; a maintainer one can write to.
version=$(dpkg-deb -f "$deb" Version)
[[ $version =~ ^[0-9.]+-[0-9]+$ ]] || fail "version without a revision: $version"
[ "$version" = "$(sed -n '1s/^lexideck (\([^)]*\)).*/\1/p' "$here/../../packaging/debian/changelog")" ] ||
  fail "version $version is not the changelog's"
[[ $(dpkg-deb -f "$deb" Maintainer) =~ ^[^\<]+\ \<[^@\ ]+@[^@\ ]+\.[a-z]+\>$ ]] ||
  fail "maintainer: $(dpkg-deb -f "$deb" Maintainer)"
# The long description fits an 80-column terminal.
dpkg-deb -f "$deb" Description | awk 'length($0) > 80 {bad = 1; print "too long: " $0} END {exit bad}' ||
  fail "description lines over 80 columns"

# Everything an installation holds, where a Debian system looks for it.
dpkg-deb -c "$deb" | awk '{print $NF}' | sed 's|^\./|/|' >"$work/contents"
expected=(
  /usr/bin/lexideck /usr/bin/lexideck-dict
  /usr/share/man/man1/lexideck.1.gz /usr/share/man/man1/lexideck-dict.1.gz
  /usr/share/applications/lexideck.desktop /usr/share/metainfo/org.lexideck.lexideck.metainfo.xml
  /usr/share/bash-completion/completions/lexideck /usr/share/bash-completion/completions/lexideck-dict
  /usr/share/lexideck/demo/ldeck.dat /usr/share/lexideck/demo/eng-nld.dic
  /usr/share/lexideck/demo/nld-eng.dic /usr/share/lexideck/demo/ldeck1.hlp
  /usr/share/lexideck/ldeck1.hlp
  /usr/share/doc/lexideck/README.md /usr/share/doc/lexideck/data-format.md
  /usr/share/doc/lexideck/copyright /usr/share/doc/lexideck/changelog.Debian.gz
  /usr/share/lintian/overrides/lexideck
)
if [ "$has_icons" = 1 ]; then
  for size in 16 32 48 64 128 256; do
    expected+=("/usr/share/icons/hicolor/${size}x${size}/apps/lexideck.png")
  done
  expected+=(/usr/share/icons/hicolor/scalable/apps/lexideck.svg)
fi
for path in "${expected[@]}"; do
  grep -qxF "$path" "$work/contents" || fail "the package lacks $path"
done
if grep -vE '^/usr/(bin|share)(/|$)|/$' "$work/contents"; then fail "files outside /usr/bin and /usr/share"; fi

# Unpacked: the data tool finds no problem in the demo it came with (warnings allowed).
root=$work/root
dpkg -x "$deb" "$root"
# The documentation as Debian has it: compressed without name or time (gzip -9n), a machine-
# readable copyright file naming the font's and the demo's authors and licences.
for file in usr/share/man/man1/lexideck.1.gz usr/share/man/man1/lexideck-dict.1.gz \
  usr/share/doc/lexideck/changelog.Debian.gz; do
  gzip -t "$root/$file" || fail "$file is not gzip"
  [ "$(od -An -tx1 -j3 -N5 "$root/$file" | tr -d ' ')" = 0000000000 ] ||
    fail "$file keeps a name or a time stamp (gzip -n)"
done
copyright=$root/usr/share/doc/lexideck/copyright
head -n 1 "$copyright" | grep -qxF 'Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/' ||
  fail "copyright: not the machine-readable format"
if [ "$demo" = freedict ]; then
  demo_texts=('FreeDict contributors' 'dict-freedict-eng-nld'
              'Files: usr/share/lexideck/demo/eng-nld.dic usr/share/lexideck/demo/nld-eng.dic')
else
  demo_texts=('Files: usr/share/lexideck/demo/\*' 'data/sample')
fi
for text in 'License: GPL-2+' 'License: GPL-2$' 'console-data' 'H. Peter Anvin' "${demo_texts[@]}"; do
  grep -q -- "$text" "$copyright" || fail "copyright does not say $text"
done
"$root/usr/bin/lexideck-dict" check "$root/usr/share/lexideck/demo" >"$work/check" 2>&1 ||
  fail "check of the installed demo: $(cat "$work/check")"
grep -q '/ldeck1.hlp: 22 lines$' "$work/check" || fail "no help file in the demo: $(cat "$work/check")"
grep -q '^checked 4 files' "$work/check" || fail "check: $(cat "$work/check")"

# The unpacked program finds the demo it came with, wherever it was unpacked.
"$root/usr/bin/lexideck" --help >"$work/help" || fail "lexideck --help failed"
grep -qF "lexideck -C $root/usr/share/lexideck/demo" "$work/help" ||
  fail "lexideck does not name its own demo: $(cat "$work/help")"
zcat "$root/usr/share/man/man1/lexideck.1.gz" >"$work/lexideck.1"
grep -q '^\.I /usr/share/lexideck/demo$' "$work/lexideck.1" || fail "the man page does not say where the demo is"
grep -q '^\.I /usr/share/doc/lexideck/data\\-format\.md$' "$work/lexideck.1" ||
  fail "the man page does not say where the data format is"
if zcat "$root"/usr/share/man/man1/*.gz | grep -qF "$work"; then
  fail "the man pages name the packaging's scratch place"
fi

# The programs hardened: bound at start (BIND_NOW), relocations read-only, the stack protected,
# the checked string functions (fortify). Captured first: grep -q ending early would be a broken pipe.
for program in lexideck lexideck-dict; do
  dynamic=$(readelf -d "$root/usr/bin/$program")
  headers=$(readelf -lW "$root/usr/bin/$program")
  symbols=$(readelf --dyn-syms -W "$root/usr/bin/$program")
  grep -qE 'FLAGS.*BIND_NOW' <<<"$dynamic" || fail "$program is not bound now"
  grep -q GNU_RELRO <<<"$headers" || fail "$program has no RELRO"
  grep -q ' __stack_chk_fail@' <<<"$symbols" || fail "$program has no stack protector"
  if [ "$hardened" = 1 ]; then
    grep -qE ' __[a-z]+_chk@' <<<"$symbols" || fail "$program calls no checked function (fortify)"
  fi
done

# The software centre's view of the unpacked tree: the AppStream entry, the desktop entry it
# names and the icon, each found and valid.
if command -v appstreamcli >/dev/null; then
  appstreamcli validate-tree --no-net "$root" >"$work/appstream" 2>&1 ||
    fail "appstreamcli validate-tree: $(cat "$work/appstream")"
else
  echo "package_test: appstreamcli is missing: the unpacked tree's AppStream entry is not checked"
fi
echo "package_test: passed"
