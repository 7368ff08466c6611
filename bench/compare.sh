#!/usr/bin/env bash
# Compares the benchmarks of an older commit with those of HEAD.
#
#   bench/compare.sh OLD [--runs N] [--filter REGEX] [--keep DIR] [-- ARGS...]
#
# Builds the benchmark programs of OLD and of HEAD, each in a temporary
# worktree of its own, runs every program of both taking turns (old, new;
# then new, old), N times each (5 unless given, at least 5), and prints for
# every benchmark the median time of each side and the change in percent,
# with the machine's load average while they ran. REGEX picks programs by
# name (bench_<name>); ARGS go to every program (e.g. --benchmark_min_time=1).
# A change above +5 % is marked; figures taken at a load above 2 are not final.
# DIR keeps every run's output (the figures and peer ratios each program prints).
set -euo pipefail

usage() { sed -n '2,13p' "$0" | sed 's/^# \{0,1\}//'; exit 2; }

[[ $# -ge 1 ]] || usage
old_ref=$1
shift
runs=5
filter=.
extra=()
keep=
while [[ $# -gt 0 ]]; do
  case $1 in
    --runs) runs=$2; shift 2 ;;
    --filter) filter=$2; shift 2 ;;
    --keep) keep=$2; shift 2 ;;
    --) shift; extra=("$@"); break ;;
    *) usage ;;
  esac
done
(( runs >= 5 )) || { echo "compare: at least 5 runs each" >&2; exit 2; }

repo=$(git -C "$(dirname "$0")" rev-parse --show-toplevel 2>/dev/null || git rev-parse --show-toplevel)
old=$(git -C "$repo" rev-parse --verify "$old_ref^{commit}")
new=$(git -C "$repo" rev-parse --verify HEAD)
work=$(mktemp -d "${TMPDIR:-/tmp}/vn-compare.XXXXXX")
cleanup() {
  [[ -n $keep && -d $work/results ]] && mkdir -p "$keep" && cp -r "$work/results/." "$keep/" || true
  for side in old new; do
    [[ -d $work/$side ]] && git -C "$repo" worktree remove --force "$work/$side" >/dev/null 2>&1 || true
  done
  rm -rf "$work"
}
trap cleanup EXIT

