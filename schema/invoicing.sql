-- Web-invoicing database ("facturacion"), read only for this program. Its
-- layout is kept outside the system; these stand-in tables hold the columns
-- the program reads.

CREATE TABLE registro (
  usuario VARCHAR(40) NOT NULL PRIMARY KEY,   -- the invoicing key: school code + matricula
  homo VARCHAR(10) NOT NULL,                  -- the school code
  KEY ix_homo (homo)
) ENGINE=InnoDB;

CREATE TABLE solicitudes (
  id INT NOT NULL AUTO_INCREMENT PRIMARY KEY,
  matricula VARCHAR(40) NOT NULL,             -- school code + matricula
  estado VARCHAR(2) NOT NULL DEFAULT '3',     -- "3" in process, "1" issued, "0" cancelled
  recibo INT NULL,
  fecha DATETIME NULL,
  year INT NULL,
  mes INT NULL,
  KEY ix_matricula (matricula)
) ENGINE=InnoDB;

CREATE TABLE facturas (
  id INT NOT NULL AUTO_INCREMENT PRIMARY KEY,
  homoclave VARCHAR(40) NOT NULL,             -- the student's invoicing key
  id_solicitud INT NULL,
  recibo INT NULL,
  folio VARCHAR(20) NOT NULL DEFAULT '',
  fecha DATETIME NULL,                        -- issue date
  KEY ix_homoclave (homoclave, fecha),
  KEY ix_solicitud (id_solicitud)
) ENGINE=InnoDB;
