#!/usr/bin/env python3
"""Checks that each message key which the sources name, in the shape of an error or a warning key or beside the name
of a catalog, and each key that the library reads from a catalog to build a text, has its text in a catalog of
resources/messages."""
import collections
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
# The functions that read a key from a catalog, or pass a key of theirs on to one that does: name, the argument that is
# the key, the catalog (its name, or the argument that gives it), the key taken when the call leaves that argument out,
# the one file that defines the function when its name serves elsewhere for other things, and its least number of
# arguments when a function of that name and fewer arguments does other things.
Reader = collections.namedtuple("Reader", "name key catalog default home least", defaults=(None, None, 0))
READERS = [
    Reader("BuildMessage", 1, 0),
    Reader("HasMessage", 1, 0),
    Reader("QORGetNLSResourceFromKey", 0, "QORFileEnv"),
    Reader("FileLocator", 0, "QORFileEnv", home="src/varnholt/document/files/FileLocators.cpp"),
    Reader("LogSDError", 3, "QORTyxSessionErrors"),
    Reader("UpdateSwitchError", 1, 2),
    Reader("MessageOf", 0, "QORTyxRerouteMessages", home="src/varnholt/reroute/requests/QORTyxProposedRerouteTarget.cpp"),
]
# Keys that a reader keeps to read later, and the reader whose callers give them.
KEPT_KEYS = {"m_nameKey": "FileLocator"}
KEYWORDS = {"if", "for", "while", "switch", "catch", "return", "sizeof", "static_cast"}
LITERAL_ANY = re.compile(r'"([^"]+)"')
FUNCTION = re.compile(r"(\w+)\s*\(((?:[^;{}()]|\{\})*(?:\([^;{}()]*\)(?:[^;{}()]|\{\})*)*)\)\s*(?:const\s*)?(?:override\s*|final\s*)?"
                      r"(?:noexcept\s*)?(?::[^;{]*)?\{")
DECLARATION = re.compile(r"^[\w:<>,*&\s]+[\s*&]\w+(?:\s*=.*)?$")
KEY_SHAPE = re.compile(r"^(ERR|WAR|WRN|INF)_[A-Za-z0-9_]+$|^[A-Za-z]+(Err|Error)_[0-9]+$")
LITERAL = re.compile(r'"([A-Za-z][A-Za-z0-9_]*)"')
COMMENT = re.compile(r"//[^\n]*")


def catalogs():
    texts = {}
    for path in CATALOGS.glob("*.txt"):
        keys = set(re.findall(r"^\s*([^=\s#]+)\s*=", path.read_text(encoding="utf-8"), re.M))
        texts[path.stem] = keys
    return texts


def arguments(source, start):
    """The arguments of the call whose opening parenthesis is at `start`, split at its own commas."""
    depth, current, found = 0, start, []
    begin = start + 1
    while current < len(source):
        char = source[current]
        if char == '"':
            current = source.index('"', current + 1)
        elif char in "([{":
            depth += 1
        elif char in ")]}":
            depth -= 1
            if depth == 0:
                found.append(source[begin:current].strip())
                return [argument for argument in found if argument]
        elif char == "," and depth == 1:
            found.append(source[begin:current].strip())
            begin = current + 1
        current += 1
    return found


def value_of(name, where, sources_by_path):
    """The string literals that a constant or a table of that name holds: in its own file, its own header, the headers
    that it includes, then anywhere."""
    name = name.split("::")[-1]
    source = sources_by_path[where]
    near = [where, where.rsplit(".", 1)[0] + ".h"] + ["src/" + header for header in re.findall(r'#include "([^"]+)"', source)]
    definition = re.compile(r"\b" + re.escape(name) + r"\s*(?:\[\s*\]\s*)?=\s*([^;]*);")
    for text in [sources_by_path[path] for path in near if path in sources_by_path] + list(sources_by_path.values()):
        match = definition.search(text)
        if match and LITERAL_ANY.search(match.group(1)):
            return LITERAL_ANY.findall(match.group(1))
    return None


