-- The advising files' student names held 200 characters; a whole name takes
-- up to 222 (see school_tutorias.sql). Brings a school database made before
-- to that layout; run with that database as the default one (scripts/dbserver
-- upgrade). Running it again changes nothing.

SET @nubra_sql = IF(
  EXISTS (SELECT 1 FROM information_schema.COLUMNS
          WHERE TABLE_SCHEMA = DATABASE() AND TABLE_NAME = 'asesorias'
            AND COLUMN_NAME = 'alumno' AND CHARACTER_MAXIMUM_LENGTH < 222),
  'ALTER TABLE asesorias MODIFY alumno VARCHAR(222) NOT NULL DEFAULT ''''',
  'DO 0');
PREPARE nubra_upgrade FROM @nubra_sql;
EXECUTE nubra_upgrade;
DEALLOCATE PREPARE nubra_upgrade;
