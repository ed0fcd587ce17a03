#!/usr/bin/env bash
# The Debian package passes lintian: no error and no warning, and no other tag than the ones
# packaging/README.md explains (the overridden ones are in the package's lintian overrides).
#   lintian_test.sh BUILD_DIR
set -euo pipefail
build=$(cd "$1" && pwd)
here=$(cd "$(dirname "$0")" && pwd)
command -v lintian >/dev/null || { echo "lintian_test: lintian is missing"; exit 77; }
for tool in cpack dpkg-deb dpkg-shlibdeps; do
  command -v "$tool" >/dev/null || { echo "lintian_test: $tool is missing"; exit 77; }
done
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# shellcheck source=make_package.sh
source "$here/make_package.sh"
make_package "$build" "$work/out"

# The tags packaging/README.md explains, and why they stay:
#   spelling-error-in-binary meanin meaning: the compiler copies a constant text of lexideck-dict's
#   reports in 16-byte pieces, and one piece ends "meanin" where the next begins "g".
explained='^I: lexideck: spelling-error-in-binary meanin meaning \[usr/bin/lexideck-dict\]$'
lintian --display-info --pedantic --fail-on none "$deb" 2>&1 | grep -v 'running with root privileges' \
  >"$work/report" || true
cat "$work/report"
if grep -Ev "$explained" "$work/report" | grep -q .; then
  echo "lintian_test: lintian reports what packaging/README.md does not explain:" >&2
  grep -Ev "$explained" "$work/report" >&2
  exit 1
fi
echo "lintian_test: passed"
