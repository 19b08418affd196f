#!/usr/bin/env bash
# Builds the program and starts it: ./run.sh [arguments for the program]
set -euo pipefail
cd "$(dirname "$0")"
source scripts/deps.sh
qar_ensure_packages

cmake --preset default >/dev/null
cmake --build --preset default -j "$(nproc)" --target kolmqar
exec ./build/default/app/kolmqar "$@"
