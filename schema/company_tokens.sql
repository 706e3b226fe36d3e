-- Money-save tokens of the company database: the statement import stores its
-- lines here under a token, so that a COMMIT whose answer was lost is looked
-- up and a repeated save never writes twice (the school databases keep their own).
CREATE TABLE save_tokens (
  token CHAR(32) CHARACTER SET ascii COLLATE ascii_bin NOT NULL PRIMARY KEY,
  kind VARCHAR(20) NOT NULL,
  document BIGINT NOT NULL,
  saved_at DATETIME NOT NULL
) ENGINE=InnoDB;
