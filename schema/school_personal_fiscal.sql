-- An employee's fiscal data (one row per employee: a save inserts or updates
-- it) and service record (one row per event).

CREATE TABLE empleados_fiscal (
  id INT NOT NULL AUTO_INCREMENT PRIMARY KEY,
  id_empleado INT NOT NULL,
  nombre_fiscal VARCHAR(150) NOT NULL DEFAULT '',
  rfc VARCHAR(16) NOT NULL DEFAULT '',
  calle VARCHAR(100) NOT NULL DEFAULT '',
  num_int VARCHAR(20) NOT NULL DEFAULT '',
  num_ext VARCHAR(20) NOT NULL DEFAULT '',
  colonia VARCHAR(80) NOT NULL DEFAULT '',
  cp VARCHAR(10) NOT NULL DEFAULT '',
  estado VARCHAR(60) NOT NULL DEFAULT '',
  municipio VARCHAR(80) NOT NULL DEFAULT '',
  pais VARCHAR(60) NOT NULL DEFAULT '',
  UNIQUE KEY uk_empleado (id_empleado)
) ENGINE=InnoDB;

CREATE TABLE hoja_servicio (
  id INT NOT NULL AUTO_INCREMENT PRIMARY KEY,
  id_empleado INT NOT NULL,
  fecha_registro DATE NULL,
  ciclo_escolar VARCHAR(9) NOT NULL DEFAULT '',
  actividad VARCHAR(30) NOT NULL DEFAULT '',
  detalles TEXT NULL,
  KEY ix_empleado (id_empleado, id)
) ENGINE=InnoDB;
