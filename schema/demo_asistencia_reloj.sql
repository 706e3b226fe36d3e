-- Demo clock records of four MCE students over the last three weeks (school
-- days only), as the outside clock program writes them; the last student's
-- record of today has no exit yet.
UPDATE aulario_MCE.alumnos SET folio_reloj_checador = CONCAT('A', LPAD(matricula, 4, '0'))
WHERE id_grupo = 4 ORDER BY matricula LIMIT 4;

INSERT INTO aulario_MCE.asistencia_movtos (idchecador, entrada, salida)
SELECT a.folio_reloj_checador,
  TIMESTAMP(d.dia, MAKETIME(7, (a.matricula * 7 + DAY(d.dia) * 3) % 25, 0)),
  IF(d.dia = CURDATE() AND a.n = 4, NULL, TIMESTAMP(d.dia, MAKETIME(13 + a.n % 2, (a.matricula + DAY(d.dia)) % 50, 0)))
FROM (SELECT folio_reloj_checador, matricula, ROW_NUMBER() OVER (ORDER BY matricula) AS n
      FROM aulario_MCE.alumnos WHERE folio_reloj_checador <> '') a
JOIN (SELECT CURDATE() - INTERVAL k DAY AS dia
      FROM (SELECT 0 k UNION ALL SELECT 1 UNION ALL SELECT 2 UNION ALL SELECT 3 UNION ALL SELECT 4 UNION ALL SELECT 5
            UNION ALL SELECT 6 UNION ALL SELECT 7 UNION ALL SELECT 8 UNION ALL SELECT 9 UNION ALL SELECT 10
            UNION ALL SELECT 11 UNION ALL SELECT 12 UNION ALL SELECT 13 UNION ALL SELECT 14 UNION ALL SELECT 15
            UNION ALL SELECT 16 UNION ALL SELECT 17 UNION ALL SELECT 18 UNION ALL SELECT 19 UNION ALL SELECT 20) k) d
  ON WEEKDAY(d.dia) < 5 OR d.dia = CURDATE();
