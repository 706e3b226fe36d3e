-- Fee concepts and the fee plan: which concept each level pays in a cycle, at
-- what price, when it falls due and whether it draws a monthly surcharge.

CREATE TABLE cuotas_concepto (
  id INT NOT NULL AUTO_INCREMENT PRIMARY KEY,
  concepto VARCHAR(100) NOT NULL DEFAULT '',
  frecuencia_de_pago VARCHAR(10) NOT NULL DEFAULT '',
  orden INT NOT NULL DEFAULT 0,
  dia_aplicar VARCHAR(2) NOT NULL DEFAULT '',
  mes_aplicar VARCHAR(12) NOT NULL DEFAULT '',
  -- Names compare without regard to case or accents (the database collation).
  UNIQUE KEY uk_concepto (concepto)
) ENGINE=InnoDB;

CREATE TABLE relacion_nivel_cuotas_concepto (
  id INT NOT NULL AUTO_INCREMENT PRIMARY KEY,
  id_cuotas_concepto INT NOT NULL,
  id_nivel INT NOT NULL,
  es_cuota VARCHAR(2) NOT NULL DEFAULT 'SI',
  precio DECIMAL(12,2) NOT NULL DEFAULT 0,
  dia_aplicar VARCHAR(2) NOT NULL DEFAULT '',
  mes_aplicar VARCHAR(12) NOT NULL DEFAULT '',
  fecha_pago DATE NULL,
  recargo TINYINT NOT NULL DEFAULT 0,
  porc_recargo DECIMAL(18,9) NOT NULL DEFAULT 0,
  dia VARCHAR(2) NOT NULL DEFAULT '',
  ciclo_actual VARCHAR(9) NOT NULL DEFAULT '',
  -- Carried by plans brought over from the previous system; no screen writes
  -- it. The generation orders rows of one due date by it, descending.
  mes1 INT NULL,
  -- One row per cycle, level and concept.
  UNIQUE KEY uk_ciclo_nivel_concepto (ciclo_actual, id_nivel, id_cuotas_concepto),
  KEY ix_nivel_ciclo (id_nivel, ciclo_actual),
  KEY ix_concepto (id_cuotas_concepto)
) ENGINE=InnoDB;
