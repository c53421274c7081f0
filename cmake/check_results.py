#!/usr/bin/env python3
"""Checks that no source of the library, the tests, the fuzz targets, the examples or the benchmarks drops the result of
a [[nodiscard]] function unread. GCC warns only where the call is not virtual, so each source of the build is parsed
again by clang, with its own flags and with that warning alone, as an error; each drop is reported once, at its place.
A header that no source reads is parsed alone, as the build compiles it, and a source that the build does not compile
(the benchmarks, a program that the examples build by hand) with the library's and the tests' headers, in C++23, the
latest standard that the library serves.

A result dropped on purpose is dropped by `static_cast<void>`, or by `std::ignore =` where GCC wants it (a function of
the C library), with its reason in a comment beside it or above it: a drop without a reason fails, and so does `(void)`.

usage: check_results.py COMPILE_COMMANDS [CLANG]

A copy of the build's compile commands cut down to some sources checks those alone."""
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
CHECKED = ("src", "tests", "fuzz", "examples", "benchmarks")
# The units through which the build compiles each header of the library alone.
ALONE = re.compile(r'^#include "(?P<header>varnholt/[^"]+)"\s*$')
# The flags that are GCC's own or that only concern the object file: the rest of a command, its paths, definitions and
# standard, stays as the build has it.
DROPPED = re.compile(r"-W.*|-f(sanitize|no-sanitize|no-omit-frame-pointer).*|-g.*|-O.*|-fPIC|-fno-semantic-interposition")
DROPPED_WITH_VALUE = {"-o"}
FLAGS = ["-fsyntax-only", "-Wno-everything", "-Werror=unused-result", "-ferror-limit=0", "-fno-color-diagnostics",
         "-fno-caret-diagnostics"]
DIAGNOSTIC = re.compile(r"^(?P<place>[^:\n]+:\d+:\d+): (?P<kind>error|warning|fatal error): (?P<text>.*)$", re.M)


def checked(entry):
    """Whether the entry compiles a source of one of the checked folders, not a unit that the build generates."""
    try:
        relative = Path(entry["file"]).resolve().relative_to(ROOT)
    except ValueError:
        return False
    return relative.parts[0] in CHECKED


def unlisted(entries):
    """An entry for each source of the checked folders that the compile commands lack."""
    listed = {Path(entry["file"]).resolve() for entry in entries}
    made = []
    for folder in CHECKED:
        for path in sorted((ROOT / folder).rglob("*.cpp")):
            if path.resolve() not in listed:
                command = ["c++", f"-I{ROOT / 'src'}", f"-I{ROOT / 'tests'}", f"-I{ROOT / folder}", "-std=c++23"]
                made.append({"directory": str(ROOT), "file": str(path), "arguments": command + ["-c", str(path)]})
    return made


def header_alone(entry):
    """The header of the library that the entry's unit compiles alone, if it is such a unit."""
    path = Path(entry["file"])
    if checked(entry) or path.parent.name != "headers" or path.stat().st_size > 200:
        return None
    match = ALONE.match(path.read_text())
    return ROOT / "src" / match["header"] if match else None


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


def parse(entry, command, depfile):
    """The drops that clang finds in the source, any other error, which means the source was not fully read, and the
    files that it read."""
    run = subprocess.run(command[:-1] + ["-MD", "-MF", depfile, command[-1]], cwd=entry["directory"],
                         capture_output=True, text=True)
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
    read = set()
    if os.path.exists(depfile):
        words = Path(depfile).read_text().replace("\\\n", " ").split(":", 1)[-1].split()
        read = {Path(entry["directory"], word).resolve() for word in words}
    return drops, failures, read


# A drop says why in a comment on its statement or above it in its paragraph: the lines up to a blank one or to the
# end of the function before it. A call inside a check that it dies or throws needs none.
CAST = re.compile(r"static_cast<void>\((?!0\))|\bstd::ignore\s*=")
SILENT = re.compile(r"\(void\)\s*[\w:(*]")
DEATH = re.compile(r"\b(EXPECT|ASSERT)_(DEATH|EXIT|THROW|ANY_THROW|NO_THROW)\s*\(\s*static_cast<void>")


def reasoned(lines, at):
    """Whether the drop whose statement starts at `at` says why."""
    end = at
    while end + 1 < len(lines) and not lines[end].split("//")[0].rstrip().endswith(";"):
        end += 1
    if DEATH.search(lines[at]) or any("//" in line for line in lines[at:end + 1]):
        return True
    for line in reversed(lines[:at]):
        if not line.strip() or line.startswith("}"):
            return False
        if "//" in line:
            return True
    return False


def silent_drops():
    """The drops that do not say why: `(void)`, and the others without a comment."""
    found = []
    for folder in CHECKED:
        for path in sorted((ROOT / folder).rglob("*")):
            if path.suffix not in (".cpp", ".h"):
                continue
            lines = path.read_text().splitlines()
            for at, line in enumerate(lines):
                code = line.split("//")[0]
                if SILENT.search(code) or (CAST.search(code) and not reasoned(lines, at)):
                    found.append(f"{path.relative_to(ROOT)}:{at + 1}: {line.strip()}")
    return found


def main():
    commands = Path(sys.argv[1])
    clang = sys.argv[2] if len(sys.argv) > 2 else "clang++-19"
    everything = json.loads(commands.read_text())
    entries = [entry for entry in everything if checked(entry)]
    if not entries:
        sys.exit(f"{commands} compiles none of the sources")
    if (commands.parent / "CMakeCache.txt").exists():  # all that the build compiles, not a part of it
        entries += unlisted(entries)
    alone = {header: entry for entry in everything if (header := header_alone(entry))}
    jobs = int(os.environ.get("CMAKE_BUILD_PARALLEL_LEVEL") or os.cpu_count())
    drops, failures, read = set(), [], set()
    with tempfile.TemporaryDirectory() as folder, concurrent.futures.ThreadPoolExecutor(jobs) as pool:

        def run(batch):
            depfiles = [f"{folder}/{id(entry)}.d" for entry in batch]
            for found, failed, seen in pool.map(parse, batch, precompiled(batch, clang, folder, jobs), depfiles):
                drops.update(found)
                failures.extend(failed)
                read.update(seen)

        run(entries)
        # A header that no source reads is parsed as the build compiles it alone; its unit has no precompiled header.
        unread = [entry for header, entry in sorted(alone.items()) if header not in read]
        run(unread)
    silent = silent_drops()
    for line in sorted(failures):
        print(f"not read: {line}")
    for line in sorted(drops, key=lambda drop: (drop.split(":")[0], int(drop.split(":")[1]))):
        print(f"{line}  <- a result dropped unread")
    for line in silent:
        print(f"{line}  <- a result dropped without its reason")
    print(f"{len(entries)} sources and {len(unread)} headers that no source reads, {len(drops)} results dropped unread, "
          f"{len(silent)} dropped without a reason, {len(failures)} errors of parsing")
    return 1 if drops or failures or silent else 0


if __name__ == "__main__":
    sys.exit(main())
