#!/usr/bin/env bash
# The Debian package: cpack -G DEB from the build, its dependencies and contents, and the
# programs unpacked from it (dpkg -x) into a scratch root, run there on the demo they bring.
#   package_test.sh BUILD_DIR HAS_ICONS
# HAS_ICONS is 1 when the build makes the icons (the lexideck_icons target), else 0.
set -euo pipefail
build=$(cd "$1" && pwd)
has_icons=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() {
  echo "package_test: $*" >&2
  exit 1
}
for tool in cpack dpkg-deb dpkg-shlibdeps; do
  command -v "$tool" >/dev/null || { echo "package_test: $tool is missing"; exit 77; }
done

(cd "$work" && cpack --config "$build/CPackConfig.cmake" -G DEB -B "$work/out") >"$work/log" 2>&1 ||
  fail "cpack failed: $(cat "$work/log")"
debs=("$work"/out/lexideck_*.deb)
[ ${#debs[@]} -eq 1 ] && [ -f "${debs[0]}" ] || fail "no single package in $work/out: $(ls "$work/out")"
deb=${debs[0]}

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
for package in libsdl2-2.0-0 libncursesw6 zlib1g; do
  grep -qE "(^|, )$package( |,|$)" <<<"$depends" || fail "no dependency on $package: $depends"
done
[ "$(dpkg-deb -f "$deb" Package)" = lexideck ] || fail "package name"

# Everything an installation holds, where a Debian system looks for it.
dpkg-deb -c "$deb" | awk '{print $NF}' | sed 's|^\./|/|' >"$work/contents"
expected=(
  /usr/bin/lexideck /usr/bin/lexideck-dict
  /usr/share/man/man1/lexideck.1 /usr/share/man/man1/lexideck-dict.1
  /usr/share/applications/lexideck.desktop
  /usr/share/bash-completion/completions/lexideck /usr/share/bash-completion/completions/lexideck-dict
  /usr/share/lexideck/demo/ldeck.dat /usr/share/lexideck/demo/eng-nld.dic
  /usr/share/lexideck/demo/nld-eng.dic /usr/share/lexideck/demo/ldeck1.hlp
  /usr/share/lexideck/ldeck1.hlp /usr/share/lexideck/data-format.md
  /usr/share/doc/lexideck/README.md
)
if [ "$has_icons" = 1 ]; then
  for size in 16 32 48 64 128 256; do
    expected+=("/usr/share/icons/hicolor/${size}x${size}/apps/lexideck.png")
  done
fi
for path in "${expected[@]}"; do
  grep -qxF "$path" "$work/contents" || fail "the package lacks $path"
done
if grep -vE '^/usr/(bin|share)(/|$)|/$' "$work/contents"; then fail "files outside /usr/bin and /usr/share"; fi

# Unpacked: the data tool finds no problem in the demo it came with (warnings allowed).
root=$work/root
dpkg -x "$deb" "$root"
"$root/usr/bin/lexideck-dict" check "$root/usr/share/lexideck/demo" >"$work/check" 2>&1 ||
  fail "check of the installed demo: $(cat "$work/check")"
grep -q '/ldeck1.hlp: 22 lines$' "$work/check" || fail "no help file in the demo: $(cat "$work/check")"
grep -q '^checked 4 files' "$work/check" || fail "check: $(cat "$work/check")"

# The unpacked program finds the demo it came with, wherever it was unpacked.
"$root/usr/bin/lexideck" --help >"$work/help" || fail "lexideck --help failed"
grep -qF "lexideck -C $root/usr/share/lexideck/demo" "$work/help" ||
  fail "lexideck does not name its own demo: $(cat "$work/help")"
grep -q '^\.I /usr/share/lexideck/demo$' "$root/usr/share/man/man1/lexideck.1" ||
  fail "the man page does not say where the demo is"
if grep -rlF "$work" "$root/usr/share/man"; then fail "the man pages name the packaging's scratch place"; fi
echo "package_test: passed"
