-- Saves kept apart by rows they write (turno of students, groups and
-- employees), the surcharge run in steps (how far a run got, and the run that
-- surcharged a charge) and the dashboard's index of open charges. Brings a
-- school database made before to the layout of school_turnos.sql,
-- school_recargos.sql and school_tablero.sql; run with that database as the
-- default one (scripts/dbserver upgrade). Running it again changes nothing.

SET @nubra_sql = IF(
  EXISTS (SELECT 1 FROM information_schema.TABLES
          WHERE TABLE_SCHEMA = DATABASE() AND TABLE_NAME = 'alumnos'),
  'ALTER TABLE alumnos ADD COLUMN IF NOT EXISTS turno INT NOT NULL DEFAULT 0',
  'DO 0');
PREPARE nubra_upgrade FROM @nubra_sql;
EXECUTE nubra_upgrade;
DEALLOCATE PREPARE nubra_upgrade;

SET @nubra_sql = IF(
  EXISTS (SELECT 1 FROM information_schema.TABLES
          WHERE TABLE_SCHEMA = DATABASE() AND TABLE_NAME = 'grupos'),
  'ALTER TABLE grupos ADD COLUMN IF NOT EXISTS turno INT NOT NULL DEFAULT 0',
  'DO 0');
PREPARE nubra_upgrade FROM @nubra_sql;
EXECUTE nubra_upgrade;
DEALLOCATE PREPARE nubra_upgrade;

SET @nubra_sql = IF(
  EXISTS (SELECT 1 FROM information_schema.TABLES
          WHERE TABLE_SCHEMA = DATABASE() AND TABLE_NAME = 'empleados'),
  'ALTER TABLE empleados ADD COLUMN IF NOT EXISTS turno INT NOT NULL DEFAULT 0',
  'DO 0');
PREPARE nubra_upgrade FROM @nubra_sql;
EXECUTE nubra_upgrade;
DEALLOCATE PREPARE nubra_upgrade;

SET @nubra_sql = IF(
  EXISTS (SELECT 1 FROM information_schema.TABLES
          WHERE TABLE_SCHEMA = DATABASE() AND TABLE_NAME = 'recargos'),
  'ALTER TABLE recargos ADD COLUMN IF NOT EXISTS terminado TINYINT NOT NULL DEFAULT 1,
     ADD COLUMN IF NOT EXISTS ultima_matricula INT NOT NULL DEFAULT 0',
  'DO 0');
PREPARE nubra_upgrade FROM @nubra_sql;
EXECUTE nubra_upgrade;
DEALLOCATE PREPARE nubra_upgrade;

SET @nubra_sql = IF(
  EXISTS (SELECT 1 FROM information_schema.TABLES
          WHERE TABLE_SCHEMA = DATABASE() AND TABLE_NAME = 'movimientos_edocuenta'),
  'ALTER TABLE movimientos_edocuenta ADD COLUMN IF NOT EXISTS recargo_corrida INT NULL,
     ADD COLUMN IF NOT EXISTS abierto TINYINT AS (ec_cargo <> 0 AND diferencia > 0 AND status <> ''C'') VIRTUAL,
     ADD KEY IF NOT EXISTS ix_abierto_fecha (abierto, ec_fecha, idmov)',
  'DO 0');
PREPARE nubra_upgrade FROM @nubra_sql;
EXECUTE nubra_upgrade;
DEALLOCATE PREPARE nubra_upgrade;
