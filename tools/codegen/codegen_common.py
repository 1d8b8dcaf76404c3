"""Helpers shared by the code generators that CMake runs (see cmake/StrovaneCodegen.cmake)."""

import argparse
import os
import sys


def parse_args(description):
    parser = argparse.ArgumentParser(description=description)
    parser.add_argument("--schema", required=True, help="schema folder")
    parser.add_argument("--out", required=True, help="output folder")
    parser.add_argument("--list-outputs", action="store_true", help="print the files that would be written")
    parser.add_argument("--check", action="store_true", help="verify the schema files and write nothing")
    return parser.parse_args()


def write_if_changed(path, text):
    """Writes `text` to `path` unless it already holds it, so unchanged files do not rebuild."""
    os.makedirs(os.path.dirname(path), exist_ok=True)
    try:
        with open(path, encoding="utf-8") as f:
            if f.read() == text:
                return False
    except FileNotFoundError:
        pass
    tmp = path + ".tmp"
    with open(tmp, "w", encoding="utf-8", newline="\n") as f:
        f.write(text)
    os.replace(tmp, path)
    return True


def fail(message):
    print(message, file=sys.stderr)
    sys.exit(1)
