#!/bin/sh
# Builds every test under AddressSanitizer and UBSan (installing what is
# missing when run as root) and runs them all through CTest.
set -e
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/setup-deps.sh"
cmake -S "$root" -B "$root/build-test" -G Ninja -DCMAKE_BUILD_TYPE=Debug \
      -DCMAKE_CXX_COMPILER=clang++ -DTALLY_TESTS=ON -DTALLY_SANITIZE=ON >/dev/null
cmake --build "$root/build-test"
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
ctest --test-dir "$root/build-test" --output-on-failure -j"${CTEST_PARALLEL_LEVEL:-$(nproc)}" "$@"
