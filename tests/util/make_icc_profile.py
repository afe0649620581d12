#!/usr/bin/env python3
"""Writes a small but complete display profile (ICC v2, RGB, matrix and gamma 2.2 curves) with
Display P3 primaries, adapted to D50: header, tag table, description, copyright, white point,
colorant matrix and curves. For tests and benchmarks that need a photo with a colour profile.

Usage: make_icc_profile.py OUT.icc
"""
import struct
import sys


def s15(v):
    return struct.pack(">i", int(round(v * 65536)))


def xyz(x, y, z):
    return b"XYZ " + bytes(4) + s15(x) + s15(y) + s15(z)


def curv(gamma):
    return b"curv" + bytes(4) + struct.pack(">IH", 1, int(gamma * 256)) + bytes(2)


def desc(text):
    ascii_ = text.encode() + b"\0"
    return b"desc" + bytes(4) + struct.pack(">I", len(ascii_)) + ascii_ + bytes(12 + 67)


tags = [(b"desc", desc("Test P3")), (b"cprt", b"text" + bytes(4) + b"none\0"),
        (b"wtpt", xyz(0.9642, 1.0, 0.8249)), (b"rXYZ", xyz(0.5151, 0.2412, -0.0011)),
        (b"gXYZ", xyz(0.2920, 0.6922, 0.0419)), (b"bXYZ", xyz(0.1571, 0.0666, 0.7841)),
        (b"rTRC", curv(2.2)), (b"gTRC", curv(2.2)), (b"bTRC", curv(2.2))]
offset = 128 + 4 + 12 * len(tags)
table, data = b"", b""
for signature, body in tags:
    body += bytes(-len(body) % 4)
    table += signature + struct.pack(">II", offset + len(data), len(body))
    data += body
header = struct.pack(">I", offset + len(data)) + b"none" + bytes([2, 0x20, 0, 0]) \
    + b"mntrRGB XYZ " + struct.pack(">6H", 2024, 1, 1, 0, 0, 0) + b"acsp" + bytes(40) \
    + s15(0.9642) + s15(1.0) + s15(0.8249)
header += bytes(128 - len(header))
with open(sys.argv[1], "wb") as out:
    out.write(header + struct.pack(">I", len(tags)) + table + data)
