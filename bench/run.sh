#!/usr/bin/env bash
# Builds the benchmarks (RelWithDebInfo) and runs each one.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/deps.sh
qar_ensure_packages
cmake --preset default >/dev/null
cmake --build --preset default -j "$(nproc)"
for b in build/default/bench/*/bench_*; do
    [ -x "$b" ] || continue
    echo "== $b"
    "$b" "$@"
done
