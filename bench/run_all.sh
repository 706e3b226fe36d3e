#!/usr/bin/env bash
# Every benchmark once, in a short mode, to see that each runs as built: each
# must end with status 0 within its time limit and leave no process behind
# (its database servers, FTP and other peers end with it). Each runs in a
# session of its own; what is still in that session a few seconds after the
# bench ended is named, stopped and counted as a failure.
# Usage: bench/run_all.sh [BUILD_DIR] [name-filter]   (the outputs go to BUILD_DIR/bench/logs/)
set -uo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build}
filter=${2:-}
logs="$build/bench/logs"
mkdir -p "$logs"
export QT_QPA_PLATFORM=${QT_QPA_PLATFORM:-offscreen}
limit=${NUBRA_BENCH_LIMIT:-900}   # seconds per bench

# name, then the short arguments
benches=(
  "bench_self_update 8 2"
  "bench_attendance 3000 80"
  "bench_bank_statements quick"
  "bench_grades quick"
  "bench_campus quick"
  "bench_cluster 2 20"
  "bench_collections"
  "bench_receipt_lookup 10000 1"
  "bench_growing_lists 1000 1000 1"
  "bench_families_preview 1 300"
  "bench_first_preview 3"
  "bench_charge_generation 300"
  "bench_fee_hours 3"
  "bench_timetables 1"
  "bench_worked_hours 1"
  "bench_erp_stock 300"
  "bench_office_load --quick"
  "bench_receipts 50 300"
  "bench_reconciliation quick"
  "bench_report_list"
  "bench_report_master_detail 1"
  "bench_stacked_wraps 3"
  "bench_student_reports 1"
  "bench_legacy_balances 1000"
  "bench_vinculo7_clinical 300 30"
  "dashboard.sh"
  "startup.sh"
)

# Every bench binary must be in the table above.
for b in "$build"/bench/bench_*; do
  [ -f "$b" ] && [ -x "$b" ] || continue
  n=$(basename "$b")
  case "$n" in bench_dashboard|bench_startup_to_login) continue ;; esac
  printf '%s\n' "${benches[@]}" | grep -q "^$n\( \|$\)" || { echo "$n is not in bench/run_all.sh"; exit 2; }
done

# The processes of session $1 (the session's leader excluded once it is gone).
session_procs() { ps -e -o pid=,sid=,args= | awk -v s="$1" '$2 == s { print }'; }

failed=0
for entry in "${benches[@]}"; do
  read -r name args <<<"$entry"
  [ -n "$filter" ] && [[ "$name" != *$filter* ]] && continue
  case "$name" in
    startup.sh) cmd=("$root/bench/startup.sh" "$build" 2) ;;
    *.sh) cmd=("$root/bench/$name" "$build") ;;
    *) cmd=("$build/bench/$name" $args) ;;
  esac
  log="$logs/${name%.sh}.log"
  start=$(date +%s)
  # setsid makes the bench the leader of a session of its own (it execs in place:
  # this script's background job is no group leader), so its pid is the session id.
  setsid timeout --kill-after=10 "$limit" "${cmd[@]}" >"$log" 2>&1 &
  sid=$!
  wait "$sid"
  rc=$?
  secs=$(( $(date +%s) - start ))
  # A server's or a peer's end may take a moment after its owner's.
  left=""
  for _ in $(seq 1 50); do
    left=$(session_procs "$sid")
    [ -z "$left" ] && break
    sleep 0.2
  done
  status=ok
  [ "$rc" -eq 0 ] || status="FAILED (status $rc)"
  [ "$rc" -eq 124 ] && status="FAILED (over ${limit} s)"
  if [ -n "$left" ]; then
    status="$status, LEFT PROCESSES BEHIND"
    echo "$left" >>"$log"
    echo "$left" | awk '{ print $1 }' | while read -r pid; do kill -9 "$pid" 2>/dev/null; done
  fi
  [ "$status" = ok ] || failed=$((failed + 1))
  printf '%-28s %4d s  %s\n' "$name" "$secs" "$status"
  if [ "$status" != ok ]; then
    sed 's/^/    /' "$log" | tail -15
  fi
done
echo "load average at the end: $(cut -d' ' -f1-3 /proc/loadavg)"
[ "$failed" -eq 0 ] && echo "every benchmark ran" || echo "$failed benchmark(s) failed"
exit $((failed > 0))
