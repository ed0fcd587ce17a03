#!/usr/bin/env bash
# The desktop entry validates without a hint, its TryExec names the program its Exec line runs,
# and the program knows the options that line gives.
#   desktop_entry_test.sh DESKTOP_FILE LEXIDECK
set -euo pipefail
entry=$1
program=$2
fail() {
  echo "desktop_entry_test: $*" >&2
  exit 1
}
command -v desktop-file-validate >/dev/null || { echo "desktop-file-validate is missing"; exit 77; }
# Errors, warnings and hints (a category without the main one it belongs under) all fail.
report=$(desktop-file-validate "$entry" 2>&1) || fail "desktop-file-validate: $report"
if grep -q . <<<"$report"; then fail "desktop-file-validate: $report"; fi
for line in Type=Application Name=Lexideck Icon=lexideck Terminal=false TryExec=lexideck \
  "Categories=Office;Dictionary;"; do
  grep -qxF "$line" "$entry" || fail "no line $line"
done
exec_line=$(sed -n 's/^Exec=//p' "$entry")
[[ $exec_line == "lexideck --window --desktop" ]] || fail "Exec=$exec_line"
# The program takes the entry's options (--help after them, so nothing is opened).
read -ra words <<<"$exec_line"
try_exec=$(sed -n 's/^TryExec=//p' "$entry")
[ "$try_exec" = "${words[0]}" ] || fail "TryExec=$try_exec, but Exec runs ${words[0]}"
"$program" "${words[@]:1}" --help >/dev/null || fail "lexideck refuses '$exec_line'"
echo "desktop_entry_test: passed"
