#!/usr/bin/env bash
# Runs the zone-file fuzzer for a bounded time; see run_fuzz.sh.
#   fuzz/run_zone_fuzz.sh [seconds] [extra libFuzzer options...]
exec "$(dirname "${BASH_SOURCE[0]}")/run_fuzz.sh" zone "$@"
