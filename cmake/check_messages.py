#!/usr/bin/env python3
"""Checks that each message key which the sources name, in the shape of an error or a warning key or beside the name
of a catalog, has its text in a catalog of resources/messages."""
import re
import sys
from pathlib import Path

ROOT = Path(__file__).resolve().parent.parent
CATALOGS = ROOT / "resources" / "messages"

# Keys in the shape of message keys that the library names without raising them.
NOT_RAISED = {
    "ERR_ZERK_VN11": "a modeler raises it; the library only looks for it among the incidents of a load",
    "IgrContextValidatorErr_001": "declared by the integrity errors, raised by no check",
    "IgrPathBeginsWithValidatorErr_001": "declared by the integrity errors, raised by no check",
    "IgrSNLExpressionErr_001": "declared by the integrity errors, raised by no check",
}
KEY_SHAPE = re.compile(r"^(ERR|WAR|WRN|INF)_[A-Za-z0-9_]+$|^[A-Za-z]+(Err|Error)_[0-9]+$")
LITERAL = re.compile(r'"([A-Za-z][A-Za-z0-9_]*)"')
COMMENT = re.compile(r"//[^\n]*")


def catalogs():
    texts = {}
    for path in CATALOGS.glob("*.txt"):
        keys = set(re.findall(r"^\s*([^=\s#.]+)\s*=", path.read_text(encoding="utf-8"), re.M))
        texts[path.stem] = keys
    return texts


def main():
    texts = catalogs()
    known = set().union(*texts.values())
    pair = re.compile(r'"([A-Za-z][A-Za-z0-9_]*)"\s*,\s*"(' + "|".join(map(re.escape, texts)) + r')"')
    faults = []
    for path in sorted((ROOT / "src").rglob("*")):
        if path.suffix not in (".h", ".cpp"):
            continue
        source = COMMENT.sub("", path.read_text(encoding="utf-8"))
        where = path.relative_to(ROOT)
        for key, catalog in pair.findall(source):
            if key not in texts[catalog]:
                faults.append(f"{where}: '{key}' has no text in the catalog {catalog}")
        for key in LITERAL.findall(source):
            if KEY_SHAPE.match(key) and key not in known and key not in NOT_RAISED:
                faults.append(f"{where}: '{key}' has no text in any catalog")
    for fault in sorted(set(faults)):
        print(fault)
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
