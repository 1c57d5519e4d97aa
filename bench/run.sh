#!/usr/bin/env bash
# Builds the benchmarks (Release) and the two yardsticks of ../shared/yardstick,
# runs them side by side and prints a table with the ratios.
#   bench/run.sh [build-dir]
# The pile numbers are per world step over steps 300-600 (the pile has formed
# by then); the yardsticks report the median of the same steps, so the
# ratios compare medians.
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=${1:-"$root/build-bench"}
yard_src="$root/../shared/yardstick"
yard_bin="$build/yardstick"

cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
  -DKINETRA_BUILD_TESTS=OFF -DKINETRA_BUILD_BENCH=ON >/dev/null
cmake --build "$build" --target kinetra_bench >/dev/null
bench="$build/bench/kinetra_bench"

have_yard=0
have_box2d=0
if [[ -f "$yard_src/verlet_ref.cpp" ]]; then
  mkdir -p "$yard_bin"
  g++ -O2 -std=c++17 "$yard_src/verlet_ref.cpp" -o "$yard_bin/verlet_ref"
  have_yard=1
  if [[ ! -e /usr/include/box2d/box2d.h && $(id -u) -eq 0 ]]; then
    DEBIAN_FRONTEND=noninteractive apt-get install -y -q libbox2d-dev </dev/null >/dev/null 2>&1 || true
  fi
  if [[ -e /usr/include/box2d/box2d.h ]]; then
    g++ -O2 -std=c++17 "$yard_src/box2d_pile.cpp" -o "$yard_bin/box2d_pile" -lbox2d
    have_box2d=1
  fi
else
  echo "no yardsticks at $yard_src: ratios left out" >&2
fi

# Every timed program runs on the same core, the last one (the first tends to
# take the machine's interrupts), so that the ratios compare like with like.
pin=()
if command -v taskset >/dev/null; then pin=(taskset -c "$(($(nproc) - 1))"); fi

# "<mean ms> <median ms>" of one pile benchmark; "all" as a third argument
# runs it on every core, so that the step may split over two threads.
pile() {
  local run=("${pin[@]}")
  [[ ${3:-} == all ]] && run=()
  "${run[@]}" "$bench" --benchmark_filter="^$1/$2/" 2>/dev/null |
    awk -v name="$1/$2/" 'index($1, name) == 1 {
      for (i = 1; i <= NF; i++) if ($i ~ /^median_ms=/) { split($i, kv, "="); med = kv[2] }
      print $2, med }'
}
# ms_per_step of a yardstick run.
yard() { "${pin[@]}" "$@" 2>/dev/null | sed -n 's/.*ms_per_step=\([0-9.]*\).*/\1/p'; }

printf '\nCrate pile, ms per step over steps 300-600 (%s)\n' "$(date -u '+%Y-%m-%d %H:%M UTC')"
printf '%-6s %-5s %9s %9s %10s %11s %7s %10s %11s %7s\n' \
  grid N mean median "2 threads" verlet_ref ratio "ratio 2T" box2d ratio
for run in "on 250" "on 1000" "on 4000" "off 250" "off 1000"; do
  set -- $run
  name=PileGridOn; [[ $1 == off ]] && name=PileGridOff
  read -r mean median <<<"$(pile "$name" "$2")"
  split="-"
  if [[ $1 == on && $(nproc) -ge 2 ]]; then
    read -r _ split <<<"$(pile "$name" "$2" all)"
  fi
  vr="-"; vratio="-"; vsplit="-"; bx="-"; bratio="-"
  if [[ $have_yard == 1 && $1 == on ]]; then
    vr=$(yard "$yard_bin/verlet_ref" "$2")
    vratio=$(awk -v a="$median" -v b="$vr" 'BEGIN { printf "%.2f", a / b }')
    [[ $split != - ]] && vsplit=$(awk -v a="$split" -v b="$vr" 'BEGIN { printf "%.2f", a / b }')
    if [[ $have_box2d == 1 ]]; then
      bx=$(yard "$yard_bin/box2d_pile" "$2" --no-ccd)
      bratio=$(awk -v a="$median" -v b="$bx" 'BEGIN { printf "%.2f", a / b }')
    fi
  fi
  printf '%-6s %-5s %9.3f %9.3f %10s %11s %7s %10s %11s %7s\n' \
    "$1" "$2" "$mean" "$median" "$split" "$vr" "$vratio" "$vsplit" "$bx" "$bratio"
done
echo "mean, median: on one core; 2 threads: the median on every core, where a big grid step splits over two threads"
echo "ratio = our median / yardstick median (the yardsticks run on one core); targets against verlet_ref: at most 1.3 at N = 250, 1.0 at N = 1000 and 4000"

