# Sourced by the package tests: make_package BUILD_DIR OUT_DIR makes the Debian package of the
# build with cpack, as a packager would (cd into a scratch place, cpack -G DEB), and sets $deb to
# it; a failure ends the test with cpack's output.
make_package() {
  local build=$1 out=$2
  mkdir -p "$out"
  (cd "$out" && cpack --config "$build/CPackConfig.cmake" -G DEB -B "$out") >"$out/cpack.log" 2>&1 || {
    echo "cpack failed: $(cat "$out/cpack.log")" >&2
    exit 1
  }
  local found=("$out"/lexideck_*.deb)
  if [ ${#found[@]} -ne 1 ] || [ ! -f "${found[0]}" ]; then
    echo "no single package in $out: $(ls "$out")" >&2
    exit 1
  fi
  deb=${found[0]}
}
