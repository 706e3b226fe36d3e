-- The monthly surcharge runs: one row per cycle and month.

CREATE TABLE recargos (
  id INT NOT NULL AUTO_INCREMENT PRIMARY KEY,
  mes INT NOT NULL,
  num_alum_recargos INT NOT NULL DEFAULT 0,
  cantidad DECIMAL(12,2) NOT NULL DEFAULT 0,
  usuario VARCHAR(45) NOT NULL DEFAULT '',
  fecha DATE NULL,
  ciclo_escolar VARCHAR(9) NOT NULL DEFAULT '',
  UNIQUE KEY uk_ciclo_mes (ciclo_escolar, mes)
) ENGINE=InnoDB;
