-- Demo data: a school group with two schools, users of each type, cycles and
-- the schools' configuration. Loaded by scripts/demo into a fresh server.
-- Demo passwords (see README): admin/admin2026, supervisor/super2026, capturista/normal2026.

INSERT INTO kvr.tipo_usuario (id, nombre, nivel) VALUES
  (1, 'Administrador', 1), (2, 'Supervisor', 2), (3, 'Normal', 3);

INSERT INTO kvr.my_empresas (ID, Empresa, calle, numext, colonia, cp, estado, municipio, pais, RFC, BD) VALUES
  (1, 'EDUCACION MONTALBO SC', 'AV. REFORMA', '120', 'CENTRO', '83000', 'SONORA', 'HERMOSILLO', 'MEXICO', 'EMO010101AB1', 'brz_montalbo'),
  (2, 'SERVICIOS EDUCATIVOS DEL NORTE SC', 'BLVD. KINO', '455', 'PITIC', '83150', 'SONORA', 'HERMOSILLO', 'MEXICO', 'SEN020202CD2', 'brz_norte');

INSERT INTO kvr.colegios (id_colegio, nombre_colegio, calle, numext, colonia, cp, estado, municipio, pais, localidad,
  correo_colegio, homoclabe, telefono, FKempresa, cuenta, banco_cuenta, estado_colegio, colegio, almacen_microsip) VALUES
  (1, 'COLEGIO MONTALBO CENTRO', 'AV. REFORMA', '120', 'CENTRO', '83000', 'SONORA', 'HERMOSILLO', 'MEXICO', 'HERMOSILLO',
   'centro@montalbo.edu.mx', 'MCE', '662-210-1000', 1, '0123456789', 'BANCOMER', 1, 1, 'ALMACEN CENTRO'),
  (2, 'COLEGIO MONTALBO NORTE', 'BLVD. KINO', '455', 'PITIC', '83150', 'SONORA', 'HERMOSILLO', 'MEXICO', 'HERMOSILLO',
   'norte@montalbo.edu.mx', 'MNO', '662-210-2000', 2, '9876543210', 'SANTANDER', 1, 1, '');

INSERT INTO kvr.coordinacion (id, apellido_paterno, apellido_materno, nombre, username, password, tipo, coordinacion, hescuela, status, correo, email, domain) VALUES
  (1, 'RUIZ', 'SOTO', 'ALEJANDRA', 'admin', '$argon2id$v=19$m=65536,t=2,p=1$yeDHPDbPLKJxzTkfwZ00tA$d0Jlm79KsDN2wnu3zNiTyAxEwgANDWFIQtH7z7xawnU', 1, 1, '', 1, 1, 'admin', 'montalbo.edu.mx'),
  (2, 'MORALES', 'PEÑA', 'JORGE', 'supervisor', '$argon2id$v=19$m=65536,t=2,p=1$Lu3F0Vq+XGGcuelpOZHhqQ$bMN6HbLujw5EzyH7mopzEF0FBPBhSiIvLN8ohNzoyNc', 2, 1, '', 1, 0, '', ''),
  (3, 'GARCÍA', 'LUNA', 'MARÍA', 'capturista', '$argon2id$v=19$m=65536,t=2,p=1$BF41YLaF9VlXEDWQHS0Wag$BCgsafWwjMaCvQy2Np2E8SmXgz+t9WF0rb6MErkQwfY', 3, 0, 'MCE', 1, 0, '', '');

INSERT INTO aulario.cat_ciclos (ciclo) VALUES ('2024-2025'), ('2025-2026'), ('2026-2027');

INSERT INTO aulario_MCE.configuracion_sistema (homoclave, nombre, direccion, rfc, telefono, cp, ciclo, dominio_correo, banco, modo_cobro, ahorro, votos, cafeteria) VALUES
  ('MCE', 'COLEGIO MONTALBO CENTRO', 'AV. REFORMA 120, CENTRO', 'EMO010101AB1', '662-210-1000', '83000', '2026-2027', 'montalbo.edu.mx', 'BANCOMER', 'DGB',
   'MCEAHORRO', 'MCEVOTOS', 'MCECAFE');
INSERT INTO aulario_MNO.configuracion_sistema (homoclave, nombre, direccion, rfc, telefono, cp, ciclo, dominio_correo, banco, modo_cobro, ahorro, votos, cafeteria) VALUES
  ('MNO', 'COLEGIO MONTALBO NORTE', 'BLVD. KINO 455, PITIC', 'SEN020202CD2', '662-210-2000', '83150', '2026-2027', 'montalbo.edu.mx', 'SANTANDER', 'UNISON',
   'MNOAHORRO', 'MNOVOTOS', 'MNOCAFE');
