#!/usr/bin/env bash
# Runs the API fuzzer for a bounded time; see run_fuzz.sh.
#   fuzz/run_api_fuzz.sh [seconds] [extra libFuzzer options...]   (default 60)
# Every input is a program of API calls run with the library's step and with
# the reference step of the tests (see fuzz/api_fuzz.cpp).
# The step splits wherever it can, on 1 to 4 threads as each input picks;
# KINETRA_FUZZ_THREADS=n fixes the count (1 keeps the step on one thread). The growing corpus lives in fuzz/corpus-run/api
# (not kept in git), started from the seeds in fuzz/seeds/api, which
# make_api_seeds writes when the folder is empty. Inputs that crash, hang,
# leak or end the two steps differently go to fuzz/corpus-run/findings/ as
# api-t<threads>-*; once fixed, keep them as regression inputs in
# tests/data/api/, which physics.ApiReplay replays with the seeds.
# KINETRA_FUZZ_BUILD picks another build folder (default build-fuzz/).
exec "$(dirname "${BASH_SOURCE[0]}")/run_fuzz.sh" api "$@"
