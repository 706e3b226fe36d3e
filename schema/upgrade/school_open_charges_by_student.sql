-- The index of each student's open charges in due order (ix_alumno_abierto),
-- by which the reads that pay them touch no paid row. Brings a school
-- database made before to the layout of school_tablero.sql; run with that
-- database as the default one (scripts/dbserver upgrade), after
-- school_open_charges_by_date.sql (name order), which adds `abierto` (a
-- database whose `abierto` was dropped keeps the index without it: it is made
-- again). Running it again changes nothing.

SET @nubra_sql = IF(
  EXISTS (SELECT 1 FROM information_schema.TABLES
          WHERE TABLE_SCHEMA = DATABASE() AND TABLE_NAME = 'movimientos_edocuenta')
  AND IFNULL((SELECT GROUP_CONCAT(COLUMN_NAME ORDER BY SEQ_IN_INDEX) FROM information_schema.STATISTICS
              WHERE TABLE_SCHEMA = DATABASE() AND TABLE_NAME = 'movimientos_edocuenta'
                AND INDEX_NAME = 'ix_alumno_abierto'), '')
      <> 'ec_matricula,abierto,fecha_aux_recargos,ec_idconcepto,idmov',
  'ALTER TABLE movimientos_edocuenta DROP INDEX IF EXISTS ix_alumno_abierto,
     ADD KEY ix_alumno_abierto (ec_matricula, abierto, fecha_aux_recargos, ec_idconcepto, idmov)',
  'DO 0');
PREPARE nubra_upgrade FROM @nubra_sql;
EXECUTE nubra_upgrade;
DEALLOCATE PREPARE nubra_upgrade;
