-- The monthly surcharge runs: one row per cycle and month. The run goes in
-- short steps, each its own transaction: the row says how far it got
-- (ultima_matricula, the last student gone through) and whether it is done;
-- every step writes it, so two workstations never run one step at once.
-- folio_inicio is the receipt number the run's read of its start values
-- began at (NULL: not read yet); vigente says its kept surcharges are owed,
-- set once the receipts numbered since that read are kept afresh.

CREATE TABLE recargos (
  id INT NOT NULL AUTO_INCREMENT PRIMARY KEY,
  mes INT NOT NULL,
  num_alum_recargos INT NOT NULL DEFAULT 0,
  cantidad DECIMAL(12,2) NOT NULL DEFAULT 0,
  usuario VARCHAR(45) NOT NULL DEFAULT '',
  fecha DATE NULL,
  ciclo_escolar VARCHAR(9) NOT NULL DEFAULT '',
  terminado TINYINT NOT NULL DEFAULT 1,
  ultima_matricula INT NOT NULL DEFAULT 0,
  folio_inicio INT NULL,
  vigente TINYINT NOT NULL DEFAULT 0,
  UNIQUE KEY uk_ciclo_mes (ciclo_escolar, mes)
) ENGINE=InnoDB;

-- The run that wrote a surcharge row, and the last run that surcharged a
-- charge: the step writes the charge it surcharges, as a receipt paying it
-- does, so the two are ordered by the charge row itself (also on a cluster,
-- whose certification sees written rows only). recargo_de is the charge a
-- surcharge row surcharges: a charge carries at most one surcharge per run
-- (uk_recargo_de_corrida), whichever path writes it and however often.
ALTER TABLE movimientos_edocuenta
  ADD COLUMN recargo_corrida INT NULL,
  ADD COLUMN recargo_de INT NULL,
  ADD UNIQUE KEY uk_recargo_de_corrida (recargo_de, recargo_corrida);

-- What each charge of a run drew when the run began (the surcharge of what it
-- owed then), kept as the run begins: every step writes its surcharges
-- from here, whatever was paid or changed since; a payment of a student
-- looks up here (ix_alumno) what it must collect first. Removed when the run ends.
CREATE TABLE recargos_cargos (
  id_recargo INT NOT NULL,
  ec_matricula INT NOT NULL,
  idmov INT NOT NULL,
  importe DECIMAL(12,2) NOT NULL,
  PRIMARY KEY (id_recargo, ec_matricula, idmov),
  KEY ix_alumno (ec_matricula)
) ENGINE=InnoDB;

-- Where presses of any months meet: the transaction that inserts a month's
-- run and keeps its start values writes this one row first, so of two such
-- presses one waits for the other's to commit (on a cluster one is certified
-- against the other and runs again) and then finds that run unfinished and
-- finishes it before its own month. At most one run keeps at a time.
CREATE TABLE recargos_turno (
  id TINYINT NOT NULL PRIMARY KEY,
  inicios INT NOT NULL DEFAULT 0
) ENGINE=InnoDB;
