-- Document counters. The row "Recibo" numbers the receipts: its folio is the
-- number the next receipt takes (NULL counts as 1).

CREATE TABLE docfolios (
  id INT NOT NULL AUTO_INCREMENT PRIMARY KEY,
  documento VARCHAR(40) NOT NULL,
  folio INT NULL,
  UNIQUE KEY uk_documento (documento)
) ENGINE=InnoDB;
