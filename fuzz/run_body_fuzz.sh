#!/usr/bin/env bash
# Runs the body-file fuzzer for a bounded time; see run_fuzz.sh.
#   fuzz/run_body_fuzz.sh [seconds] [extra libFuzzer options...]
exec "$(dirname "${BASH_SOURCE[0]}")/run_fuzz.sh" body "$@"
