#!/usr/bin/env bash
# Builds everything and runs every test: ./test.sh [--preset default|asan] [ctest arguments...]
set -euo pipefail
cd "$(dirname "$0")"
source scripts/deps.sh
qar_ensure_packages

preset=default
if [ "${1:-}" = "--preset" ]; then
    preset=$2
    shift 2
fi
extra=()
[ -n "${CI:-}" ] && extra+=(-DQAR_WERROR=ON)

scripts/check-layers.sh
cmake --preset "$preset" "${extra[@]}" >/dev/null
cmake --build --preset "$preset" -j "$(nproc)"
ctest --preset "$preset" -j "$(nproc)" "$@"
