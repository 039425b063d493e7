#!/usr/bin/env python3
"""Reads a PNG file as a strict reader would and prints how many bytes its rows inflate to.

Every chunk's check must hold, and the IDAT chunks together must hold one zlib stream that ends exactly where they
end, with the right Adler-32. Exits non-zero with the fault otherwise.
"""
import struct
import sys
import zlib

data = open(sys.argv[1], "rb").read()
if data[:8] != b"\x89PNG\r\n\x1a\n":
    sys.exit("no signature")
at, stream = 8, b""
while at < len(data):
    (size,) = struct.unpack(">I", data[at : at + 4])
    kind, body = data[at + 4 : at + 8], data[at + 8 : at + 8 + size]
    (check,) = struct.unpack(">I", data[at + 8 + size : at + 12 + size])
    if zlib.crc32(kind + body) != check:
        sys.exit(f"bad check of {kind}")
    if kind == b"IDAT":
        stream += body
    at += 12 + size
inflater = zlib.decompressobj()
try:
    rows = inflater.decompress(stream)
except zlib.error as error:
    sys.exit(str(error))
if not inflater.eof or inflater.unused_data:
    sys.exit("the stream does not end with the data")
print(len(rows))
