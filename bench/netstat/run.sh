#!/usr/bin/env bash
# The Port Connections refresh against `ss -tan` with 10,000 open loopback sockets (5,000
# pairs), best of 10 each, side by side in one run. Use a Release build.
# Usage: bench/netstat/run.sh [BUILD_DIR] [PAIRS] [RUNS]
set -euo pipefail
build=${1:-build-rel}
command -v ss >/dev/null || { echo "needs ss (apt-get install iproute2)"; exit 1; }
ulimit -n "$(ulimit -Hn)"
exec "$build/bin/bench_netstat" "${2:-5000}" "${3:-10}"
