#!/usr/bin/env python3
"""Checks that no source of the library, the tests, the fuzz targets or the examples drops the result of a
[[nodiscard]] function unread. GCC warns only where the call is not virtual, so each source of the build is parsed again
by clang, with its own flags and with that warning alone, as an error; each drop is reported once, at its place.

usage: check_results.py COMPILE_COMMANDS [CLANG]"""
import concurrent.futures
import json
import os
import re
import shlex
import subprocess
import sys
import tempfile
from pathlib import Path

ROOT = Path(__file__).resolve().parent.parent
CHECKED = ("src", "tests", "fuzz", "examples")
# The flags that are GCC's own or that only concern the object file: the rest of a command, its paths, definitions and
# standard, stays as the build has it.
DROPPED = re.compile(r"-W.*|-f(sanitize|no-sanitize|no-omit-frame-pointer).*|-g.*|-O.*|-fPIC|-fno-semantic-interposition")
DROPPED_WITH_VALUE = {"-o"}
FLAGS = ["-fsyntax-only", "-Wno-everything", "-Werror=unused-result", "-fno-color-diagnostics", "-fno-caret-diagnostics"]
DIAGNOSTIC = re.compile(r"^(?P<place>[^:\n]+:\d+:\d+): (?P<kind>error|warning|fatal error): (?P<text>.*)$", re.M)


def checked(entry):
    """Whether the entry compiles a source of one of the checked folders, not a unit that the build generates."""
    try:
        relative = Path(entry["file"]).resolve().relative_to(ROOT)
    except ValueError:
        return False
    return relative.parts[0] in CHECKED


def arguments(entry, clang):
    """The build's command for the entry, made clang's parse of its source for that warning alone."""
    words = entry["arguments"] if "arguments" in entry else shlex.split(entry["command"])
    kept, skip = [clang], False
    for word in words[1:]:
        if skip:
            skip = False
        elif word in DROPPED_WITH_VALUE:
            skip = True
        elif word != "-c" and word != entry["file"] and not DROPPED.fullmatch(word):
            kept.append(word)
    return kept + FLAGS + [entry["file"]]


def precompiled(entries, clang, folder, jobs):
    """Precompiles each header that the build has sources include first, once for each set of flags that it is
    included with, and has those sources read it precompiled: the standard headers in it are most of a source's
    parsing. Answers the command of each entry."""
    commands, headers = [], {}
    for entry in entries:
        words = arguments(entry, clang)
        if "-include" in words:
            at = words.index("-include")
            flags = tuple(words[1:at] + words[at + 2:-1])
            key = (words[at + 1], flags)
            if key not in headers:
                headers[key] = Path(folder) / f"{len(headers)}.pch"
            words[at:at + 2] = ["-include-pch", str(headers[key])]
        commands.append(words)

    def make(item):
        (header, flags), output = item
        return subprocess.run([clang, *flags[:-len(FLAGS)], "-x", "c++-header", header, "-o", str(output)],
                              capture_output=True, text=True)

    with concurrent.futures.ThreadPoolExecutor(jobs) as pool:
        for run in pool.map(make, headers.items()):
            if run.returncode:
                sys.exit(f"could not precompile a header: {run.stderr}")
    return commands


def parse(entry, command):
    """The drops that clang finds in the source, and any other error, which means the source was not fully read."""
    run = subprocess.run(command, cwd=entry["directory"], capture_output=True, text=True)
    drops, failures = set(), []
    for match in DIAGNOSTIC.finditer(run.stderr):
        path, line, _ = match["place"].rsplit(":", 2)
        path = Path(entry["directory"], path).resolve()
        if match["text"].endswith("[-Werror,-Wunused-result]"):
            text = path.read_text().splitlines()[int(line) - 1].strip()
            drops.add(f"{os.path.relpath(path, ROOT)}:{line}: {text}")
        else:
            failures.append(f"{match['place']}: {match['text']}")
    if run.returncode and not drops and not failures:
        failures.append(f"{entry['file']}: clang failed: {run.stderr.strip()}")
    return drops, failures


def main():
    commands = Path(sys.argv[1])
    clang = sys.argv[2] if len(sys.argv) > 2 else "clang++-19"
    entries = [entry for entry in json.loads(commands.read_text()) if checked(entry)]
    if not entries:
        sys.exit(f"{commands} compiles none of the sources")
    jobs = int(os.environ.get("CMAKE_BUILD_PARALLEL_LEVEL") or os.cpu_count())
    drops, failures = set(), []
    with tempfile.TemporaryDirectory() as folder, concurrent.futures.ThreadPoolExecutor(jobs) as pool:
        for found, failed in pool.map(parse, entries, precompiled(entries, clang, folder, jobs)):
            drops |= found
            failures += failed
    for line in sorted(failures):
        print(f"not read: {line}")
    for line in sorted(drops, key=lambda drop: (drop.split(":")[0], int(drop.split(":")[1]))):
        print(f"{line}  <- a result dropped unread")
    print(f"{len(entries)} sources, {len(drops)} results dropped unread, {len(failures)} errors of parsing")
    return 1 if drops or failures else 0


if __name__ == "__main__":
    sys.exit(main())
