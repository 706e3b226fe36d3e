-- Group database ("kvr"): users, schools, companies, rights, shared catalogues.

CREATE TABLE my_empresas (
  ID INT NOT NULL AUTO_INCREMENT PRIMARY KEY,
  Empresa VARCHAR(60) NOT NULL,
  calle VARCHAR(50) NOT NULL DEFAULT '',
  numext VARCHAR(10) NOT NULL DEFAULT '',
  numint VARCHAR(10) NOT NULL DEFAULT '',
  colonia VARCHAR(50) NOT NULL DEFAULT '',
  cp VARCHAR(6) NOT NULL DEFAULT '',
  estado VARCHAR(80) NOT NULL DEFAULT '',
  municipio VARCHAR(80) NOT NULL DEFAULT '',
  pais VARCHAR(15) NOT NULL DEFAULT '',
  localidad VARCHAR(25) NOT NULL DEFAULT '',
  RFC VARCHAR(16) NOT NULL DEFAULT '',
  BD VARCHAR(64) NOT NULL,
  UNIQUE KEY uk_empresa (Empresa),
  UNIQUE KEY uk_bd (BD)
) ENGINE=InnoDB;

CREATE TABLE colegios (
  id_colegio INT NOT NULL AUTO_INCREMENT PRIMARY KEY,
  nombre_colegio VARCHAR(100) NOT NULL,
  calle VARCHAR(100) NOT NULL DEFAULT '',
  numext VARCHAR(10) NOT NULL DEFAULT '',
  numint VARCHAR(10) NOT NULL DEFAULT '',
  colonia VARCHAR(100) NOT NULL DEFAULT '',
  cp VARCHAR(10) NOT NULL DEFAULT '',
  estado VARCHAR(80) NOT NULL DEFAULT '',
  municipio VARCHAR(80) NOT NULL DEFAULT '',
  pais VARCHAR(40) NOT NULL DEFAULT '',
  localidad VARCHAR(80) NOT NULL DEFAULT '',
  correo_colegio VARCHAR(100) NOT NULL DEFAULT '',
  homoclabe VARCHAR(20) NOT NULL,
  telefono VARCHAR(30) NOT NULL DEFAULT '',
  Registro_Patronal VARCHAR(30) NOT NULL DEFAULT '',
  FKempresa INT NULL,
  folder_factura VARCHAR(100) NOT NULL DEFAULT '',
  folder_escolar VARCHAR(100) NOT NULL DEFAULT '',
  iva INT NULL,
  cuenta VARCHAR(30) NOT NULL DEFAULT '',
  banco_cuenta VARCHAR(20) NOT NULL DEFAULT '',
  estado_colegio INT NOT NULL DEFAULT 1,
  colegio INT NOT NULL DEFAULT 1,
  almacen_microsip VARCHAR(40) NOT NULL DEFAULT '',
  UNIQUE KEY uk_nombre_colegio (nombre_colegio),
  UNIQUE KEY uk_homoclabe (homoclabe),
  KEY ix_fkempresa (FKempresa),
  KEY ix_cuenta (cuenta)
) ENGINE=InnoDB;

CREATE TABLE tipo_usuario (
  id INT NOT NULL AUTO_INCREMENT PRIMARY KEY,
  nombre VARCHAR(40) NOT NULL,
  nivel INT NOT NULL DEFAULT 0
) ENGINE=InnoDB;

CREATE TABLE coordinacion (
  id INT NOT NULL AUTO_INCREMENT PRIMARY KEY,
  apellido_paterno VARCHAR(60) NOT NULL DEFAULT '',
  apellido_materno VARCHAR(60) NOT NULL DEFAULT '',
  nombre VARCHAR(100) NOT NULL DEFAULT '',
  username VARCHAR(40) NOT NULL,
  password VARCHAR(255) NOT NULL DEFAULT '',
  id_depto INT NULL,
  id_puesto INT NULL,
  correo TINYINT NOT NULL DEFAULT 0,
  mensajero TINYINT NOT NULL DEFAULT 0,
  deruna TINYINT NOT NULL DEFAULT 0,
  comunicado TINYINT NOT NULL DEFAULT 0,
  hcontrol VARCHAR(20) NOT NULL DEFAULT '',
  email VARCHAR(60) NOT NULL DEFAULT '',
  domain VARCHAR(80) NOT NULL DEFAULT '',
  tipo INT NULL,
  telefono VARCHAR(30) NOT NULL DEFAULT '',
  ext VARCHAR(10) NOT NULL DEFAULT '',
  ip VARCHAR(40) NOT NULL DEFAULT '',
  coordinacion TINYINT NOT NULL DEFAULT 0,
  hescuela VARCHAR(20) NOT NULL DEFAULT '',
  status TINYINT NOT NULL DEFAULT 1,
  puesto VARCHAR(60) NOT NULL DEFAULT '',
  puesto_descr VARCHAR(100) NOT NULL DEFAULT '',
  depto VARCHAR(60) NOT NULL DEFAULT '',
  depto_descr VARCHAR(100) NOT NULL DEFAULT '',
  UNIQUE KEY uk_username (username)
) ENGINE=InnoDB;

-- One row per granted main-menu item; readers take them back in stored order (id).
CREATE TABLE privilegios (
  id INT NOT NULL AUTO_INCREMENT PRIMARY KEY,
  id_usuario INT NOT NULL,
  privilegio VARCHAR(120) NOT NULL,
  KEY ix_usuario (id_usuario, id)
) ENGINE=InnoDB;
