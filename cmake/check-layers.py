#!/usr/bin/env python3
"""Fails on an #include that the layer graph does not allow.

The graph is the table under "## Layers" in ARCHITECTURE.md: each layer,
the layers it may use (and what those may use), and the internal headers
(src/<layer>/) it lends to others. Public headers (include/kelmshore/<layer>/)
are open to every layer above; <kelmshore/export.h> to all. Reads src/,
include/ and tools/ (of --tree DIR instead, for the check's own test);
prints file:line and the edge for each include that breaks the graph.
"""

import argparse
import pathlib
import re
import sys

ROOT = pathlib.Path(__file__).resolve().parent.parent
SCANNED = ("src", "include", "tools")
# The command-line tool's own folder counts as one unit above every layer.
UNIT_OF_FOLDER = {"tools/kelmshore": "tools"}
INCLUDE = re.compile(r'^\s*#\s*include\s*([<"])([^>"]+)[>"]')
NAME = re.compile(r"`([^`]+)`")


def fail(message):
    print(f"check-layers: {message}", file=sys.stderr)
    sys.exit(2)


def read_table():
    """{unit: (uses, lends)} from ARCHITECTURE.md; lends is (all_but, {user: headers})."""
    text = (ROOT / "ARCHITECTURE.md").read_text(encoding="utf-8")
    section = re.search(r"^## Layers\n(.*?)(?=^## )", text, re.S | re.M)
    if not section:
        fail("ARCHITECTURE.md has no '## Layers' section")
    rows = [line for line in section.group(1).splitlines() if line.startswith("| `")]
    table = {}
    for row in rows:
        cells = [cell.strip() for cell in row.strip().strip("|").split("|")]
        if len(cells) != 4:
            fail(f"ARCHITECTURE.md: a row of the layer table needs 4 cells: {row}")
        unit = NAME.findall(cells[0])[0]
        uses = NAME.findall(cells[2])
        lends = cells[3]
        if lends.startswith("all but"):
            lent = (NAME.findall(lends), {})
        else:
            lent = (None, {})
            for user, headers in re.findall(r"to `([^`]+)`: ([^;]*)", lends):
                lent[1][user] = NAME.findall(headers)
        table[unit] = (uses, lent)
    for unit, (uses, _) in table.items():
        for used in uses:
            if used not in table:
                fail(f"ARCHITECTURE.md: {unit} uses {used}, which is no layer of the table")
    return table


def below(table, unit, seen=None):
    """Every unit that unit may use, directly or through another."""
    seen = set() if seen is None else seen
    for used in table[unit][0]:
        if used not in seen:
            seen.add(used)
            below(table, used, seen)
    return seen


def unit_of(tree, path):
    """The unit a scanned file belongs to, or None for files of no layer."""
    parts = path.relative_to(tree).parts
    folder = "/".join(parts[:2])
    if folder in UNIT_OF_FOLDER:
        return UNIT_OF_FOLDER[folder]
    if parts[0] == "src" and len(parts) > 2:
        return parts[1]
    if parts[0] == "include" and len(parts) > 3:
        return parts[2]
    return None


def lends(table, owner, user, header):
    """True when owner lends its internal header (relative to src/<owner>/) to user."""
    all_but, to_users = table[owner][1]
    if all_but is not None:
        return not any(header == kept or (kept.endswith("/") and header.startswith(kept)) for kept in all_but)
    return header in to_users.get(user, [])


def check(table, tree):
    broken = []
    for top in SCANNED:
        for path in sorted((tree / top).rglob("*")):
            if path.suffix not in (".h", ".cpp") or not path.is_file():
                continue
            unit = unit_of(tree, path)
            if unit is None and path.name not in ("kelmshore.h", "export.h"):
                continue
            if unit is not None and unit not in table:
                broken.append(f"{path.relative_to(tree)}: belongs to {unit}, which is no layer of the table")
                continue
            allowed = below(table, unit) if unit is not None else set(table)
            for number, line in enumerate(path.read_text(encoding="utf-8").splitlines(), 1):
                match = INCLUDE.match(line)
                if not match:
                    continue
                error = judge(table, unit, allowed, match.group(2))
                if error:
                    broken.append(f"{path.relative_to(tree)}:{number}: {unit or 'umbrella'} -> {error}")
    return broken


def judge(table, unit, allowed, included):
    """What is wrong with unit including included, or None."""
    parts = included.split("/")
    if parts[0] == "kelmshore":
        if len(parts) == 2:
            # export.h is everybody's; the umbrella header brings every layer.
            if parts[1] == "export.h" or unit is None or allowed | {unit} == set(table):
                return None
            return f"{included}: the umbrella header brings layers {unit} may not use"
        owner = parts[1]
        if owner == unit or owner in allowed:
            return None
        return f"{owner} ({included}): {unit} may not use {owner}"
    owner = parts[0]
    if len(parts) < 2 or owner not in table:
        return None  # a header of the file's own folder or of another library
    if owner == unit:
        return None
    if owner not in allowed:
        return f"{owner} ({included}): {unit} may not use {owner}"
    header = "/".join(parts[1:])
    if not lends(table, owner, unit, header):
        return f"{owner} ({included}): an internal header {owner} does not lend to {unit}"
    return None


def main():
    arguments = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    arguments.add_argument("--tree", type=pathlib.Path, default=ROOT, help="the tree to check (default: this one)")
    tree = arguments.parse_args().tree.resolve()
    broken = check(read_table(), tree)
    for line in broken:
        print(line)
    if broken:
        print(f"check-layers: {len(broken)} include(s) break the layer graph of ARCHITECTURE.md", file=sys.stderr)
        return 1
    print("check-layers: every include follows the layer graph")
    return 0


if __name__ == "__main__":
    sys.exit(main())
