#!/usr/bin/env python3
"""Writes what every text and number column of the schema files holds as C++
table rows {"table", "column", width, kind}, sorted, for db::columnWidth and
its neighbours. Kinds: 'c' CHAR/VARCHAR (characters), 't' the TEXT family
(bytes), 'n' integers and 'd' decimals (the whole digits any number of that
many digits fits in: INT holds 2147483647, so 9).
Usage: column_widths.py OUTPUT SCHEMA.sql...
A column defined twice with different widths keeps the narrower one, so an
edit never takes more than some database accepts."""
import re
import sys

ALTER = re.compile(r"ALTER\s+TABLE\s+`?(\w+)`?\s+(.*?);", re.I | re.S)
COLUMN = re.compile(r"^\s*(?:ADD\s+(?:COLUMN\s+)?(?:IF\s+NOT\s+EXISTS\s+)?|MODIFY\s+(?:COLUMN\s+)?(?:IF\s+EXISTS\s+)?)?"
                    r"`?(\w+)`?\s+((?:NATIONAL\s+)?(?:VAR)?CHAR\s*\(\s*\d+\s*\)|(?:TINY|MEDIUM|LONG)?TEXT\b"
                    r"|(?:TINY|SMALL|MEDIUM|BIG)?INT(?:EGER)?\b(?:\s*\(\s*\d+\s*\))?"
                    r"|(?:DECIMAL|NUMERIC)\s*\(\s*\d+\s*(?:,\s*\d+\s*)?\))", re.I)

TEXT_BYTES = {"TINYTEXT": 255, "TEXT": 65535, "MEDIUMTEXT": 16777215, "LONGTEXT": 2147483647}
INT_DIGITS = {"TINYINT": 2, "SMALLINT": 4, "MEDIUMINT": 6, "INT": 9, "INTEGER": 9, "BIGINT": 18}


def kind_width(decl):
    """The kind and width of a column type as the rows hold them."""
    d = re.sub(r"\s+", "", decl.upper())
    if "CHAR" in d:
        return "c", int(re.search(r"\((\d+)\)", d).group(1))
    if d in TEXT_BYTES:
        return "t", TEXT_BYTES[d]
    m = re.match(r"(?:DECIMAL|NUMERIC)\((\d+)(?:,(\d+))?\)", d)
    if m:
        return ("d" if int(m.group(2) or 0) else "n"), int(m.group(1)) - int(m.group(2) or 0)
    return "n", INT_DIGITS[re.match(r"[A-Z]+", d).group(0)]


def strip_comments(sql):
    sql = re.sub(r"/\*.*?\*/", " ", sql, flags=re.S)
    return re.sub(r"(--\s|#)[^\n]*", " ", sql)


def split_top(body):
    """Splits a definition list on commas outside parentheses and quotes."""
    parts, depth, cur, quote = [], 0, [], None
    for ch in body:
        if quote:
            cur.append(ch)
            if ch == quote:
                quote = None
            continue
        if ch in "'\"`":
            quote = ch
        elif ch == "(":
            depth += 1
        elif ch == ")":
            depth -= 1
        elif ch == "," and depth == 0:
            parts.append("".join(cur))
            cur = []
            continue
        cur.append(ch)
    parts.append("".join(cur))
    return parts


def main():
    out, files = sys.argv[1], sys.argv[2:]
    widths = {}

    def note(table, column, decl):
        key = (table.lower(), column.lower())
        kind, width = kind_width(decl)
        old = widths.get(key)
        widths[key] = (kind, min(width, old[1]) if old and old[0] == kind else width)

    for path in files:
        with open(path, encoding="utf-8") as f:
            sql = strip_comments(f.read())
        # A CREATE body ends at the parenthesis that closes it: find it by depth.
        for m in re.finditer(r"CREATE\s+TABLE\s+(?:IF\s+NOT\s+EXISTS\s+)?`?(\w+)`?\s*\(", sql, re.I):
            depth, i = 1, m.end()
            while i < len(sql) and depth:
                depth += {"(": 1, ")": -1}.get(sql[i], 0)
                i += 1
            for part in split_top(sql[m.end():i - 1]):
                c = COLUMN.match(part)
                if c and c.group(1).upper() not in ("KEY", "UNIQUE", "PRIMARY", "INDEX", "CONSTRAINT"):
                    note(m.group(1), c.group(1), c.group(2))
        for m in ALTER.finditer(sql):
            for part in split_top(m.group(2)):
                c = COLUMN.match(part)
                if c and re.match(r"\s*(ADD|MODIFY)\b", part, re.I):
                    note(m.group(1), c.group(1), c.group(2))

    text = "".join("{\"%s\", \"%s\", %d, '%s'},\n" % (t, c, w, k) for (t, c), (k, w) in sorted(widths.items()))
    with open(out, "w", encoding="utf-8") as f:
        f.write(text)


if __name__ == "__main__":
    main()
