-- One row per money-writing save (receipt, cancellation, pending balance, bank
-- receipt...): its token is unique, so a save tried again never writes twice,
-- and after a lost COMMIT the token tells whether the save was written.
CREATE TABLE save_tokens (
  token CHAR(32) CHARACTER SET ascii COLLATE ascii_bin NOT NULL PRIMARY KEY,
  kind VARCHAR(20) NOT NULL,
  document BIGINT NOT NULL,
  saved_at DATETIME NOT NULL
) ENGINE=InnoDB;
