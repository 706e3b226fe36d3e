#!/usr/bin/env bash
# Start-up benchmark: process start to login shown (ms), over N runs, with
# when main was reached, the creation of the forms under the splash and what
# its eight pauses took (800 ms due); and the statements of one successful login.
# Usage: bench/startup.sh BUILD_DIR [N]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build}; runs=${2:-10}
dir=$(mktemp -d /tmp/nubra-bench-XXXX)
port=$(python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1",0)); print(s.getsockname()[1])')
export NUBRA_DB_USER=nubra NUBRA_DB_PASSWORD=bench NUBRA_SURVEY_USER=encuesta NUBRA_SURVEY_PASSWORD=bench
export NUBRA_INVOICING_USER=facturacion NUBRA_INVOICING_PASSWORD=bench
trap '"$root/scripts/dbserver" stop "$dir"; rm -rf "$dir"' EXIT
"$root/scripts/dbserver" start "$dir" "$port"
"$root/scripts/dbserver" create "$dir" MCE:brz_montalbo MNO:brz_norte
for f in "$root"/schema/demo*.sql; do "$root/scripts/dbserver" sql "$dir" <"$f"; done
(umask 077; cat >"$dir/nubra.ini" <<INI
servidor_lan=
servidor_internet=127.0.0.1
puerto_bd=$port
[cuenta_bd]
usuario=nubra
password=bench
[cuenta_encuesta]
usuario=encuesta
password=bench
INI
)
export NUBRA_SETTINGS="$dir/nubra.ini" QT_QPA_PLATFORM=${QT_QPA_PLATFORM:-offscreen}
echo "load average: $(cut -d' ' -f1-3 /proc/loadavg)"
for i in $(seq 1 "$runs"); do
  NUBRA_BENCH_T0=$(date +%s%N) "$build/bench/bench_startup_to_login"
done 2>/dev/null | awk '/main_reached_ms/ {m[n+0]=$2} /create_forms_ms/ {f[n+0]=$2} /pauses_ms/ {p[n+0]=$2} /login_shown_ms/ {t[n++]=$2}
  /statements/ {s[$1]=$2}
  function med(a,  k, b) { for (k = 0; k < n; k++) b[k + 1] = a[k] + 0; asort(b); return b[int((n + 1) / 2)] }
  function mn(a,  k, b) { for (k = 0; k < n; k++) b[k + 1] = a[k] + 0; asort(b); return b[1] }
  function mx(a,  k, b) { for (k = 0; k < n; k++) b[k + 1] = a[k] + 0; asort(b); return b[n] }
  END { printf "runs %d, login shown after: median %.1f ms, min %.1f ms, max %.1f ms\n", n, med(t), mn(t), mx(t);
        printf "medians: main reached %.1f ms; forms created in %.1f ms, of which the eight pauses %.1f ms (min %.1f, max %.1f; due 800)\n",
               med(m), med(f), med(p), mn(p), mx(p);
        for (k in s) print k, s[k] }'
echo "load average: $(cut -d' ' -f1-3 /proc/loadavg)"
