#!/usr/bin/env python3
"""Writes the fuzzers' seed corpus into tests/fuzz/corpus/: catalogue tables
(empty, two and three records), catalogue indexes (empty, one leaf, two
levels), the dBASE-written samples, and a few model scripts. Run it again
after changing it; the files are committed."""
import os
import shutil
import struct
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
CORPUS = os.path.join(HERE, "corpus")
SAMPLES = os.path.join(HERE, "..", "fixtures", "dbase-samples")

FIELDS = [("TAPENO", 10), ("TITLE", 35), ("STARS", 1), ("CATEGORY", 1), ("RATE", 1),
          ("ORIGIN", 1), ("BW", 1), ("COST", 7), ("CIRCA", 5), ("LANGUAGE", 10),
          ("SUBTITLES", 1), ("CABINET", 6), ("SHELF", 6), ("LOANTO", 20), ("LOANDATE", 8),
          ("TIMELEN", 5), ("SPEED", 1), ("START", 5), ("ENDFOOT", 5), ("STARRING", 63),
          ("DIRECTOR", 27), ("STUDIO", 27), ("AWARDS1", 63), ("AWARDS2", 63), ("DESC1", 60),
          ("DESC2", 60), ("DESC3", 60)]


def record(tape, title, cabinet="LOU001", shelf="S01", start="    0"):
    values = {"TAPENO": tape.rjust(10), "TITLE": title, "STARS": "E", "CATEGORY": "A",
              "RATE": "G", "ORIGIN": "U", "BW": "N", "COST": "  12.95", "CIRCA": "1985",
              "LANGUAGE": "ENGLISH", "SUBTITLES": "N", "CABINET": cabinet, "SHELF": shelf,
              "START": start, "DESC1": "A STORY OF LOVE AND LOSS"}
    out = b" "
    for name, width in FIELDS:
        out += values.get(name, "").ljust(width)[:width].encode("ascii")
    assert len(out) == 553
    return out


def table(records):
    header = struct.pack("<BBBBIHH20x", 3, 126, 1, 15, len(records), 897, 553)
    for name, width in FIELDS:
        header += name.encode().ljust(11, b"\0") + b"C" + b"\0" * 4 + bytes([width, 0]) + b"\0" * 14
    header += b"\r"
    assert len(header) == 897
    return header + b"".join(records) + b"\x1a"


def index_pages(expression, key_length, entries):
    """A bulk-built index: full leaves, then branch levels, root last."""
    entry_size = (key_length + 8 + 3) // 4 * 4
    per_page = (512 - 4) // entry_size
    pages = []  # page images, page number = position + 1
    level = []  # (page number, highest key)
    chunks = [entries[i:i + per_page] for i in range(0, len(entries), per_page)] or [[]]
    for chunk in chunks:
        body = struct.pack("<I", len(chunk))
        for key, rec in chunk:
            body += struct.pack("<II", 0, rec) + key.ljust(entry_size - 8, b"\0")
        pages.append(body.ljust(512, b"\0"))
        level.append((len(pages), chunk[-1][0] if chunk else b""))
    while len(level) > 1:
        upper = []
        for i in range(0, len(level), per_page + 1):
            group = level[i:i + per_page + 1]
            if len(group) == 1 and upper:  # never a branch with one child
                raise SystemExit("seed layout would need a branch with one child")
            body = struct.pack("<I", len(group) - 1)
            for child, key in group[:-1]:
                body += struct.pack("<II", child, 0) + key.ljust(entry_size - 8, b"\0")
            body += struct.pack("<I", group[-1][0])
            pages.append(body.ljust(512, b"\0"))
            upper.append((len(pages), group[-1][1]))
        level = upper
    root = level[0][0]
    head = struct.pack("<IIIHHHHHBB", root, len(pages) + 1, 0, key_length, per_page, 0,
                       entry_size, 0, 0, 0)
    head += expression.encode() + b"\0"
    return head.ljust(512, b"\0") + b"".join(pages)


def write(folder, name, data):
    os.makedirs(os.path.join(CORPUS, folder), exist_ok=True)
    with open(os.path.join(CORPUS, folder, name), "wb") as out:
        out.write(data)


def main():
    recs = [record("1", "CASABLANCA"), record("1", "THE THIRD MAN", start=" 1500"),
            record("12", "STAR TREK 4", cabinet="STU002", shelf="S07")]
    write("table", "empty.dbf", table([]))
    write("table", "two-records.dbf", table(recs[:2]))
    write("table", "three-records.dbf", table(recs))
    for name in ("ndx-char.dbf", "ndx-num.dbf", "ndx-date.dbf", "ndx-char.ndx", "ndx-num.ndx",
                 "ndx-date.ndx"):
        source = os.path.join(SAMPLES, name)
        if os.path.exists(source):
            target = os.path.join(CORPUS, "table" if name.endswith("dbf") else "index", name)
            shutil.copyfile(source, target)

    def key3(r):
        return r[74:80] + r[80:86] + r[1:11]

    def key2(r):
        return r[11:46] + r[1:11]

    def key1(r):
        return r[1:11] + r[120:125] + r[11:46]

    write("index", "empty1.ndx", index_pages("TAPENO+START+TITLE", 50, []))
    write("index", "empty3.ndx", index_pages("CABINET+SHELF+TAPENO", 22, []))
    write("index", "three1.ndx", index_pages("TAPENO+START+TITLE", 50,
                                             sorted((key1(r), n + 1) for n, r in enumerate(recs))))
    write("index", "three2.ndx", index_pages("TITLE+TAPENO", 45,
                                             sorted((key2(r), n + 1) for n, r in enumerate(recs))))
    many = sorted(((b"C%05d" % (n % 7)) + b"S01   " + (b"%d" % n).rjust(10), n + 1)
                  for n in range(40))
    write("index", "two-level3.ndx", index_pages("CABINET+SHELF+TAPENO", 22, many))

    # Model scripts: key length choice, bulk count, then (operation, key, record) triples.
    write("index_model", "adds-then-walk", bytes([0, 0] + [0, 3, 1] * 20 + [9, 0, 0]))
    write("index_model", "splits-and-deletes",
          bytes([2, 0] + sum(([k % 4, k * 7 % 256, k] for k in range(120)), []) +
                sum(([4, k * 11 % 256, 0] for k in range(60)), []) + [9, 4, 4, 7, 5, 3]))
    write("index_model", "bulk-then-edits",
          bytes([1, 0x90] + sum(([k % 10, k * 29 % 256, k * 3 % 256] for k in range(80)), [])))
    return 0


if __name__ == "__main__":
    sys.exit(main())
