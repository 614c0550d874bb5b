#!/bin/bash
# Whole-process import: `tallowby-cli import` of a 50k-entry statement into a
# copy of a used 100k-transaction budget file, every format, medians of RUNS
# wall and CPU times. With a second CLI (an older build) the two run in turns,
# so both see the same load.
#
#   bench/time_import.sh BENCH_BUILD_DIR [OLD_CLI] [RUNS]
set -euo pipefail
build=${1:?usage: time_import.sh BENCH_BUILD_DIR [OLD_CLI] [RUNS]}
old=${2:-}
runs=${3:-5}
cli=$build/app/tallowby-cli
work=$(mktemp -d "${TMPDIR:-/tmp}/tallowby-import-XXXXXX")
trap 'rm -rf "$work"' EXIT
export HOME=$work LC_ALL=C.UTF-8

"$build/bench/make_ledger" "$work/used.tlwf" --transactions 100000 --seed 42 >/dev/null
for f in ofx qif csv; do
    "$build/bench/make_statement" "$work/s.$f" --transactions 50000 --seed 8 >/dev/null
done

# one run: prints "wall cpu" in seconds
one() {
    cp "$work/used.tlwf" "$work/run.tlwf"
    /usr/bin/time -f '%e %U %S' -o "$work/t" "$1" import "$work/run.tlwf" "$2" >"$work/out" 2>&1 \
        || { cat "$work/out" >&2; exit 1; }
    awk '{printf "%s %.2f\n", $1, $2 + $3}' "$work/t"
}

median() { sort -n | awk '{v[NR]=$1} END {print v[int((NR+1)/2)]}'; }

printf '%-4s %-5s %10s %10s %10s\n' format build wall_med cpu_med wall_min
for f in ofx qif csv; do
    : >"$work/new"; : >"$work/old"
    for ((i = 0; i < runs; i++)); do
        one "$cli" "$work/s.$f" >>"$work/new"
        [ -n "$old" ] && one "$old" "$work/s.$f" >>"$work/old"
    done
    for b in new old; do
        [ -s "$work/$b" ] || continue
        printf '%-4s %-5s %10s %10s %10s\n' "$f" "$b" "$(cut -d' ' -f1 "$work/$b" | median)" \
            "$(cut -d' ' -f2 "$work/$b" | median)" "$(cut -d' ' -f1 "$work/$b" | sort -n | head -1)"
    done
done
grep -E '^(read|stored|already)' "$work/out" | tr '\n' ' '; echo
uptime
