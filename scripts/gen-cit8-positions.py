#!/usr/bin/env python3
"""Writes ledger/cit/uKrCit8Positions.cpp: the CIT-8 position lists, form 34's whole and form 35's changes.

Names and kinds follow the forms' position lists below (schema order); captions are the field
descriptions of the official schemas built into the program (refdata/schemas/official). Form 35 is kept as
its changes against 34 (changes35 below).
"""
import os
import re
import sys
import xml.etree.ElementTree as ET

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
SCHEMAS = os.path.join(ROOT, "refdata", "schemas", "official")
XS = "{http://www.w3.org/2001/XMLSchema}"


def num(name):
    return int(re.match(r"P_(\d+)", name).group(1))


def run(first, last, kind):
    return [("P_%d" % n, kind) for n in range(first, last + 1)]


def main34():
    p = [("P_8", "W")] + run(19, 20, "W") + [("P_21", "A"), ("P_22", "W")] + run(23, 24, "A") + run(25, 33, "W")
    p += [("P_34", "A"), ("P_35", "W"), ("P_36", "A")] + run(37, 44, "W") + [("P_45", "N")] + run(46, 48, "W")
    p += [("P_49", "N")] + run(50, 51, "W") + [("P_51A", "W")] + run(52, 78, "A") + [("P_80", "A"), ("P_79", "A")]
    p += run(81, 90, "A") + [("P_92", "A"), ("P_91", "A")] + run(93, 134, "A") + [("P_135", "T")]
    p += run(136, 137, "A") + run(138, 139, "C") + [("P_142_1", "W"), ("P_140", "C"), ("P_142_2", "W"), ("P_141", "A")]
    p += run(143, 147, "A") + [("P_148", "C"), ("P_149", "N"), ("P_150", "C")]
    for month in range(1, 25):  # the advance table row by row
        for col in range(4):
            p.append(("P_%d" % (151 + 24 * ((month - 1) // 6) + 6 * col + (month - 1) % 6), "C"))
    p += run(247, 260, "C")
    for a, b, step in ((261, 266, 6), (273, 278, 6), (285, 290, 6), (297, 301, 5)):
        for n in range(a, b + 1):
            p += [("P_%d" % n, "C"), ("P_%d" % (n + step), "C")]
    p += [("P_307", "A")] + run(308, 314, "C") + run(315, 318, "W") + [("P_319", "A")] + run(320, 321, "W")
    p += run(322, 324, "T")
    return p


# Form 35 against 34, applied in this order: the positions it adds and the captions it rewords. Its schema
# is not published here yet: new and reworded positions keep their name as caption, but for the two known
# without it.
def changes35():
    other = "inną stawką podatku (art. 19 ust. 1 pkt 3-4 lub art. 38aa-38ab ustawy)"
    return [
        ("Reworded", "P_137", "P_137"),
        ("Reworded", "P_142_1", "P_142_1"),
        ("Reworded", "P_142_2", "P_142_2"),
        ("Added", "P_142_2", ("P_140A", "C", "Podstawa opodatkowania objęta " + other)),
        ("Added", "P_140A", ("P_142A", "N", "Inna stawka podatku (art. 19 ust. 1 pkt 3-4 lub art. 38aa-38ab ustawy)")),
        ("Added", "P_142A", ("P_140B", "C", "P_140B")),
        ("Added", "P_140B", ("P_142B", "N", "P_142B")),
        ("Added", "P_144", ("P_144A", "A", "P_144A")),
        ("Added", "P_144A", ("P_144B", "A", "P_144B")),
    ]


def citm():
    return [("P_7", "W")] + [("P_8_%d" % i, "W") for i in range(1, 5)] + [("P_9", "A")] + \
        [("P_10_%d" % i, "W") for i in range(1, 4)] + [("P_11", "A")] + run(12, 17, "C")


def cit8o():
    p = run(7, 72, "A") + [("P_73", "T")] + run(74, 77, "A") + [("P_78", "N")]

    def groups(starts):
        r = []
        for s in starts:
            r += run(s, s + 2, "A") + [("P_%d" % (s + 3), "N")]
        return r
    p += groups((79, 83, 87, 91)) + run(95, 98, "A") + [("P_98A", "A"), ("P_98B", "A"), ("P_99", "N")]
    p += groups((100, 104, 108, 112)) + run(116, 119, "A") + [("P_120", "N")]
    p += groups((121, 125, 129, 133)) + run(137, 152, "A") + [("P_153", "T")] + run(154, 176, "A")
    p += [("P_177", "T"), ("P_178", "A")] + run(179, 180, "D") + [("P_181", "A")] + run(182, 183, "T")
    p += run(184, 190, "A") + run(191, 192, "C") + [("P_193", "A")] + run(194, 196, "C")
    return p


def citbr():
    p = [("P_8", "W")] + run(9, 10, "D") + [("P_11", "W")] + run(12, 38, "A")
    for s in range(39, 74, 3):
        p += run(s, s + 1, "D") + [("P_%d" % (s + 2), "A")]
    p += run(75, 83, "A") + run(84, 85, "T") + [("P_86", "W")] + run(87, 90, "A") + run(91, 92, "W")
    p += [("P_93_1", "W"), ("P_93_2", "W")]
    return p


def ordzu():
    return [("P_13", "T")]


def documented(path):
    tree = ET.parse(os.path.join(SCHEMAS, path))
    order, captions = [], {}
    for e in tree.iter(XS + "element"):
        name = e.get("name") or ""
        if not name.startswith("P_"):
            continue
        doc = e.find(XS + "annotation/" + XS + "documentation")
        text = " ".join((doc.text or "").split()) if doc is not None else ""
        order.append(name)
        captions.setdefault(name, text)
    return order, captions


def check_order(label, rows, order):
    names = [n for n, _ in rows]
    inschema = [n for n in order if n in set(names)]
    if inschema != names:
        sys.exit("%s: the position list is not in schema order" % label)


def cpp_string(text):
    return '"' + text.replace("\\", "\\\\").replace('"', '\\"') + '"'


def table(var, rows, captions):
    out = ["const TFormPositionDef %s[] = {" % var]
    for name, kind in rows:
        out.append("    {%s, '%s', %s}," % (cpp_string(name), kind, cpp_string(captions.get(name, name))))
    out.append("};")
    return "\n".join(out)


def change_table(var, changes):
    out = ["const TFormPositionChange %s[] = {" % var]
    for op, name, what in changes:
        if op == "Added":
            new, kind, caption = what
            arg = "{%s, '%s', %s}" % (cpp_string(new), kind, cpp_string(caption))
        else:
            arg = cpp_string(what)
        out.append("    FormPosition%s(%s, %s)," % (op, cpp_string(name), arg))
    out.append("};")
    return "\n".join(out)


HEADER = """// Written by scripts/gen-cit8-positions.py from the official schemas; do not edit by hand.
#include "ledger/cit/uKrCit8Positions.h"

namespace {
%(tables)s

%(changes)s

// The versions are those of the CIT-8 form; its schedules are the same in 35 as in 34.
const TFormVersionChanges Cit8MainVersions[] = {{35, Main35}};
const TFormVersionChanges Cit8ScheduleVersions[] = {{35, {}}};
} // namespace

%(accessors)s
"""


def write(parts, changes35):
    tables, accessors = [], []
    for func, var, form, rows, captions in parts:
        tables.append(table(var, rows, captions))
        later = "Cit8MainVersions" if var == "Main34" else "Cit8ScheduleVersions"
        accessors.append("constinit const TVersionedPositions %s(\"%s\", 34, %s, %s);" % (func, form, var, later))
    path = os.path.join(ROOT, "ledger", "cit", "uKrCit8Positions.cpp")
    with open(path, "w", encoding="utf-8") as f:
        f.write(HEADER % {"tables": "\n\n".join(tables), "changes": change_table("Main35", changes35),
                          "accessors": "\n".join(accessors)})


def main():
    sources = {
        "main": ("cit/CIT-8(34)_v1-0E.xsd", main34()),
        "citm": ("cit/CIT_M(2)_Z_v1-0E.xsd", citm()),
        "cit8o": ("cit/CIT-8_O(20)_Z_v1-0E.xsd", cit8o()),
        "citbr": ("cit/CIT_BR(10)_Z_v2-0E.xsd", citbr()),
        "ordzu": ("common/mf-2022-09-13/ORD-ZU(3)_v10-0E.xsd", ordzu()),
    }
    caps = {}
    for key, (path, rows) in sources.items():
        order, captions = documented(path)
        check_order(key, rows, order)
        caps[key] = captions
    write([
        ("KrCit8MainPositions", "Main34", "CIT-8", sources["main"][1], caps["main"]),
        ("KrCit8CitMPositions", "CitM34", "CIT/M", sources["citm"][1], caps["citm"]),
        ("KrCit8Cit8OPositions", "Cit8O34", "CIT-8/O", sources["cit8o"][1], caps["cit8o"]),
        ("KrCit8CitBrPositions", "CitBr34", "CIT/BR", sources["citbr"][1], caps["citbr"]),
        ("KrCit8OrdZuPositions", "OrdZu34", "ORD-ZU", sources["ordzu"][1], caps["ordzu"]),
    ], changes35())
    counts = {k: len(v[1]) for k, v in sources.items()}
    added = sum(1 for op, _, _ in changes35() if op == "Added")
    print("positions:", counts, "main 35:", counts["main"] + added)


if __name__ == "__main__":
    main()
