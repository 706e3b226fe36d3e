-- The surcharge run keeps what each of its charges drew when it began
-- (recargos_cargos). Brings a school database made before to the layout of
-- school_recargos.sql; run with that database as the default one
-- (scripts/dbserver upgrade). Running it again changes nothing.

SET @nubra_sql = IF(
  EXISTS (SELECT 1 FROM information_schema.TABLES
          WHERE TABLE_SCHEMA = DATABASE() AND TABLE_NAME = 'recargos'),
  'CREATE TABLE IF NOT EXISTS recargos_cargos (
     id_recargo INT NOT NULL,
     ec_matricula INT NOT NULL,
     idmov INT NOT NULL,
     importe DECIMAL(12,2) NOT NULL,
     PRIMARY KEY (id_recargo, ec_matricula, idmov),
     KEY ix_alumno (ec_matricula)
   ) ENGINE=InnoDB',
  'DO 0');
PREPARE nubra_upgrade FROM @nubra_sql;
EXECUTE nubra_upgrade;
DEALLOCATE PREPARE nubra_upgrade;

-- The look-up of a student's kept surcharges, on a table made without it.
SET @nubra_sql = IF(
  EXISTS (SELECT 1 FROM information_schema.TABLES
          WHERE TABLE_SCHEMA = DATABASE() AND TABLE_NAME = 'recargos_cargos'),
  'ALTER TABLE recargos_cargos ADD KEY IF NOT EXISTS ix_alumno (ec_matricula)',
  'DO 0');
PREPARE nubra_upgrade FROM @nubra_sql;
EXECUTE nubra_upgrade;
DEALLOCATE PREPARE nubra_upgrade;
