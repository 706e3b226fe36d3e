-- Main database ("aulario"): the school cycles shared by every school.

CREATE TABLE cat_ciclos (
  id INT NOT NULL AUTO_INCREMENT PRIMARY KEY,
  ciclo VARCHAR(9) NOT NULL,
  UNIQUE KEY uk_ciclo (ciclo)
) ENGINE=InnoDB;
