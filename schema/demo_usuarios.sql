-- Demo catalogues of the users and schools screens: departments, positions,
-- mail domains, VAT rates; the demo users placed in them, two with a mailbox.

INSERT INTO kvr.departamentos (id, descripcion, Unegocio) VALUES
  (1, 'DIRECCION', ''), (2, 'CONTROL ESCOLAR', ''), (3, 'CAJA', ''), (4, 'SISTEMAS', ''), (5, 'ACADEMICO', '');
INSERT INTO kvr.puestos (id, descripcion) VALUES
  (1, 'DIRECTOR'), (2, 'COORDINADOR'), (3, 'AUXILIAR ADMINISTRATIVO'), (4, 'CAJERO'), (5, 'ADMINISTRADOR DE SISTEMAS');
INSERT INTO kvr.dominios (dominio) VALUES ('montalbo.edu.mx'), ('norte.montalbo.edu.mx');
INSERT INTO kvr.ban_impuestos (id, porcentaje) VALUES (1, 16), (2, 8), (3, 0);
UPDATE kvr.colegios SET iva = 1 WHERE iva IS NULL;

UPDATE kvr.coordinacion SET id_depto = 4, id_puesto = 5, correo = 1, email = 'admin', domain = 'montalbo.edu.mx' WHERE username = 'admin';
UPDATE kvr.coordinacion SET id_depto = 1, id_puesto = 2, correo = 1, email = 'supervisor', domain = 'montalbo.edu.mx' WHERE username = 'supervisor';
UPDATE kvr.coordinacion SET id_depto = 3, id_puesto = 4 WHERE username = 'capturista';
