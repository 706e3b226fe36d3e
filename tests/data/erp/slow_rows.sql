-- A result that the server produces slowly: P_ROWS rows, each after P_MS
-- milliseconds of work, each about P_WIDTH characters wide (a wide row
-- leaves the server as soon as it is made); a first row only after
-- P_FIRST_MS.
SET TERM ^ ;
CREATE PROCEDURE SLOW_ROWS (P_ROWS INTEGER, P_MS INTEGER, P_WIDTH INTEGER, P_FIRST_MS INTEGER)
RETURNS (N INTEGER, PAD VARCHAR(8000))
AS
DECLARE UNTIL_AT TIMESTAMP;
BEGIN
  N = 0;
  UNTIL_AT = DATEADD(P_FIRST_MS - P_MS MILLISECOND TO CAST('NOW' AS TIMESTAMP));
  WHILE (N < P_ROWS) DO
  BEGIN
    N = N + 1;
    UNTIL_AT = DATEADD(P_MS MILLISECOND TO UNTIL_AT);
    WHILE (CAST('NOW' AS TIMESTAMP) < UNTIL_AT) DO
      N = N;
    PAD = LPAD('', P_WIDTH, 'x');
    SUSPEND;
  END
END^
SET TERM ; ^
GRANT EXECUTE ON PROCEDURE SLOW_ROWS TO PUBLIC;
