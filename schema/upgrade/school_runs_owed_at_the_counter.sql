-- A surcharge run's kept surcharges become owed in a short transaction of
-- their own that writes the receipt counter (recargos.folio_inicio and
-- vigente, docfolios.corridas_iniciadas). Brings a school database made
-- before to the layout of school_recargos.sql and school_folios.sql; run with
-- that database as the default one (scripts/dbserver upgrade). A run that the
-- version before left unfinished kept its start values in the step that made
-- them owed: it stays owed. Running it again changes nothing.

-- Read before the columns go in: whether this database's unfinished runs
-- were left by the version before.
SET @nubra_owed = IF(
  EXISTS (SELECT 1 FROM information_schema.COLUMNS
          WHERE TABLE_SCHEMA = DATABASE() AND TABLE_NAME = 'recargos' AND COLUMN_NAME = 'terminado')
  AND NOT EXISTS (SELECT 1 FROM information_schema.COLUMNS
                  WHERE TABLE_SCHEMA = DATABASE() AND TABLE_NAME = 'recargos' AND COLUMN_NAME = 'vigente'),
  'UPDATE recargos SET folio_inicio = 0, vigente = 1 WHERE terminado = 0',
  'DO 0');

SET @nubra_sql = IF(
  EXISTS (SELECT 1 FROM information_schema.TABLES
          WHERE TABLE_SCHEMA = DATABASE() AND TABLE_NAME = 'recargos'),
  'ALTER TABLE recargos ADD COLUMN IF NOT EXISTS folio_inicio INT NULL,
     ADD COLUMN IF NOT EXISTS vigente TINYINT NOT NULL DEFAULT 0',
  'DO 0');
PREPARE nubra_upgrade FROM @nubra_sql;
EXECUTE nubra_upgrade;
DEALLOCATE PREPARE nubra_upgrade;

PREPARE nubra_upgrade FROM @nubra_owed;
EXECUTE nubra_upgrade;
DEALLOCATE PREPARE nubra_upgrade;

SET @nubra_sql = IF(
  EXISTS (SELECT 1 FROM information_schema.TABLES
          WHERE TABLE_SCHEMA = DATABASE() AND TABLE_NAME = 'docfolios'),
  'ALTER TABLE docfolios ADD COLUMN IF NOT EXISTS corridas_iniciadas INT NOT NULL DEFAULT 0',
  'DO 0');
PREPARE nubra_upgrade FROM @nubra_sql;
EXECUTE nubra_upgrade;
DEALLOCATE PREPARE nubra_upgrade;
