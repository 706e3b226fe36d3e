-- Rights per user: catalogue rights and special authorizations.

CREATE TABLE permisos_catalogos (
  id_usuario INT NOT NULL PRIMARY KEY,
  nuevo VARCHAR(1) NOT NULL DEFAULT '0',
  editar VARCHAR(1) NOT NULL DEFAULT '0',
  eliminar VARCHAR(1) NOT NULL DEFAULT '0'
) ENGINE=InnoDB;

CREATE TABLE permisos (
  id INT NOT NULL PRIMARY KEY,
  username VARCHAR(40) NOT NULL DEFAULT '',
  bajas VARCHAR(1) NOT NULL DEFAULT '0',
  bancos VARCHAR(1) NOT NULL DEFAULT '0',
  especiales VARCHAR(1) NOT NULL DEFAULT '0',
  recibos VARCHAR(1) NOT NULL DEFAULT '0'
) ENGINE=InnoDB;
