#!/bin/bash
# `tallowby-cli parse --json` of a statement of N transactions (1M by default)
# in each format, against the reader alone (read_statement: the same reading
# without the listing). Medians of RUNS wall and CPU times of each, taken in
# turns so that both see the same load, and the ratio of the medians. The
# JSON goes to a file beside the statement.
#
#   bench/time_parse.sh BENCH_BUILD_DIR [RUNS] [N]
set -euo pipefail
build=${1:?usage: time_parse.sh BENCH_BUILD_DIR [RUNS] [N]}
runs=${2:-5}
count=${3:-1000000}
cli=$build/app/tallowby-cli
reader=$build/bench/read_statement
work=$(mktemp -d "${TMPDIR:-/tmp}/tallowby-parse-XXXXXX")
trap 'rm -rf "$work"' EXIT
export HOME=$work LC_ALL=C.UTF-8

for f in ofx qif csv; do
    "$build/bench/make_statement" "$work/s.$f" --transactions "$count" --seed 8 >/dev/null
done

median() { sort -n | awk '{v[NR]=$1} END {print v[int((NR+1)/2)]}'; }

printf '%-4s %9s %12s %12s %12s %12s %9s %9s\n' format entries reader_wall reader_cpu parse_wall parse_cpu x_wall x_cpu
for f in ofx qif csv; do
    : >"$work/r"; : >"$work/p"
    for ((i = 0; i < runs; i++)); do
        # reader: "count wall_ms cpu_ms"
        "$reader" "$work/s.$f" | awk '{print $2, $3}' >>"$work/r"
        /usr/bin/time -f '%e %U %S' -o "$work/t" "$cli" parse "$work/s.$f" --json >"$work/out.json"
        awk '{printf "%.0f %.0f\n", $1 * 1000, ($2 + $3) * 1000}' "$work/t" >>"$work/p"
    done
    entries=$("$reader" "$work/s.$f" | cut -d' ' -f1)
    rw=$(cut -d' ' -f1 "$work/r" | median); rc=$(cut -d' ' -f2 "$work/r" | median)
    pw=$(cut -d' ' -f1 "$work/p" | median); pc=$(cut -d' ' -f2 "$work/p" | median)
    printf '%-4s %9s %10s ms %10s ms %10s ms %10s ms %9.2f %9.2f\n' "$f" "$entries" "$rw" "$rc" "$pw" "$pc" \
        "$(echo "$pw / $rw" | bc -l)" "$(echo "$pc / $rc" | bc -l)"
done
ls -l "$work/out.json" | awk '{print "last JSON written:", $5, "bytes"}'
uptime
