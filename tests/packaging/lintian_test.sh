#!/usr/bin/env bash
# The Debian package passes lintian: no error and no warning, and no other tag than the ones
# packaging/README.md explains (the overridden ones are in the package's lintian overrides).
#   lintian_test.sh BUILD_DIR COMPILER_ID HARDENED
# COMPILER_ID is CMake's (GNU, Clang); HARDENED is 1 when the build has all the package's
# hardening (LEXIDECK_HARDENED_AS_PACKAGED), else 0: a sanitizer or Debug build, which no one
# packages, and whose checked functions are off. The test is skipped there.
set -euo pipefail
build=$(cd "$1" && pwd)
compiler=$2
hardened=$3
here=$(cd "$(dirname "$0")" && pwd)
if [ "$hardened" != 1 ]; then
  echo "lintian_test: this build is not hardened as the package is (a sanitizer or Debug build): not checked"
  exit 77
fi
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
#   hardening-no-fortify-functions, built by clang only: glibc's headers check the printf family
#   only under GCC (they need its __va_arg_pack), so clang's programs call plain snprintf; the
#   package is built by GCC, which checks it.
if [ "$compiler" = Clang ]; then
  explained="$explained|^I: lexideck: hardening-no-fortify-functions \[usr/bin/lexideck(-dict)?\]\$"
fi
lintian --display-info --pedantic --fail-on none "$deb" 2>&1 | grep -v 'running with root privileges' \
  >"$work/report" || true
cat "$work/report"
if grep -Ev "$explained" "$work/report" | grep -q .; then
  echo "lintian_test: lintian reports what packaging/README.md does not explain:" >&2
  grep -Ev "$explained" "$work/report" >&2
  exit 1
fi
echo "lintian_test: passed"
