#!/usr/bin/env python3
"""Writes the RATIO and FIGURE lines of a bench run into the table of docs/performance.md.

    bench-table.py DOC < lines

Rows are kept by name: a figure this run measured gets its new value, machine and date; one it
did not measure (a filtered run, a script that had nothing to run with) keeps its last row, so
nothing drops out of the table. A ratio that misses its goal is marked "missed".
"""
import datetime
import os
import re
import sys

BEGIN = "<!-- bench table: written by bench/run --table -->"
END = "<!-- end of bench table -->"
HEADER = ["Figure", "Goal", "Latest", "Met", "Machine", "Date"]


def machine():
    model = "unknown CPU"
    try:
        with open("/proc/cpuinfo") as f:
            for line in f:
                if line.startswith("model name"):
                    model = line.split(":", 1)[1].strip()
                    break
    except OSError:
        pass
    return f"{model}, {os.cpu_count()} cores"


def met(value, op, target):
    return {"<=": value <= target, "<": value < target, ">=": value >= target, ">": value > target,
            "==": value == target}.get(op, False)


def parse_lines(text, where, when):
    rows = {}
    for line in text.splitlines():
        m = re.match(r"^RATIO (\S+) (\S+) goal (\S+) (\S+)\s*$", line)
        if m:
            name, value, op, target = m.group(1), float(m.group(2)), m.group(3), float(m.group(4))
            rows[name] = [f"`{name}`", f"{op} {m.group(4)}", m.group(2),
                          "yes" if met(value, op, target) else "**missed**", where, when]
            continue
        m = re.match(r"^FIGURE (\S+) (\S+) (.*)$", line)
        if m:
            name = m.group(1)
            rows[name] = [f"`{name}`", "(report)", f"{m.group(2)} {m.group(3).strip()}", "", where, when]
    return rows


def read_table(lines):
    rows = {}
    for line in lines:
        cells = [c.strip() for c in line.strip().strip("|").split("|")]
        if len(cells) != len(HEADER) or cells[0] in ("Figure", "---") or set(cells[0]) <= {"-"}:
            continue
        rows[cells[0].strip("`")] = cells
    return rows


def main():
    doc = sys.argv[1]
    when = datetime.date.today().isoformat()
    fresh = parse_lines(sys.stdin.read(), machine(), when)
    text = open(doc).read() if os.path.exists(doc) else "# Performance\n\n"
    if BEGIN in text and END in text:
        head, rest = text.split(BEGIN, 1)
        old, tail = rest.split(END, 1)
        rows = read_table(old.splitlines())
    else:
        head, tail, rows = text.rstrip("\n") + "\n\n", "\n", {}
    rows.update(fresh)
    table = ["| " + " | ".join(HEADER) + " |", "|" + "---|" * len(HEADER)]
    table += ["| " + " | ".join(rows[k]) + " |" for k in sorted(rows)]
    with open(doc, "w") as f:
        f.write(head + BEGIN + "\n" + "\n".join(table) + "\n" + END + tail)
    missed = sum(1 for r in rows.values() if r[3] == "**missed**")
    print(f"bench-table: {len(fresh)} figures written, {len(rows)} in the table, {missed} missed", file=sys.stderr)


if __name__ == "__main__":
    main()
