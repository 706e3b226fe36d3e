-- Every table has a primary key, as a cluster replicates it safely (Galera's
-- wsrep_mode=REQUIRED_PRIMARY_KEY refuses tables without one). Brings a school
-- database made before to the layout of school_asignaciones.sql,
-- school_calificaciones.sql and school_documentos.sql; run with that database
-- as the default one (scripts/dbserver upgrade). Running it again changes nothing.

-- The unique keys become the primary keys: their columns are NOT NULL and
-- their rows are unique already.
SET @nubra_sql = IF(
  EXISTS (SELECT 1 FROM information_schema.TABLES
          WHERE TABLE_SCHEMA = DATABASE() AND TABLE_NAME = 'relacion_maestros_grupo')
  AND NOT EXISTS (SELECT 1 FROM information_schema.TABLE_CONSTRAINTS
                  WHERE TABLE_SCHEMA = DATABASE() AND TABLE_NAME = 'relacion_maestros_grupo'
                    AND CONSTRAINT_TYPE = 'PRIMARY KEY'),
  'ALTER TABLE relacion_maestros_grupo DROP INDEX IF EXISTS uk_grupo_ciclo_maestro_materia,
     ADD PRIMARY KEY (id_grupo, ciclo_escolar, id_maestro, id_materia)',
  'DO 0');
PREPARE nubra_upgrade FROM @nubra_sql;
EXECUTE nubra_upgrade;
DEALLOCATE PREPARE nubra_upgrade;

SET @nubra_sql = IF(
  EXISTS (SELECT 1 FROM information_schema.TABLES
          WHERE TABLE_SCHEMA = DATABASE() AND TABLE_NAME = 'captura_calificaciones')
  AND NOT EXISTS (SELECT 1 FROM information_schema.TABLE_CONSTRAINTS
                  WHERE TABLE_SCHEMA = DATABASE() AND TABLE_NAME = 'captura_calificaciones'
                    AND CONSTRAINT_TYPE = 'PRIMARY KEY'),
  'ALTER TABLE captura_calificaciones DROP INDEX IF EXISTS uk_alumno_ciclo_materia,
     ADD PRIMARY KEY (matricula, ciclo, id_materia)',
  'DO 0');
PREPARE nubra_upgrade FROM @nubra_sql;
EXECUTE nubra_upgrade;
DEALLOCATE PREPARE nubra_upgrade;

-- The delivered documents get a key of their own, invisible: SELECT * and
-- inserts without a column list see the two columns they always saw.
SET @nubra_sql = IF(
  EXISTS (SELECT 1 FROM information_schema.TABLES
          WHERE TABLE_SCHEMA = DATABASE() AND TABLE_NAME = 'documentos_alumnos')
  AND NOT EXISTS (SELECT 1 FROM information_schema.TABLE_CONSTRAINTS
                  WHERE TABLE_SCHEMA = DATABASE() AND TABLE_NAME = 'documentos_alumnos'
                    AND CONSTRAINT_TYPE = 'PRIMARY KEY'),
  'ALTER TABLE documentos_alumnos ADD COLUMN id INT NOT NULL AUTO_INCREMENT INVISIBLE PRIMARY KEY',
  'DO 0');
PREPARE nubra_upgrade FROM @nubra_sql;
EXECUTE nubra_upgrade;
DEALLOCATE PREPARE nubra_upgrade;
