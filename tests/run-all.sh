#!/usr/bin/env bash
# The README's test command: installs what the tests need (as root; otherwise
# it says which apt-get line does), builds in build/ and runs every test in
# parallel.
set -euo pipefail
cd "$(dirname "$0")/.."
tools/need-packages.sh test
jobs=$(nproc)
cmake -S . -B build
cmake --build build -j"$jobs"
ctest --test-dir build --output-on-failure -j"$jobs" </dev/null
