#!/usr/bin/env bash
# The same build gives the same package bytes, whoever makes it and when: made twice, the second
# time with another umask, time zone, locale and scratch place; and every file in it carries the
# time of the changelog's last entry, not the time it was built.
#   reproducible_test.sh BUILD_DIR CHANGELOG
set -euo pipefail
build=$(cd "$1" && pwd)
changelog=$2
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
echo "reproducible_test: passed"
