-- Students and their enrolment events.

CREATE TABLE alumnos (
  matricula INT NOT NULL AUTO_INCREMENT PRIMARY KEY,
  apellidop VARCHAR(60) NOT NULL DEFAULT '',
  apellidom VARCHAR(60) NOT NULL DEFAULT '',
  nombres VARCHAR(100) NOT NULL DEFAULT '',
  sexo VARCHAR(10) NOT NULL DEFAULT '',
  ciudad_nacimiento VARCHAR(40) NOT NULL DEFAULT '',
  fecha_nacimiento DATE NULL,
  -- Wide enough for the CURP look-up's not-found text as well.
  curp VARCHAR(30) NOT NULL DEFAULT '',
  id_nivel INT NULL,
  id_grado INT NULL,
  id_grupo INT NULL,
  ciclo_escolar VARCHAR(9) NOT NULL DEFAULT '',
  ciclo_reinsc VARCHAR(9) NOT NULL DEFAULT '',
  tipo_insc VARCHAR(20) NOT NULL DEFAULT 'Preinscripción',
  status VARCHAR(10) NOT NULL DEFAULT 'Activo',
  aut_beca_sep VARCHAR(2) NOT NULL DEFAULT 'NO',
  descuento_beca_sep DECIMAL(6,2) NULL,
  aut_beca_emp VARCHAR(10) NOT NULL DEFAULT '',
  descuento_beca_emp DECIMAL(6,2) NULL,
  descripcion TEXT NULL,
  beca_inscripcion TINYINT NOT NULL DEFAULT 0,
  id_papa INT NULL,
  estancia TINYINT NOT NULL DEFAULT 0,
  comedor TINYINT NOT NULL DEFAULT 0,
  fecha_comedor DATE NULL,
  comedor_generado VARCHAR(1) NOT NULL DEFAULT '0',
  dias_recargos INT NULL,
  esc_procedencia VARCHAR(100) NOT NULL DEFAULT '',
  esc_publica VARCHAR(2) NOT NULL DEFAULT 'NO',
  ult_promedio VARCHAR(10) NOT NULL DEFAULT '',
  fecha_inscripcion DATE NULL,
  fecha_reinscripcion DATE NULL,
  observaciones TEXT NULL,
  factura VARCHAR(2) NOT NULL DEFAULT 'NO',
  cliente_fiscal INT NULL,
  folio_reloj_checador VARCHAR(20) NOT NULL DEFAULT '',
  correo_sistema VARCHAR(100) NOT NULL DEFAULT '',
  password VARCHAR(60) NOT NULL DEFAULT '',
  referencia VARCHAR(30) NOT NULL DEFAULT '',
  referencia_libros VARCHAR(30) NOT NULL DEFAULT '',
  referencia_uniformes VARCHAR(30) NOT NULL DEFAULT '',
  referencia_antigua VARCHAR(30) NOT NULL DEFAULT '',
  ahorro_por_transferencia TINYINT NOT NULL DEFAULT 0,
  referencia_ahorro VARCHAR(18) NOT NULL DEFAULT '',
  banco_ahorro VARCHAR(60) NOT NULL DEFAULT '',
  titular_ahorro VARCHAR(100) NOT NULL DEFAULT '',
  sorteo VARCHAR(1) NOT NULL DEFAULT '',
  -- A CURP belongs to one student; "EXTRANJERO" (born abroad) is shared.
  curp_unica VARCHAR(30) AS (IF(TRIM(curp) IN ('', 'EXTRANJERO'), NULL, TRIM(curp))) PERSISTENT,
  UNIQUE KEY uk_curp (curp_unica),
  KEY ix_ciclo_status (ciclo_escolar, status, tipo_insc),
  KEY ix_nombre (apellidop, apellidom, nombres),
  KEY ix_grupo (id_grupo),
  KEY ix_nivel (id_nivel),
  KEY ix_papa (id_papa),
  KEY ix_curp (curp),
  KEY ix_referencia (referencia),
  KEY ix_referencia_libros (referencia_libros),
  KEY ix_referencia_uniformes (referencia_uniformes),
  KEY ix_referencia_antigua (referencia_antigua)
) ENGINE=InnoDB;

CREATE TABLE historial_insc (
  id INT NOT NULL AUTO_INCREMENT PRIMARY KEY,
  matricula_alumno INT NOT NULL,
  status VARCHAR(20) NOT NULL DEFAULT '',
  fecha DATE NULL,
  id_usuario INT NULL,
  ciclo_escolar VARCHAR(9) NOT NULL DEFAULT '',
  cuota_generada VARCHAR(1) NOT NULL DEFAULT '0',
  KEY ix_alumno_ciclo (matricula_alumno, ciclo_escolar)
) ENGINE=InnoDB;

-- The codes of the people allowed to authorise a company scholarship (short
-- capital initials), in display order. Kept by the school's office.
CREATE TABLE autorizadores_beca (
  id INT NOT NULL AUTO_INCREMENT PRIMARY KEY,
  codigo VARCHAR(10) NOT NULL,
  UNIQUE KEY uk_codigo (codigo)
) ENGINE=InnoDB;
