#!/usr/bin/env python3
"""Writes the width of every text column (CHAR/VARCHAR) of the schema files as
C++ table rows {"table", "column", width}, sorted, for db::columnWidth.
Usage: column_widths.py OUTPUT SCHEMA.sql...
A column defined twice with different widths keeps the narrower one, so an
edit never takes more than some database accepts."""
import re
import sys

ALTER = re.compile(r"ALTER\s+TABLE\s+`?(\w+)`?\s+(.*?);", re.I | re.S)
COLUMN = re.compile(r"^\s*(?:ADD\s+(?:COLUMN\s+)?(?:IF\s+NOT\s+EXISTS\s+)?|MODIFY\s+(?:COLUMN\s+)?(?:IF\s+EXISTS\s+)?)?"
                    r"`?(\w+)`?\s+(?:NATIONAL\s+)?(?:VAR)?CHAR\s*\(\s*(\d+)\s*\)", re.I)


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

    def note(table, column, width):
        key = (table.lower(), column.lower())
        widths[key] = min(width, widths.get(key, width))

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
                    note(m.group(1), c.group(1), int(c.group(2)))
        for m in ALTER.finditer(sql):
            for part in split_top(m.group(2)):
                c = COLUMN.match(part)
                if c and re.match(r"\s*(ADD|MODIFY)\b", part, re.I):
                    note(m.group(1), c.group(1), int(c.group(2)))

    text = "".join('{"%s", "%s", %d},\n' % (t, c, w) for (t, c), w in sorted(widths.items()))
    with open(out, "w", encoding="utf-8") as f:
        f.write(text)


if __name__ == "__main__":
    main()
