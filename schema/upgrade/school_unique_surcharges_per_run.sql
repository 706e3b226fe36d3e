-- A charge carries at most one surcharge per run (movimientos_edocuenta's
-- recargo_de and its key with recargo_corrida), and presses of any months
-- meet at recargos_turno before they keep anything. Brings a school database
-- made before to the layout of school_recargos.sql; run with that database as
-- the default one (scripts/dbserver upgrade), after school_turns_and_steps.sql
-- (name order). Surcharge rows written before name no charge and stay as they
-- are. Running it again changes nothing.

SET @nubra_sql = IF(
  EXISTS (SELECT 1 FROM information_schema.TABLES
          WHERE TABLE_SCHEMA = DATABASE() AND TABLE_NAME = 'movimientos_edocuenta'),
  'ALTER TABLE movimientos_edocuenta ADD COLUMN IF NOT EXISTS recargo_de INT NULL,
     ADD UNIQUE KEY IF NOT EXISTS uk_recargo_de_corrida (recargo_de, recargo_corrida)',
  'DO 0');
PREPARE nubra_upgrade FROM @nubra_sql;
EXECUTE nubra_upgrade;
DEALLOCATE PREPARE nubra_upgrade;

CREATE TABLE IF NOT EXISTS recargos_turno (
  id TINYINT NOT NULL PRIMARY KEY,
  inicios INT NOT NULL DEFAULT 0
) ENGINE=InnoDB;
