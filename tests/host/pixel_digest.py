#!/usr/bin/env python3
"""Decodes 8-bit PNG files with zlib, as a reader apart from the writer would, and prints a digest of their pixels.

usage: pixel_digest.py FILE...   prints one line: the SHA-256 of each file's width, height and RGBA pixels, in turn
Every chunk's check must hold and the rows must inflate to exactly their size; exits non-zero with the fault otherwise.
"""
import hashlib
import struct
import sys
import zlib


def unfilter(raw, width, height, step):
    stride = width * step
    if len(raw) != (stride + 1) * height:
        sys.exit(f"{len(raw)} bytes of rows where {(stride + 1) * height} belong")
    samples, above = bytearray(), bytearray(stride)
    for y in range(height):
        kind = raw[y * (stride + 1)]
        row = bytearray(raw[y * (stride + 1) + 1 : (y + 1) * (stride + 1)])
        if kind > 4:
            sys.exit(f"row {y} has filter {kind}")
        for i in range(stride) if kind else ():
            a = row[i - step] if i >= step else 0
            b, c = above[i], above[i - step] if i >= step else 0
            guess = [0, a, b, (a + b) // 2, 0][kind]
            if kind == 4:
                p = a + b - c
                guess = a if abs(p - a) <= min(abs(p - b), abs(p - c)) else b if abs(p - b) <= abs(p - c) else c
            row[i] = (row[i] + guess) & 0xFF
        samples += row
        above = row
    return samples


def pixels(path):
    data = open(path, "rb").read()
    if data[:8] != b"\x89PNG\r\n\x1a\n":
        sys.exit(f"{path}: no signature")
    at, stream, palette, transparency = 8, b"", b"", None
    while at < len(data):
        (size,) = struct.unpack(">I", data[at : at + 4])
        kind, body = data[at + 4 : at + 8], data[at + 8 : at + 8 + size]
        if zlib.crc32(kind + body) != struct.unpack(">I", data[at + 8 + size : at + 12 + size])[0]:
            sys.exit(f"{path}: bad check of {kind}")
        if kind == b"IHDR":
            width, height, depth, color_type, _, _, interlace = struct.unpack(">IIBBBBB", body)
            if depth != 8 or interlace or color_type not in (2, 3, 6):
                sys.exit(f"{path}: not an 8-bit RGB, palette or RGBA image")
        elif kind == b"PLTE":
            palette = body
        elif kind == b"tRNS":
            transparency = body
        elif kind == b"IDAT":
            stream += body
        at += 12 + size
    inflater = zlib.decompressobj()
    try:
        raw = inflater.decompress(stream)
    except zlib.error as error:
        sys.exit(f"{path}: {error}")
    if not inflater.eof or inflater.unused_data:
        sys.exit(f"{path}: the stream does not end with the data")
    step = {2: 3, 3: 1, 6: 4}[color_type]
    samples = unfilter(raw, width, height, step)
    count = width * height
    if color_type == 6:
        return width, height, bytes(samples)
    rgba = bytearray(4 * count)
    if color_type == 2:
        for channel in range(3):
            rgba[channel::4] = samples[channel::3]
        rgba[3::4] = b"\xff" * count
        if transparency is not None:
            key = bytes(transparency[1::2])
            for at in range(0, len(samples), 3):
                if samples[at : at + 3] == key:
                    rgba[4 * (at // 3) + 3] = 0
        return width, height, bytes(rgba)
    entries = len(palette) // 3
    if max(samples, default=0) >= entries:
        sys.exit(f"{path}: an entry beyond the palette")
    alphas = bytes(transparency or b"") + b"\xff" * (256 - len(transparency or b""))
    for channel in range(3):
        table = bytes(palette[channel::3]) + bytes(256 - entries)
        rgba[channel::4] = samples.translate(table)
    rgba[3::4] = samples.translate(alphas[:256])
    return width, height, bytes(rgba)


digest = hashlib.sha256()
for path in sys.argv[1:]:
    width, height, rgba = pixels(path)
    digest.update(struct.pack(">II", width, height) + rgba)
print(digest.hexdigest())
