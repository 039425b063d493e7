#!/usr/bin/env python3
"""Decodes 8-bit PNG files as an independent reader would and compares their pixels.

usage: png_pixels.py FILE...   prints each file's colour type, then "same" when all decode to the same RGBA pixels
"""
import struct
import sys
import zlib


def decode(path):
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
    raw = zlib.decompress(stream)
    step = {2: 3, 3: 1, 6: 4}[color_type]
    stride = width * step
    if len(raw) != (stride + 1) * height:
        sys.exit(f"{path}: {len(raw)} bytes of rows")
    samples, above = bytearray(), bytearray(stride)
    for y in range(height):
        kind = raw[y * (stride + 1)]
        row = bytearray(raw[y * (stride + 1) + 1 : (y + 1) * (stride + 1)])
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
    pixels = bytearray()
    for at in range(0, len(samples), step):
        sample = samples[at : at + step]
        if color_type == 6:
            pixels += sample
        elif color_type == 2:
            hidden = transparency is not None and sample == transparency[1::2]
            pixels += sample + bytes([0 if hidden else 255])
        else:
            entry = sample[0]
            if 3 * entry + 3 > len(palette):
                sys.exit(f"{path}: entry {entry} beyond the palette")
            alpha = transparency[entry] if transparency and entry < len(transparency) else 255
            pixels += palette[3 * entry : 3 * entry + 3] + bytes([alpha])
    return color_type, (width, height, bytes(pixels))


results = [decode(path) for path in sys.argv[1:]]
print(" ".join(str(color_type) for color_type, _ in results))
if all(image == results[0][1] for _, image in results):
    print("same")
