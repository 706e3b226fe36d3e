-- A charge carries at most one surcharge per run (movimientos_edocuenta's
-- recargo_de and its key with recargo_corrida), and presses of any months
-- meet at recargos_turno before they keep anything. Brings a school database
-- made before to the layout of school_recargos.sql; run with that database as
-- the default one (scripts/dbserver upgrade), after school_turns_and_steps.sql
-- (name order). A surcharge row written before gets the charge it surcharges
-- (recargo_de), as school_0_surcharges_name_one_charge.sql finds it (that
-- file stops the upgrade first where a row names no single charge): an
-- unfinished run then finds what it wrote by its key, and a row that matches
-- no charge stays as it is. Running it again changes nothing.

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

-- The same matching as school_0_surcharges_name_one_charge.sql; keep the two alike.
SET @nubra_sql = IF(
  EXISTS (SELECT 1 FROM information_schema.COLUMNS WHERE TABLE_SCHEMA = DATABASE()
          AND TABLE_NAME = 'movimientos_edocuenta' AND COLUMN_NAME = 'recargo_corrida')
  AND EXISTS (SELECT 1 FROM information_schema.COLUMNS WHERE TABLE_SCHEMA = DATABASE()
              AND TABLE_NAME = 'recargos' AND COLUMN_NAME = 'ciclo_escolar')
  AND EXISTS (SELECT 1 FROM information_schema.TABLES WHERE TABLE_SCHEMA = DATABASE()
              AND TABLE_NAME = 'recargos_cargos'),
  'UPDATE movimientos_edocuenta t JOIN (
     SELECT s.idmov AS surcharge, COUNT(e.idmov) AS charges, MIN(e.idmov) AS charge
     FROM movimientos_edocuenta s JOIN recargos r ON r.id = s.recargo_corrida
     JOIN movimientos_edocuenta e ON e.ec_matricula = s.ec_matricula AND e.ec_ciclo_escolar = r.ciclo_escolar
       AND e.ec_idconcepto <> ''0'' AND e.ec_cargo <> 0
       AND s.ec_concepto COLLATE utf8mb4_bin = LEFT(CONCAT(''RECARGO '', e.ec_concepto), 150) COLLATE utf8mb4_bin
       AND (NOT EXISTS (SELECT 1 FROM recargos_cargos k WHERE k.id_recargo = r.id AND k.ec_matricula = s.ec_matricula)
            OR EXISTS (SELECT 1 FROM recargos_cargos k WHERE k.id_recargo = r.id AND k.idmov = e.idmov))
     WHERE s.ec_idconcepto = ''0'' AND s.ec_cargo <> 0 AND s.recargo_de IS NULL
     GROUP BY s.idmov) n ON n.surcharge = t.idmov
   SET t.recargo_de = n.charge WHERE n.charges = 1 AND t.recargo_de IS NULL',
  'DO 0');
PREPARE nubra_upgrade FROM @nubra_sql;
EXECUTE nubra_upgrade;
DEALLOCATE PREPARE nubra_upgrade;
