-- Published versions, one row per program; the release tool only updates it.

CREATE TABLE versionsis (
  app VARCHAR(40) NOT NULL PRIMARY KEY,
  version VARCHAR(40) NOT NULL DEFAULT '',
  urgent INT NOT NULL DEFAULT 0,
  fecha VARCHAR(10) NOT NULL DEFAULT ''
) ENGINE=InnoDB;

INSERT INTO versionsis (app, version, urgent, fecha) VALUES ('nubra', '', 0, '');
