-- The audit log's documento held 100 characters; the longest key a caller
-- passes takes 200 (see school.sql). Brings a school database made before to
-- that layout; run with that database as the default one (scripts/dbserver
-- upgrade). Running it again changes nothing.

SET @nubra_sql = IF(
  EXISTS (SELECT 1 FROM information_schema.COLUMNS
          WHERE TABLE_SCHEMA = DATABASE() AND TABLE_NAME = 'log'
            AND COLUMN_NAME = 'documento' AND CHARACTER_MAXIMUM_LENGTH < 200),
  'ALTER TABLE log MODIFY documento VARCHAR(200) NOT NULL DEFAULT ''''',
  'DO 0');
PREPARE nubra_upgrade FROM @nubra_sql;
EXECUTE nubra_upgrade;
DEALLOCATE PREPARE nubra_upgrade;
