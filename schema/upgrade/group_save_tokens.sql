-- The group database's save tokens (see group_tokens.sql): brings a group
-- database made before to that layout; run with that database as the default
-- one (scripts/dbserver upgrade). Running it again changes nothing.

CREATE TABLE IF NOT EXISTS save_tokens (
  token CHAR(32) CHARACTER SET ascii COLLATE ascii_bin NOT NULL PRIMARY KEY,
  kind VARCHAR(20) NOT NULL,
  document BIGINT NOT NULL,
  saved_at DATETIME NOT NULL
) ENGINE=InnoDB;