# The step on one thread and on two, every core allowed: what a user gets
# from TPhysics::SetThreads(1) and SetThreads(2).
printf '\nThreads: median ms per step on one thread and on two, every core allowed (%s)\n' "$(date -u '+%Y-%m-%d %H:%M UTC')"
printf '%-5s %9s %9s %7s %9s %9s %7s %9s %9s %7s %9s %9s %7s\n' N "bare 1T" "bare 2T" ratio "zone 1T" "zone 2T" ratio \
  "hook 1T" "hook 2T" ratio "level 1T" "level 2T" ratio
for n in 250 1000 4000; do
  row=()
  for scene in ThreadsBare ThreadsOnZone ThreadsHooked ThreadsLevel; do
    read -r _ one <<<"$(pile "$scene" "$n/1" all)"
    read -r _ two <<<"$(pile "$scene" "$n/2" all)"
    row+=("$one" "$two" "$(awk -v a="$two" -v b="$one" 'BEGIN { printf "%.2f", a / b }')")
  done
  printf '%-5s %9.3f %9.3f %7s %9.3f %9.3f %7s %9.3f %9.3f %7s %9.3f %9.3f %7s\n' "$n" "${row[@]}"
done
echo "bare: the crate pile; zone: the pile on a ground zone; hook: the pile with a collision hook (its iterations stay on"
echo "one thread, the rest of the step may not); level: N crates in the game's level; ratio = 2T / 1T"
echo "targets: at most 0.6 at N = 1000 and 4000, at most 1.0 at N = 250"

# Past two cores, measured, where the machine has them: what SetThreads(4)
# and SetThreads(8) give at N = 4000 (a step gives each thread 2048 masses
# at least, so 16 000 masses use up to seven).
if [[ $(nproc) -ge 8 ]]; then
  printf '\nThreads past two, measured: median ms per step at N = 4000, and the speed-up over one thread\n'
  printf '%-6s %9s %9s %9s %9s %7s %7s %7s\n' scene 1T 2T 4T 8T x2 x4 x8
  for scene in ThreadsBare ThreadsOnZone ThreadsLevel; do
    ms=()
    for t in 1 2 4 8; do
      read -r _ m <<<"$(pile "$scene" "4000/$t" all)"
      ms+=("$m")
    done
    printf '%-6s %9.3f %9.3f %9.3f %9.3f %7s %7s %7s\n' "${scene#Threads}" "${ms[@]}" \
      "$(awk -v a="${ms[0]}" -v b="${ms[1]}" 'BEGIN { printf "%.2f", a / b }')" \
      "$(awk -v a="${ms[0]}" -v b="${ms[2]}" 'BEGIN { printf "%.2f", a / b }')" \
      "$(awk -v a="${ms[0]}" -v b="${ms[3]}" 'BEGIN { printf "%.2f", a / b }')"
  done
fi