# Builds the benchmark programs of a commit; prints their folder.
build_side() {
  local side=$1 commit=$2 tree=$work/$1
  git -C "$repo" worktree add --detach "$tree" "$commit" >/dev/null 2>&1
  local targets=()
  for src in "$tree"/bench/*.cpp; do targets+=("bench_$(basename "$src" .cpp)"); done
  echo "compare: building ${#targets[@]} benchmark programs of $side ($(git -C "$repo" log -1 --format='%h %s' "$commit"))" >&2
  cmake -S "$tree" -B "$tree/build" -G Ninja >"$work/$side-configure.log" 2>&1 ||
    { cat "$work/$side-configure.log" >&2; exit 1; }
  cmake --build "$tree/build" --parallel "$(nproc)" --target "${targets[@]}" >"$work/$side-build.log" 2>&1 ||
    { tail -40 "$work/$side-build.log" >&2; exit 1; }
}
build_side old "$old"
build_side new "$new"

programs=()
for p in "$work"/old/build/bench/bench_* "$work"/new/build/bench/bench_*; do
  [[ -x $p && -f $p ]] || continue
  name=$(basename "$p")
  [[ $name =~ $filter ]] || continue
  [[ " ${programs[*]} " == *" $name "* ]] || programs+=("$name")
done
mapfile -t programs < <(printf '%s\n' "${programs[@]}" | sort)
(( ${#programs[@]} > 0 )) || { echo "compare: no benchmark program matches '$filter'" >&2; exit 1; }

export QT_QPA_PLATFORM=offscreen
mkdir -p "$work/results"
load_log=$work/load
run_one() {  # side program run
  local exe=$work/$1/build/bench/$2
  [[ -x $exe ]] || return 0
  # Each run in folders of its own, so that no other process on the machine
  # (another run of the same program) shares its files, and no home is touched.
  rm -rf "$work/scratch"
  mkdir -p "$work/scratch/tmp" "$work/scratch/config" "$work/scratch/data"
  cut -d' ' -f1 /proc/loadavg >>"$load_log"
  (cd "$work/scratch" && HOME=$work/scratch TMPDIR=$work/scratch/tmp XDG_CONFIG_HOME=$work/scratch/config \
     XDG_DATA_HOME=$work/scratch/data "$exe" --benchmark_out="$work/results/$1.$2.$3.json" \
     --benchmark_out_format=json "${extra[@]}" >"$work/results/$1.$2.$3.log" 2>&1) ||
    echo "compare: $1 $2 run $3 failed: $(tail -1 "$work/results/$1.$2.$3.log")" >&2
  cut -d' ' -f1 /proc/loadavg >>"$load_log"
}
start=$(date +%s)
for (( r = 1; r <= runs; r++ )); do
  echo "compare: run $r of $runs" >&2
  for p in "${programs[@]}"; do
    if (( r % 2 )); then run_one old "$p" "$r"; run_one new "$p" "$r"
    else run_one new "$p" "$r"; run_one old "$p" "$r"; fi
  done
done

python3 - "$work/results" "$load_log" "$old" "$new" "$(( $(date +%s) - start ))" <<'EOF'
import glob, json, os, statistics, sys

results, load_log, old, new, seconds = sys.argv[1], sys.argv[2], sys.argv[3], sys.argv[4], int(sys.argv[5])
scale = {"ns": 1e-9, "us": 1e-6, "ms": 1e-3, "s": 1.0}
times = {}  # (program, benchmark) -> side -> [seconds per iteration]
for path in glob.glob(os.path.join(results, "*.json")):
    side, program = os.path.basename(path).split(".")[:2]
    try:
        with open(path) as f:
            data = json.load(f)
    except (OSError, ValueError):
        continue
    for b in data.get("benchmarks", []):
        if b.get("run_type", "iteration") != "iteration" or "real_time" not in b:
            continue
        key = (program, b["name"])
        times.setdefault(key, {}).setdefault(side, []).append(b["real_time"] * scale[b.get("time_unit", "ns")])

def show(t):
    if t is None:
        return "-"
    for unit, f in (("s", 1.0), ("ms", 1e-3), ("us", 1e-6)):
        if t >= f:
            return f"{t / f:.3f} {unit}"
    return f"{t / 1e-9:.1f} ns"

loads = [float(x) for x in open(load_log).read().split()] if os.path.exists(load_log) else []
print(f"old {old[:10]}  new {new[:10]}  ({seconds // 60} min {seconds % 60} s)")
print(f"{'benchmark':<58} {'old median':>12} {'new median':>12} {'change':>9}")
slower = 0
for key in sorted(times):
    sides = times[key]
    o = statistics.median(sides["old"]) if "old" in sides else None
    n = statistics.median(sides["new"]) if "new" in sides else None
    change, mark = "", ""
    if o and n:
        pct = (n - o) / o * 100
        change = f"{pct:+.1f} %"
        if pct > 5:
            mark, slower = "  slower", slower + 1
    runs = min(len(v) for v in sides.values())
    name = f"{key[0].removeprefix('bench_')}/{key[1]}"
    print(f"{name:<58} {show(o):>12} {show(n):>12} {change:>9}{mark}" + ("" if runs >= 5 else f"  ({runs} runs)"))
if loads:
    print(f"load average (1 min) during the runs: mean {statistics.mean(loads):.2f}, "
          f"max {max(loads):.2f}, min {min(loads):.2f}")
    if max(loads) > 2:
        print("note: the load rose above 2; these figures are not final")
print(f"{slower} benchmark(s) more than 5 % slower")
EOF
