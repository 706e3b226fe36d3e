-- Families: father, mother, one other authorised person, and the family-level
-- figures the student record keeps (children count, status, web-invoicing
-- password). alumnos.id_papa holds a family's id. Every column but id is text.

CREATE TABLE datos_padres (
  id INT NOT NULL AUTO_INCREMENT PRIMARY KEY,
  pa_nombre VARCHAR(150) NOT NULL DEFAULT '',
  pa_dom VARCHAR(200) NOT NULL DEFAULT '',
  pa_tel VARCHAR(30) NOT NULL DEFAULT '',
  pa_cel VARCHAR(30) NOT NULL DEFAULT '',
  pa_escolaridad VARCHAR(30) NOT NULL DEFAULT '',
  pa_trabajo VARCHAR(150) NOT NULL DEFAULT '',
  pa_puesto VARCHAR(100) NOT NULL DEFAULT '',
  pa_tel_trabajo VARCHAR(30) NOT NULL DEFAULT '',
  ma_nombre VARCHAR(150) NOT NULL DEFAULT '',
  ma_dom VARCHAR(200) NOT NULL DEFAULT '',
  ma_tel VARCHAR(30) NOT NULL DEFAULT '',
  ma_cel VARCHAR(30) NOT NULL DEFAULT '',
  ma_escolaridad VARCHAR(30) NOT NULL DEFAULT '',
  ma_trabajo VARCHAR(150) NOT NULL DEFAULT '',
  ma_puesto VARCHAR(100) NOT NULL DEFAULT '',
  ma_tel_trabajo VARCHAR(30) NOT NULL DEFAULT '',
  hermanos VARCHAR(4) NOT NULL DEFAULT '0',
  pa_correo VARCHAR(120) NOT NULL DEFAULT '',
  ma_correo VARCHAR(120) NOT NULL DEFAULT '',
  otro_nombre VARCHAR(150) NOT NULL DEFAULT '',
  otro_parentesco VARCHAR(60) NOT NULL DEFAULT '',
  otro_telefono VARCHAR(30) NOT NULL DEFAULT '',
  estatus VARCHAR(10) NOT NULL DEFAULT '',
  -- Digits, at most 8; empty until the student form proposes one.
  pass_fweb VARCHAR(8) NOT NULL DEFAULT '',
  -- The family form refuses a second family with the same father's and
  -- mother's names; the update does not, so this is a look-up index only.
  KEY ix_padres (pa_nombre, ma_nombre),
  KEY ix_madre (ma_nombre)
) ENGINE=InnoDB;