# The same while another program keeps the first core busy: the default
# setting (every core) must rest from the split rather than wait for a core
# it does not get.
if [[ ${#pin[@]} -gt 0 ]]; then
  printf '\nThreads with another process busy on core 0: median ms per step\n'
  printf '%-5s %-7s %9s %9s %7s\n' N scene "1T" default ratio
  taskset -c 0 sh -c 'while :; do :; done' &
  busy=$!
  for n in 1000 4000; do
    for scene in ThreadsBare ThreadsLevel; do
      read -r _ one <<<"$(pile "$scene" "$n/1" all)"
      read -r _ def <<<"$(pile "$scene" "$n/0" all)"
      printf '%-5s %-7s %9.3f %9.3f %7s\n' "$n" "${scene#Threads}" "$one" "$def" \
        "$(awk -v a="$def" -v b="$one" 'BEGIN { printf "%.2f", a / b }')"
    done
  done
  kill "$busy"
  echo "target: default at most 1.1 x one thread"
fi

# Why two threads may not pay here: the scenes split on every step, and what
# a turn costs inside the split with both bands on one core (taking turns
# about) and on two; then what the cores do to one another with nothing
# shared at all.
forced() {
  local run=()
  [[ ${3:-} == one && ${#pin[@]} -gt 0 ]] && run=("${pin[@]}")
  "${run[@]}" "$bench" --benchmark_filter="^$1/$2/" 2>/dev/null |
    awk -v name="$1/$2/" 'index($1, name) == 1 {
      for (i = 1; i <= NF; i++) {
        if ($i ~ /^median_ms=/) { split($i, kv, "="); med = kv[2] }
        if ($i ~ /^band_turn_ns=/) { split($i, kv, "="); ns = kv[2] }
      }
      print med, (ns == "" ? "-" : ns) }'
}
printf '\nThe split forced on every step: median ms per step, and ns per turn inside the split (waits left out)\n'
printf '%-5s %-6s %9s %9s %7s %13s %13s %7s\n' N scene "1T" "2T" ratio "turn 1 core" "turn 2 cores" slower
for n in 1000 4000; do
  for scene in Bare OnZone Level; do
    read -r one _ <<<"$(forced "Forced$scene" "$n/1")"
    read -r two ns2 <<<"$(forced "Forced$scene" "$n/2")"
    read -r _ ns1 <<<"$(forced "Forced$scene" "$n/2" one)"
    printf '%-5s %-6s %9.3f %9.3f %7s %13.0f %13.0f %7s\n' "$n" "$scene" "$one" "$two" \
      "$(awk -v a="$two" -v b="$one" 'BEGIN { printf "%.2f", a / b }')" "$ns1" "$ns2" \
      "$(awk -v a="$ns2" -v b="$ns1" 'BEGIN { printf "%.2f", a / b }')"
  done
done
echo "turn 1 core: both bands on one core, taking turns about; turn 2 cores: each band on a core of its own"

printf '\nWhat the cores do to one another: ms per round of a kernel on one thread, the other cores idle or running it too on data of their own\n'
"$bench" --benchmark_filter='^CoreShare' 2>/dev/null |
  awk '/^CoreShare/ {
    split($1, a, "/")
    for (i = 1; i <= NF; i++) if ($i ~ /^ms_per_round=/) { split($i, kv, "="); t[a[2] "/" a[3]] = kv[2] }
  }
  END {
    printf "%-11s %9s %9s %8s %14s\n", "kernel", "alone", "all busy", "slowdown", "best 2T ratio"
    split("arithmetic chase", k, " ")
    for (j = 0; j < 2; j++) {
      s = t[j "/1"] / t[j "/0"]
      printf "%-11s %9.3f %9.3f %8.2f %14.2f\n", k[j + 1], t[j "/0"], t[j "/1"], s, s / 2
    }
  }'
echo "nothing is shared between the threads: a slowdown is the machine's own (cores sharing execution units or caches, or a"
echo "cloud machine's virtual cores sharing less than their count); no split over two such cores can do better than slowdown / 2"

printf '\nWhere the split starts to pay: the bare pile split on every step that can, median ms per step\n'
printf '%-7s %-7s %9s %9s %7s\n' crates masses "1T" "2T" ratio
for n in 64 128 256 512 1024; do
  read -r _ one <<<"$(pile SplitCurve "$n/1" all)"
  read -r _ two <<<"$(pile SplitCurve "$n/2" all)"
  printf '%-7s %-7s %9.3f %9.3f %7s\n' "$n" $((4 * n)) "$one" "$two" "$(awk -v a="$two" -v b="$one" 'BEGIN { printf "%.2f", a / b }')"
done

printf '\nPast two cores, on paper: the speed-up the split plan allows at N = 4000 (work over the longest chain of waiting turns)\n'
printf '%-7s %9s %9s %9s %11s %11s %11s\n' scene "2 bands" "4 bands" "8 bands" "balance 2" "balance 4" "balance 8"
for scene in EstimateBare EstimateLevel; do
  "$bench" --benchmark_filter="^$scene/4000/" 2>/dev/null |
    awk -v s="$scene" 'index($1, s "/4000") == 1 {
      for (i = 1; i <= NF; i++) if ($i ~ /^(speedup|balance)_/) { split($i, kv, "="); v[kv[1]] = kv[2] }
      printf "%-7s %9.2f %9.2f %9.2f %11.2f %11.2f %11.2f\n", (s == "EstimateBare" ? "bare" : "level"),
        v["speedup_2"], v["speedup_4"], v["speedup_8"], v["balance_2"], v["balance_4"], v["balance_8"] }'
done
echo "balance: the work over the heaviest band's, the most the plan allows were no turn to wait"
echo "targets: at least 3.2 at 4 threads and 5 at 8"

# The scenes a game runs, against the bare pile of the same N, all on one core.
printf '\nScenes a game runs, median ms per step on one core, grid on (%s)\n' "$(date -u '+%Y-%m-%d %H:%M UTC')"
printf '%-5s %9s %9s %7s %9s %7s %9s %7s\n' N bare "on zone" ratio hooked ratio level ratio
for n in 250 1000 4000; do
  read -r _ bare <<<"$(pile PileGridOn "$n")"
  read -r _ zone <<<"$(pile PileOnZone "$n")"
  read -r _ hooked <<<"$(pile PileHooked "$n")"
  read -r _ level <<<"$(pile LevelCrates "$n")"
  ratio() { awk -v a="$1" -v b="$bare" 'BEGIN { printf "%.2f", a / b }'; }
  printf '%-5s %9.3f %9.3f %7s %9.3f %7s %9.3f %7s\n' "$n" "$bare" "$zone" "$(ratio "$zone")" \
    "$hooked" "$(ratio "$hooked")" "$level" "$(ratio "$level")"
done
echo "on zone: the pile resting on a ground zone (a FILL polygon of 130 vertices); hooked: one collision hook that passes every event on;"
echo "level: N crates dropped into the game's level (media/level.knz); ratio = scene median / bare pile median"
echo "targets: on zone at most 1.25, hooked at most 1.5"

# What the pile itself asks for. Two stripped kernels on the same pile: the
# step's own arithmetic with every pair met from both sides and nothing else
# (least work), and the yardstick's arithmetic (each pair once, no friction).
# Their contact counts show how much work each kind of step finds in the pile;
# the library's time per contact is its median over the least-work count.
kernel() {
  "${pin[@]}" "$bench" --benchmark_filter="^$1/$2/" 2>/dev/null |
    awk -v name="$1/$2/" 'index($1, name) == 1 {
      for (i = 1; i <= NF; i++) {
        if ($i ~ /^median_ms=/) { split($i, kv, "="); med = kv[2] }
        if ($i ~ /^contacts=/) { split($i, kv, "="); c = kv[2]; if (c ~ /k$/) c = substr(c, 1, length(c) - 1) * 1000 }
      }
      print med, c }'
}
printf '\nWhat the pile asks for: contacts per step and ms per 1000 contacts, on one core (%s)\n' "$(date -u '+%Y-%m-%d %H:%M UTC')"
printf '%-5s %9s %11s %9s %11s %9s %9s %11s %11s\n' N library "least work" contacts "yard kernel" contacts verlet_ref "lib/1000c" "yard/1000c"
for n in 250 1000 4000; do
  read -r _ lib <<<"$(pile PileGridOn "$n")"
  read -r least lc <<<"$(kernel LeastWork "$n")"
  read -r yk yc <<<"$(kernel VerletOnPile "$n")"
  vr="-"; [[ $have_yard == 1 ]] && vr=$(yard "$yard_bin/verlet_ref" "$n")
  printf '%-5s %9.3f %11.3f %9.0f %11.3f %9.0f %9s %11.3f %11.3f\n' "$n" "$lib" "$least" "$lc" "$yk" "$yc" "$vr" \
    "$(awk -v a="$lib" -v c="$lc" 'BEGIN { print a * 1000 / c }')" "$(awk -v a="$yk" -v c="$yc" 'BEGIN { print a * 1000 / c }')"
done
echo "library: the bare pile (PileGridOn); least work: the step's arithmetic alone, both sides of every pair, plain arrays, no events;"
echo "yard kernel: the yardstick's arithmetic on this pile (its time is close to verlet_ref's on the yardstick's own pile)"

printf '\nCollision events, 4 contacts per pair per step\n'
"${pin[@]}" "$bench" --benchmark_filter='^Events' 2>/dev/null | awk '/^Events/ { print }'

printf '\nQueries in the game'"'"'s level with 1000 crates, 10 000 each, CPU time per query (%s)\n' "$(date -u '+%Y-%m-%d %H:%M UTC')"
"${pin[@]}" "$bench" --benchmark_filter='^(RayCast|QueryBox)' 2>/dev/null |
  awk '/^(RayCast|QueryBox)/ {
    name = $1; sub(/\/.*/, "", name)
    for (i = 1; i <= NF; i++) if ($i ~ /^per_query=/) {
      v = substr($i, 11); u = v; gsub(/[0-9.]/, "", u); n = v + 0
      if (u == "us") n *= 1000; else if (u == "ms") n *= 1e6; else if (u == "s") n *= 1e9
      t[name] = n
    } }
    END {
      printf "%-10s %12s %12s %8s\n", "query", "ns", "brute ns", "ratio"
      split("RayCast QueryBox", q, " ")
      for (k = 1; k <= 2; k++) printf "%-10s %12.0f %12.0f %8.1f\n", q[k], t[q[k]], t[q[k] "Brute"], t[q[k] "Brute"] / t[q[k]]
    }'
echo "targets: at most 2000 ns per ray and per box on average, and at least 20 times faster than brute force"

printf '\nZone quadtree rebuilds (a rotation, scaling or vertex edit): the level at its depth, a 1000-vertex ring at depths 8, 10, 12\n'
"${pin[@]}" "$bench" --benchmark_filter='^Rebuild' 2>/dev/null | awk '/^Rebuild/ { print }'

printf '\nA heap of N masses at one point: every pair touches on every iteration; ns per pair should not grow with N\n'
"${pin[@]}" "$bench" --benchmark_filter='^HeapAtOnePoint' 2>/dev/null | awk '/^HeapAtOnePoint/ { print }'
