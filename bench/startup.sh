#!/usr/bin/env bash
# Start-up benchmark: process start to login shown (ms), over N runs, and the
# statements of one successful login. Usage: bench/startup.sh BUILD_DIR [N]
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
cat >"$dir/nubra.ini" <<INI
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
export NUBRA_SETTINGS="$dir/nubra.ini" QT_QPA_PLATFORM=${QT_QPA_PLATFORM:-offscreen}
for i in $(seq 1 "$runs"); do
  NUBRA_BENCH_T0=$(date +%s%N) "$build/bench/bench_startup_to_login"
done | awk '/login_shown_ms/ {t[n++]=$2} /statements/ {s[$1]=$2}
  END { asort(t); printf "runs %d, login shown after: median %.1f ms, min %.1f ms, max %.1f ms\n", n, t[int((n+1)/2)], t[1], t[n];
        for (k in s) print k, s[k] }'
