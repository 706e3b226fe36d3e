-- One row per save of the group database whose rows have no natural key (a
-- department, a position): its token is unique, so a press after an unknown
-- outcome never writes twice (see school_tokens.sql).
CREATE TABLE save_tokens (
  token CHAR(32) CHARACTER SET ascii COLLATE ascii_bin NOT NULL PRIMARY KEY,
  kind VARCHAR(20) NOT NULL,
  document BIGINT NOT NULL,
  saved_at DATETIME NOT NULL
) ENGINE=InnoDB;
