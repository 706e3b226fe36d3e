-- Document counters. The row "Recibo" numbers the receipts: its folio is the
-- number the next receipt takes (NULL counts as 1). Its corridas_iniciadas
-- counts the surcharge runs whose kept surcharges became owed: such a run
-- writes the row as it begins, so a payment that holds the counter reads in
-- its own row whether a run began since it looked.

CREATE TABLE docfolios (
  id INT NOT NULL AUTO_INCREMENT PRIMARY KEY,
  documento VARCHAR(40) NOT NULL,
  folio INT NULL,
  corridas_iniciadas INT NOT NULL DEFAULT 0,
  UNIQUE KEY uk_documento (documento)
) ENGINE=InnoDB;
