#!/usr/bin/env python3
"""Checks that the compiler cache, as the build calls it, keeps no object of a header that was edited while its source
compiled. Such an object would be handed out later under the hash of the header's new text: a build that reads the old
declarations in one source and the new ones in the others.

usage: check_compiler_cache.py COMPILER LAUNCHER...

The edit is made by a stand-in for the compiler, after the compiler has read the header and before the cache hashes it,
where an editor or a checkout that runs beside the build may land. The cache is a fresh one of its own."""
import os
import subprocess
import sys
import tempfile
from pathlib import Path


def main():
    if len(sys.argv) < 3:
        sys.exit(__doc__)
    compiler, launcher = sys.argv[1], sys.argv[2:]
    with tempfile.TemporaryDirectory() as folder:
        folder = Path(folder)
        header = folder / "value.h"
        source = folder / "main.cpp"
        source.write_text('#include "value.h"\nint main() { return kValue; }\n')
        header.write_text("constexpr int kValue = 1;\n")

        # Named like the compiler family, so that the cache treats it as one.
        edit = folder / "edit"
        standIn = folder / "bin" / "g++"
        standIn.parent.mkdir()
        standIn.write_text(
            "#!/bin/sh\n"
            f'"{compiler}" "$@" || exit $?\n'
            f'if [ -e "{edit}" ]; then rm "{edit}"; echo "constexpr int kValue = 2;" > "{header}"; fi\n'
        )
        standIn.chmod(0o755)

        environment = {name: value for name, value in os.environ.items() if not name.startswith("CCACHE_")}
        (folder / "ccache.conf").write_text("")
        environment.update(CCACHE_DIR=str(folder / "cache"), CCACHE_CONFIGPATH=str(folder / "ccache.conf"))
        obj = folder / "main.o"

        def compile_source():
            obj.unlink(missing_ok=True)
            command = [*launcher, str(standIn), "-MD", "-MF", f"{obj}.d", "-c", str(source), "-o", str(obj)]
            subprocess.run(command, cwd=folder, env=environment, check=True)

        edit.touch()
        compile_source()
        if header.read_text() != "constexpr int kValue = 2;\n":
            sys.exit("the stand-in for the compiler did not edit the header")
        compile_source()
        subprocess.run([compiler, str(obj), "-o", str(folder / "main")], check=True)
        value = subprocess.run([str(folder / "main")]).returncode
        if value != 2:
            sys.exit(f"the cache gave the object of the header's old text ({value}) for its new text (2)")


if __name__ == "__main__":
    main()
