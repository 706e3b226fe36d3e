-- Saves that must not run at once on one subject (a student, a group, an
-- employee) both write that subject's row: they add one to its turno. A read
-- lock would keep them apart on one server only; a written row is also what
-- a cluster's certification compares.

ALTER TABLE alumnos ADD COLUMN turno INT NOT NULL DEFAULT 0;
ALTER TABLE grupos ADD COLUMN turno INT NOT NULL DEFAULT 0;
ALTER TABLE empleados ADD COLUMN turno INT NOT NULL DEFAULT 0;
