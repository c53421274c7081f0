#!/usr/bin/env python3
"""Checks who may see whom: a file includes its own floor and lower ones, but for the pairs of upward_includes.txt."""
import re
import sys
from pathlib import Path

FLOORS = ("platform base document undo storage lifecycle naming clipboard links virtual_objects relations integrity "
          "reroute streams loading exchange host").split()
HERE = Path(__file__).resolve().parent
SOURCES = HERE.parent / "src" / "varnholt"


def allowed_pairs():
    return set(re.findall(r"^(\w+) *-> *(\w+): *\S", (HERE / "upward_includes.txt").read_text(), re.M))


def fault_of(path, floor, included, allowed):
    folders = included.split("/")
    if len(folders) < 3 or folders[0] != "varnholt" or folders[1] not in FLOORS:
        return "a header is included by its whole path"
    other = folders[1]
    if FLOORS.index(other) <= FLOORS.index(floor):
        return None
    if floor == "platform" or other == "host":
        return f"{floor} never sees {other}"
    if path.suffix == ".h":
        return "a header includes only its own floor and lower ones"
    return None if (floor, other) in allowed else f"'{floor} -> {other}' is not in cmake/upward_includes.txt"


def main():
    allowed, faults = allowed_pairs(), []
    for path in sorted([*SOURCES.rglob("*.h"), *SOURCES.rglob("*.cpp")]):
        name = path.relative_to(SOURCES)
        for included in re.findall(r'^#include "([^"]+)"', path.read_text(), re.M):
            if fault := fault_of(path, name.parts[0], included, allowed):
                faults.append(f"{name} includes {included}: {fault}")
    sys.exit("\n".join(faults) or None)


if __name__ == "__main__":
    main()