def enclosing_function(source, position):
    """The name of the function whose body holds the position, and its parameters as (name, default) pairs."""
    found = [match for match in FUNCTION.finditer(source, 0, position) if match.group(1) not in KEYWORDS]
    if not found:
        return None, []
    parameters = []
    for parameter in arguments(source, found[-1].start(2) - 1):
        declared, _, default = parameter.partition("=")
        parameters.append((re.findall(r"\w+", declared)[-1], default.strip() or None))
    return found[-1].group(1), parameters


def read_keys(sources_by_path):
    """(file, catalog, key) for each key read from a catalog, and the reads whose key the check cannot name. A function
    that hands a parameter of its own on as the key reads it too, from its callers."""
    headers = {path: text for path, text in sources_by_path.items() if path.endswith(".h")}
    readers = list(READERS)
    reads, unnamed, seen = [], [], set()
    while len(seen) < len(readers):
        reader = next(reader for reader in readers if reader not in seen)
        seen.add(reader)
        for where, source in sources_by_path.items():
            if not reader.home or where == reader.home:
                read_calls(reader, where, sources_by_path, headers, readers, reads, unnamed)
    return sorted(set(reads)), unnamed


def read_calls(reader, where, sources_by_path, headers, readers, reads, unnamed):
    source = sources_by_path[where]
    for match in re.finditer(r"(?<![\w:])(?:[\w:]*::)?" + reader.name + r"\s*\(", source):
        given = arguments(source, match.end() - 1)
        if (given and DECLARATION.match(given[0])) or len(given) < reader.least:
            continue  # its own definition, or another function
        catalog = reader.catalog
        if isinstance(catalog, int):
            named = LITERAL_ANY.findall(given[catalog]) if len(given) > catalog else []
            named = named or (value_of(given[catalog], where, sources_by_path) if len(given) > catalog else None)
            if not named:
                continue  # a catalog known at run time, with the key of an error raised elsewhere
            catalog = named[0]
        expression = given[reader.key] if len(given) > reader.key else reader.default
        if expression is None:
            continue
        function, parameters = enclosing_function(source, match.start())
        names = [name for name, _ in parameters]
        if expression in names:
            index = names.index(expression)
            declarations = [arguments(text, match.end() - 1) for text in headers.values()
                            for match in re.finditer(r"\b" + function + r"\s*\(", text)]
            declared = [given for given in declarations if len(given) == len(parameters)]
            defaults = [default for _, default in parameters]
            if declared:
                defaults = [default or (given.partition("=")[2].strip() or None)
                            for default, given in zip(defaults, declared[0])]
            least = sum(1 for default in defaults if default is None)
            passed = Reader(function, index, catalog, defaults[index], None if declared else where, least)
            if not any(known.name == function and known.key == index for known in readers):
                readers.append(passed)
            continue
        keys = LITERAL_ANY.findall(expression)
        for identifier in re.findall(r"[A-Za-z_][\w:]*", re.sub(r'"[^"]*"', "", expression)):
            if identifier not in names:
                keys += value_of(identifier, where, sources_by_path) or []
        kept = any(KEPT_KEYS.get(identifier) for identifier in re.findall(r"\w+", expression))
        if not keys and not kept:
            unnamed.append(f"{where}: reads from the catalog {catalog} a key that the check cannot name: {expression}")
        reads.extend((where, catalog, key) for key in keys)


def main():
    texts = catalogs()
    known = set().union(*texts.values())
    pair = re.compile(r'"([A-Za-z][A-Za-z0-9_]*)"\s*,\s*"(' + "|".join(map(re.escape, texts)) + r')(?:\.QORNls)?"')
    faults = []
    sources_by_path = {}
    for path in sorted((ROOT / "src").rglob("*")):
        if path.suffix in (".h", ".cpp"):
            sources_by_path[str(path.relative_to(ROOT))] = COMMENT.sub("", path.read_text(encoding="utf-8"))
    reads, faults = read_keys(sources_by_path)
    for where, catalog, key in reads:
        if catalog in texts and key not in texts[catalog]:
            faults.append(f"{where}: reads '{key}', which has no text in the catalog {catalog}")
    for where, source in sources_by_path.items():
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
