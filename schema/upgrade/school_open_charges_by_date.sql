-- The dashboard's index of open charges with every column its figures read
-- (abierto, ec_fecha, idmov, then diferencia, ec_matricula, ec_cargo, status),
-- in place of the one that held the due date alone. Brings a school database
-- made before to the layout of school_tablero.sql; run with that database as
-- the default one (scripts/dbserver upgrade). Running it again changes nothing.

SET @nubra_sql = IF(
  EXISTS (SELECT 1 FROM information_schema.TABLES
          WHERE TABLE_SCHEMA = DATABASE() AND TABLE_NAME = 'movimientos_edocuenta'),
  'ALTER TABLE movimientos_edocuenta
     ADD COLUMN IF NOT EXISTS abierto TINYINT AS (ec_cargo <> 0 AND diferencia > 0 AND status <> ''C'') VIRTUAL',
  'DO 0');
PREPARE nubra_upgrade FROM @nubra_sql;
EXECUTE nubra_upgrade;
DEALLOCATE PREPARE nubra_upgrade;

SET @nubra_sql = IF(
  EXISTS (SELECT 1 FROM information_schema.TABLES
          WHERE TABLE_SCHEMA = DATABASE() AND TABLE_NAME = 'movimientos_edocuenta')
  AND IFNULL((SELECT GROUP_CONCAT(COLUMN_NAME ORDER BY SEQ_IN_INDEX) FROM information_schema.STATISTICS
              WHERE TABLE_SCHEMA = DATABASE() AND TABLE_NAME = 'movimientos_edocuenta'
                AND INDEX_NAME = 'ix_abierto_fecha'), '')
      <> 'abierto,ec_fecha,idmov,diferencia,ec_matricula,ec_cargo,status',
  'ALTER TABLE movimientos_edocuenta DROP INDEX IF EXISTS ix_abierto_fecha,
     ADD KEY ix_abierto_fecha (abierto, ec_fecha, idmov, diferencia, ec_matricula, ec_cargo, status)',
  'DO 0');
PREPARE nubra_upgrade FROM @nubra_sql;
EXECUTE nubra_upgrade;
DEALLOCATE PREPARE nubra_upgrade;
