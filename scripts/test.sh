#!/usr/bin/env bash
# Sets the machine up and runs every test:
#   0. the target graph check (scripts/check-deps.py): every include lies
#      within its target's dependencies and the graph has no cycle;
#   1. the Release tree with the benchmarks (build-release), built and
#      checked, so that neither the optimised build nor bench/ can rot; the
#      Debian package made from it and checked (scripts/check-package.sh),
#      then installed with apt into a clean Debian 12 root and run there
#      (scripts/deb-install-test.sh, as root: about 2 to 4 minutes once its
#      caches are warm);
#   2. each libFuzzer target briefly from its seed corpus (clang, ASan+UBSan);
#   3. the tests of the threaded engines (audio, karaoke, downloads, the
#      platform layer's threaded parts) under
#      ThreadSanitizer;
#   4. every test (unit, integration, gui) under AddressSanitizer and
#      UndefinedBehaviorSanitizer — last, so its summary closes the output.
# The exit code is non-zero when any of them failed.
#
#   scripts/test.sh [--quick] [ctest args...]
#     --quick      only steps 0 and 4
#     ctest args   go to step 4, e.g. scripts/test.sh --quick -L unit
set -uo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
top=$(dirname "$here")
quick=0
if [ "${1:-}" = "--quick" ]; then
  quick=1
  shift
fi
fuzz_seconds=${VOKARI_FUZZ_SECONDS:-15}
failed=()
tsan_failed_logs=()

"$here/setup.sh" --build-dir "$top/build-asan" --sanitize || exit 1

echo "== Target graph"
python3 "$here/check-deps.py" --source "$top" --build "$top/build-asan" || failed+=("target graph check")

export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1:strict_string_checks=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}

if [ "$quick" -eq 0 ]; then
  echo "== Release tree with the benchmarks"
  if "$here/setup.sh" --build-dir "$top/build-release" --release -- -DVOKARI_BENCH=ON; then
    python3 "$here/check-deps.py" --source "$top" --build "$top/build-release" ||
      failed+=("target graph check of the Release tree")
    echo "== The Debian package"
    if "$here/check-package.sh" "$top/build-release"; then
      echo "== The Debian package installed into a clean Debian 12 root"
      as_root=()
      [ "$(id -u)" -eq 0 ] || as_root=(sudo)
      "${as_root[@]}" "$here/deb-install-test.sh" || failed+=("Debian package install test")
    else
      failed+=("Debian package")
    fi
  else
    failed+=("Release build with the benchmarks")
  fi

  echo "== Fuzzing each parser for ${fuzz_seconds}s"
  "$here/fuzz.sh" "$fuzz_seconds" || failed+=("fuzzing")

  echo "== Threaded engines under ThreadSanitizer"
  tsan_dir="$top/build-tsan"
  tsan_tests=(test_audio test_karaoke test_catalogue test_ui_controls test_evaluation_views
    test_pages test_platform)
  # Binaries whose other tests drive uninstrumented GTK and Pango threads run
  # only their tests of rows arriving from worker threads; of the platform
  # layer, the parts with threads of their own (the virtual sound cards and
  # their clock, events, sockets, the growing file, the message loop).
  declare -A tsan_filter=([test_ui_controls]='*ListBox*:*RowView*:ListThread*'
    [test_pages]='SongHandlerThread*'
    [test_platform]='AudioVirtualEndpoint*:Event*:NetSocket*:GrowingFile*:TerminationWatch*:Ui.*')
  if "$here/setup.sh" --build-dir "$tsan_dir" --no-build -- -DVOKARI_TSAN=ON &&
     ninja -C "$tsan_dir" -j "$(nproc)" "${tsan_tests[@]}"; then
    mkdir -p "$tsan_dir/logs"
    for t in "${tsan_tests[@]}"; do
      # The output is kept: a failure is repeated at the very end, where a
      # log cut to its tail still shows which test failed and why.
      if ! TSAN_OPTIONS=${TSAN_OPTIONS:-halt_on_error=1:second_deadlock_stack=1} \
        "$tsan_dir/tests/$t" --gtest_brief=1 ${tsan_filter[$t]:+"--gtest_filter=${tsan_filter[$t]}"} \
        2>&1 | tee "$tsan_dir/logs/$t.log"; then
        failed+=("$t under ThreadSanitizer")
        tsan_failed_logs+=("$tsan_dir/logs/$t.log")
      fi
    done
  else
    failed+=("ThreadSanitizer build")
  fi
fi

echo "== All tests under AddressSanitizer and UndefinedBehaviorSanitizer"
cd "$top/build-asan"
ctest --output-on-failure --timeout 300 -j "$(nproc)" "$@" || failed+=("ctest")

for log in "${tsan_failed_logs[@]}"; do
  echo "== Failed under ThreadSanitizer: $log" >&2
  grep -E '^\[  FAILED  \]|Failure|WARNING: ThreadSanitizer|SUMMARY: ThreadSanitizer|^ThreadSanitizer' "$log" |
    head -n 40 >&2
  echo "-- its last lines:" >&2
  tail -n 60 "$log" >&2
done

if [ ${#failed[@]} -gt 0 ]; then
  printf 'Failed: %s\n' "${failed[@]}" >&2
  exit 1
fi
