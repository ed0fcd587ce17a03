#!/usr/bin/env bash
# The same source gives the same package bytes, whoever makes it and when: made twice from one
# build, the second time with another umask, time zone, locale and scratch place; every file in it
# carries the time of the changelog's last entry, not the time it was built; and, in a build
# configured as the package is, a second build of the programs from scratch in another directory
# gives the same package again (no build path or build time gets into the programs or the data).
#   reproducible_test.sh BUILD_DIR SOURCE_DIR HARDENED
# HARDENED is 1 when the build is configured as the package is (LEXIDECK_HARDENED_AS_PACKAGED);
# only then is the second build made.
set -euo pipefail
build=$(cd "$1" && pwd)
source_dir=$(cd "$2" && pwd)
hardened=$3
changelog=$source_dir/packaging/debian/changelog
here=$(cd "$(dirname "$0")" && pwd)
for tool in cpack dpkg-deb dpkg-shlibdeps; do
  command -v "$tool" >/dev/null || { echo "reproducible_test: $tool is missing"; exit 77; }
done
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() {
  echo "reproducible_test: $*" >&2
  exit 1
}
# shellcheck source=make_package.sh
source "$here/make_package.sh"
unset SOURCE_DATE_EPOCH
(umask 022; export TZ=UTC LC_ALL=C.UTF-8; make_package "$build" "$work/first"; mv "$deb" "$work/first.deb")
sleep 1
(umask 077; export TZ=Pacific/Kiritimati LC_ALL=C; make_package "$build" "$work/second/place"
 mv "$deb" "$work/second.deb")
if ! cmp "$work/first.deb" "$work/second.deb"; then
  mkdir "$work/a" "$work/b"
  (cd "$work/a" && ar tv "$work/first.deb" && dpkg-deb -c "$work/first.deb") >"$work/a.list"
  (cd "$work/b" && ar tv "$work/second.deb" && dpkg-deb -c "$work/second.deb") >"$work/b.list"
  diff "$work/a.list" "$work/b.list" >&2 || true
  fail "two packages of the same build differ"
fi

# The archive's members in the order dpkg wants, and the data's time stamps the changelog's.
[ "$(ar t "$work/first.deb" | tr '\n' ' ')" = "debian-binary control.tar.gz data.tar.gz " ] ||
  fail "archive members: $(ar t "$work/first.deb")"
date_line=$(sed -n 's/^ -- .*>  //p' "$changelog" | head -n 1)
expected=$(TZ=UTC date -d "$date_line" '+%Y-%m-%d %H:%M')
stamps=$(dpkg-deb --fsys-tarfile "$work/first.deb" | TZ=UTC tar -tv --full-time | awk '{print $4, substr($5, 1, 5)}' | sort -u)
[ "$stamps" = "$expected" ] || fail "time stamps in the package: $stamps (the changelog's: $expected)"
# Its members sorted by name, so no directory listing's order shows through.
dpkg-deb -c "$work/first.deb" | awk '{print $NF}' >"$work/names"
LC_ALL=C sort -c "$work/names" || fail "the package's files are not in order of their names"

# A second build from scratch, elsewhere, with the first one's choices, of what the package holds.
if [ "$hardened" = 1 ]; then
  cache_value() { sed -n "s/^$1:[A-Z]*=//p" "$build/CMakeCache.txt"; }
  options=()
  for name in CMAKE_BUILD_TYPE CMAKE_C_COMPILER CMAKE_CXX_COMPILER LEXIDECK_DEMO LEXIDECK_HARDEN \
    LEXIDECK_STATIC_RUNTIME; do
    value=$(cache_value "$name")
    [ -z "$value" ] || options+=("-D$name=$value")
  done
  rebuild=$work/elsewhere/build
  (cmake -S "$source_dir" -B "$rebuild" -G Ninja "${options[@]}" -DLEXIDECK_TESTS=OFF \
     -DLEXIDECK_BENCH=OFF &&
   cmake --build "$rebuild" -j 3) >"$work/rebuild.log" 2>&1 ||
    fail "the second build failed: $(tail -n 20 "$work/rebuild.log")"
  (make_package "$rebuild" "$work/third"; mv "$deb" "$work/third.deb")
  if ! cmp "$work/first.deb" "$work/third.deb"; then
    mkdir -p "$work/x1" "$work/x3"
    dpkg -x "$work/first.deb" "$work/x1"
    dpkg -x "$work/third.deb" "$work/x3"
    diff -r "$work/x1" "$work/x3" >&2 || true
    fail "a second build from the same source in $rebuild gives another package"
  fi
fi
echo "reproducible_test: passed"
