-- The date of a substitution held as text "yyyy/mm/dd" in place of a DATE.
-- Brings a school database made before to the layout of school_personal.sql;
-- run with that database as the default one (scripts/dbserver upgrade).
-- Running it again changes nothing.

SET @nubra_sql = IF(
  EXISTS (SELECT 1 FROM information_schema.COLUMNS
          WHERE TABLE_SCHEMA = DATABASE() AND TABLE_NAME = 'suplencias' AND COLUMN_NAME = 'fecha'
            AND DATA_TYPE = 'date'),
  'ALTER TABLE suplencias MODIFY fecha VARCHAR(10) NOT NULL',
  'DO 0');
PREPARE nubra_upgrade FROM @nubra_sql;
EXECUTE nubra_upgrade;
DEALLOCATE PREPARE nubra_upgrade;

-- The DATE's text was "yyyy-mm-dd".
SET @nubra_sql = IF(
  EXISTS (SELECT 1 FROM information_schema.TABLES
          WHERE TABLE_SCHEMA = DATABASE() AND TABLE_NAME = 'suplencias'),
  'UPDATE suplencias SET fecha = REPLACE(fecha, ''-'', ''/'') WHERE fecha LIKE ''____-__-__''',
  'DO 0');
PREPARE nubra_upgrade FROM @nubra_sql;
EXECUTE nubra_upgrade;
DEALLOCATE PREPARE nubra_upgrade;
