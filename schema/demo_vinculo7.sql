-- Demo rows of the student event log, the clinical history and the parents
-- programme: events of a few students, two clinical histories, a family with
-- a bad mother's address and pending programme registrations of MCE.
UPDATE aulario_MCE.datos_padres SET ma_correo = 'no tiene correo' WHERE id = 3;

INSERT INTO aulario_MCE.bitacora_eventos (matricula, fecha_registro, tipo_evento, fecha_sucedio, evento, persona_reporta, area, id_materia) VALUES
  ('1', '2026/09/01', 'RECONOCIMIENTO', '2026/08/31', 'PRIMER LUGAR EN EL CONCURSO DE LECTURA', 'DIRECCION', 'DIRECCIÓN', NULL),
  ('1', '2026/09/08', 'AVISO A LOS PADRES', '2026/09/07', 'NO ENTREGÓ LA TAREA DE LA SEMANA', 'DIRECCION', '', NULL),
  ('3', '2026/09/10', 'PERMISO', '2026/09/10', 'SALIDA TEMPRANO POR CITA MÉDICA', 'DIRECCION', 'CONTROL ESCOLAR', NULL);

INSERT INTO aulario_MCE.historial_clinico (matricula, llamar_a, parentesco, telefonos, imss, issste, ssa, seguro_popular, otro, especifique, seguro_gastos_particular, tipo_sangre, alergias, especifique3, asma, varicela, rubeola, sarampion, paperas, otros, especifique4, vacunas_completas, enfermedades, operaciones, sangrado_nariz, dolor_abdominal, dolor_espalda, dolor_brazo, dolor_pecho, adormecimiento, desmayos, cansancio, cancer, diabetes, hipertension, colesterol, tiroides, enfermedades_renales, otros2, padre, madre, hermano, hermana, abuelo, abuela, ninguno, observaciones) VALUES
  (1, 'MARIANA GUTIERREZ', 'MADRE', '662-395-2833', '1', '0', '0', '0', '0', '', '0', 'O+', '0', '', '1', '0', '0', '0', '0', '0', '', '1', '', '', 'Nunca', 'Nunca', 'A Veces', 'Nunca', 'Nunca', 'Nunca', 'Nunca', 'Nunca', 'Nunca', 'Nunca', 'Nunca', 'Nunca', 'Nunca', 'Nunca', '', '1', '0', '0', '0', '0', '0', '0', 'USA LENTES'),
  (3, 'REGINA MENDOZA', 'MADRE', '662-736-6126', '0', '1', '0', '0', '1', 'SEGURO ESCOLAR', '0', 'A+', '0', '', '0', '1', '0', '0', '0', '1', 'BRONQUITIS', '1', '', '', 'Nunca', 'Nunca', 'Nunca', 'Nunca', 'Nunca', 'Nunca', 'Nunca', 'Nunca', 'Nunca', 'Nunca', 'Nunca', 'Nunca', 'Nunca', 'Nunca', '', '0', '0', '0', '0', '0', '0', '1', '');

INSERT INTO encuestaorvanta.user_encuesta (nombre, clave, pswd, homo, grupo, nivel, grado, maestro, celular, telefono, telwork, mail, asistio, matricula, fec_insc) VALUES
  ('DIEGO GONZALEZ SALAZAR', 'MCE010926083000', '48213', 'MCE', 'A', 'PRIMARIA', 'PRIMERO', 'MAESTRO DEMO', '662-903-1256', '662-450-7294', '662-390-3677', 'diego.gonzalez@correo.mx', '0', '1', '2026-09-01 08:30:00'),
  ('CAMILA SOTO VALENZUELA', 'MCE010926084500', '905117', 'MCE', 'A', 'SECUNDARIA', 'PRIMERO', 'MAESTRO DEMO', '662-142-8327', '662-851-7880', '', 'camila.soto@correo.mx', '0', '2', '2026-09-01 08:45:00'),
  ('LUIS RODRIGUEZ MORENO', 'MCE020926090000', '7', 'MCE', 'B', 'SECUNDARIA', 'PRIMERO', 'MAESTRO DEMO', '662-141-6477', '662-877-6301', '662-920-9699', 'luis.rodriguez@correo.mx', '0', '3', '2026-09-02 09:00:00');
