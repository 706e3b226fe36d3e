#!/usr/bin/env bash
# Dashboard benchmark: 83 ledger rows per student over five cycles (3,000
# students: 249,000 rows; 20,000: 1.66 million), 30 refreshes beside the bare
# reads of the same rows (bench/dashboard.cpp).
# Usage: bench/dashboard.sh [BUILD_DIR] [students, or several joined by commas: 3000,20000]
# NUBRA_BENCH_POOL sets the server's buffer pool (default 1G); NUBRA_BENCH_EXPLAIN=1
# prints the server's plans of the figures' statements.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build}
sizes=${2:-3000}
dir=$(mktemp -d /tmp/nubra-bench-XXXX)
port=$(python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1",0)); print(s.getsockname()[1])')
export NUBRA_DB_USER=nubra NUBRA_DB_PASSWORD=bench
trap '"$root/scripts/dbserver" stop "$dir"; rm -rf "$dir"' EXIT
"$root/scripts/dbserver" start "$dir" "$port" --innodb-buffer-pool-size="${NUBRA_BENCH_POOL:-1G}"
(umask 077; cat >"$dir/nubra.ini" <<INI
puerto_bd=$port
[cuenta_bd]
usuario=nubra
password=bench
INI
)
for students in ${sizes//,/ }; do
  "$root/scripts/dbserver" create "$dir" MCE:brz_montalbo
  # Per student and cycle ~16-17 rows: charges (most paid) and payments.
  "$root/scripts/dbserver" sql "$dir" aulario_MCE <<SQL
INSERT INTO alumnos (apellidop, nombres, ciclo_escolar, status, tipo_insc)
  SELECT CONCAT('AP', seq), 'NOMBRE', '2026-2027', IF(seq % 20 = 0, 'Baja', 'Activo'), IF(seq % 15 = 0, 'Preinscripción', 'Inscripción')
  FROM seq_1_to_$students;
INSERT INTO movimientos_edocuenta (ec_matricula, ec_idconcepto, ec_concepto, ec_ciclo_escolar, ec_fecha, fecha_aux_recargos,
                                   ec_cargo, ec_abono, aplicado, diferencia, status, num_recibo)
  SELECT a.seq, IF(m.seq <= 10, CAST(m.seq AS CHAR), 'EFECTIVO'), IF(m.seq <= 10, 'MENSUALIDAD', 'PAGO MENSUALIDAD'),
         CONCAT(2021 + c.seq, '-', 2022 + c.seq),
         DATE_ADD(MAKEDATE(2021 + c.seq, 213), INTERVAL (m.seq - 1) MONTH),
         DATE_ADD(MAKEDATE(2021 + c.seq, 213), INTERVAL (m.seq - 1) MONTH),
         IF(m.seq <= 10, 1500, 0), IF(m.seq <= 10, 0, 1500),
         IF(m.seq <= 10, IF(c.seq < 5 OR m.seq < 4, 1500, 0), 0),
         IF(m.seq <= 10, IF(c.seq < 5 OR m.seq < 4, 0, 1500), 0),
         IF((a.seq + m.seq) % 97 = 0, 'C', '0'), IF(m.seq <= 10, NULL, a.seq * 100 + m.seq)
  FROM seq_1_to_$students a, seq_1_to_17 m, seq_1_to_5 c
  WHERE m.seq <= 10 OR m.seq - 10 <= IF(c.seq < 5, 7, 5);
ANALYZE TABLE movimientos_edocuenta, alumnos;
SQL
  if [ -n "${NUBRA_BENCH_EXPLAIN:-}" ]; then
    "$root/scripts/dbserver" sql "$dir" aulario_MCE <<'SQL'
EXPLAIN SELECT COALESCE(SUM(diferencia), 0), COUNT(DISTINCT ec_matricula), COUNT(*) FROM movimientos_edocuenta FORCE INDEX (ix_abierto_fecha)
  WHERE abierto = 1 AND ec_fecha <= '2026-12-15' AND ec_cargo <> 0 AND diferencia > 0 AND status <> 'C';
EXPLAIN SELECT ec_matricula FROM movimientos_edocuenta FORCE INDEX (ix_abierto_fecha) WHERE abierto = 1 AND ec_fecha <= '2026-12-15'
  AND ec_cargo <> 0 AND diferencia > 0 AND status <> 'C' ORDER BY ec_fecha, idmov LIMIT 1;
SQL
  fi
  NUBRA_SETTINGS="$dir/nubra.ini" "$build/bench/bench_dashboard" "$students"
done
