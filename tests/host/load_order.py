"""Prints each library that the loader mapped before one that it needs, as 'LIBRARY before NEEDED', from the loader's
log of a run (LD_DEBUG=files) and what ldd and objdump say of the libraries that SERVER stands on. What the program
itself needs is loaded at its start, before any library is opened, and comes first.

usage: load_order.py SERVER LOG..."""
import re
import subprocess
import sys


def output(*command):
    return subprocess.run(command, check=True, capture_output=True, text=True).stdout


paths = dict(re.findall(r"^\s*(\S+) => (/\S+)", output("ldd", sys.argv[1]), re.M))
order = []
at_start = set()
for log in sys.argv[2:]:
    for line in open(log):
        if "dynamically loaded by" in line and not at_start:
            at_start = set(order)
        mapped = re.search(r"file=(\S+) \[0\];\s+generating link map", line)
        if mapped and mapped.group(1).rsplit("/", 1)[-1] not in order:
            order.append(mapped.group(1).rsplit("/", 1)[-1])
missing = sorted(set(paths) - set(order))
if missing:
    sys.exit("never loaded: " + ", ".join(missing))
early = []
for name in order:
    if name in paths and name not in at_start:
        for needed in re.findall(r"NEEDED\s+(\S+)", output("objdump", "-p", paths[name])):
            if needed in paths and order.index(needed) > order.index(name):
                early.append(f"{name} before {needed}")
for line in early[:5]:
    print(line)
if len(early) > 5:
    print(f"and {len(early) - 5} more")
