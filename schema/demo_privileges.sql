-- Demo menu privileges: the administrator and the supervisor may use every
-- item of the main menu; the office clerk the everyday ones.
INSERT INTO kvr.privilegios (id_usuario, privilegio) VALUES
  (1, 'Sistema'), (1, 'Cambio de unidad'), (1, 'Salir'),
  (2, 'Sistema'), (2, 'Cambio de unidad'), (2, 'Salir'),
  (3, 'Sistema'), (3, 'Cambio de unidad'), (3, 'Salir');
