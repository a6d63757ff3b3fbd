#!/usr/bin/env bash
# Builds Padwell and starts it (needs a display).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh
scripts/build.sh
exec build/padwell
