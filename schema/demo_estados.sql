-- Demo data: a few states of the group's region and their municipalities.

INSERT INTO kvr.cat_estados (ID, ESTADO, NOMBRE) VALUES
  (1, '02', 'BAJA CALIFORNIA'),
  (2, '08', 'CHIHUAHUA'),
  (3, '25', 'SINALOA'),
  (4, '26', 'SONORA');

INSERT INTO kvr.cat_municipios (ID, ESTADO, NOMBRE) VALUES
  (1, '02', 'ENSENADA'), (2, '02', 'MEXICALI'), (3, '02', 'TIJUANA'),
  (4, '08', 'CHIHUAHUA'), (5, '08', 'CUAUHTÉMOC'), (6, '08', 'JUÁREZ'),
  (7, '25', 'AHOME'), (8, '25', 'CULIACÁN'), (9, '25', 'MAZATLÁN'),
  (10, '26', 'CAJEME'), (11, '26', 'GUAYMAS'), (12, '26', 'HERMOSILLO'), (13, '26', 'NAVOJOA');
