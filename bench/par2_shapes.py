#!/usr/bin/env python3
"""Writes forged PAR2 files of the shapes a hostile volume takes, for the reader's memory and
time figures (bench/scan_cases.sh) and, in small sizes, for the fuzzer's seeds.

  par2_shapes.py SHAPE SIZE OUT [REAL]

SIZE is in bytes; REAL, a PAR2 file of a real set: its packets follow the forged ones
(the shapes that need a set's ID take it from REAL's first packet). Shapes:
  sets     valid recovery packets of 68 bytes, each of a random set
  junk     packet starts that each claim the rest of the file, with a wrong MD5
  chained  packet starts whose lengths end at the next start, with a wrong MD5
  copies   valid copies of one recovery packet of REAL's set (data of 4 bytes)
  files    valid file descriptions of REAL's set for files its main packet does not list
  damaged  recovery packets of REAL's set (data of 4 bytes) with a wrong MD5
"""
import hashlib
import os
import random
import struct
import sys

MAGIC = b"PAR2\0PKT"
RECOVERY = b"PAR 2.0\0RecvSlic"
FILEDESC = b"PAR 2.0\0FileDesc"
MAIN = b"PAR 2.0\0Main\0\0\0\0"


def packet(set_id, kind, body):
    body += b"\0" * (-len(body) % 4)
    digest = hashlib.md5(set_id + kind + body).digest()
    return MAGIC + struct.pack("<Q", 64 + len(body)) + digest + set_id + kind + body


def real_set_id(real):
    if not real:
        return bytes(range(16))
    with open(real, "rb") as f:
        head = f.read(64)
    return head[32:48]


def forged(shape, size, set_id):
    rng = random.Random(1)
    out = bytearray()
    if shape == "sets":
        while len(out) + 68 <= size:
            out += packet(rng.randbytes(16), RECOVERY, struct.pack("<I", rng.randrange(65535)))
    elif shape in ("junk", "chained"):
        count = size // 64
        for i in range(count):
            length = (count - i) * 64 if shape == "junk" else 64 * rng.randrange(1, 64)
            out += MAGIC + struct.pack("<Q", length) + rng.randbytes(16) + set_id + MAIN
    elif shape == "copies":
        one = packet(set_id, RECOVERY, struct.pack("<I", 0) + b"\1\2\3\4")
        out += one * (size // len(one))
    elif shape == "files":
        while len(out) < size:
            body = rng.randbytes(48) + struct.pack("<Q", 1000) + b"file.001"
            out += packet(set_id, FILEDESC, body)
    elif shape == "damaged":
        while len(out) < size:
            one = bytearray(packet(set_id, RECOVERY, struct.pack("<I", 1) + b"\1\2\3\4"))
            one[-1] ^= 1
            out += one
    else:
        sys.exit("unknown shape: " + shape)
    return out


def main():
    if len(sys.argv) not in (4, 5):
        sys.exit(__doc__)
    shape, size, path = sys.argv[1], int(sys.argv[2]), sys.argv[3]
    real = sys.argv[4] if len(sys.argv) == 5 else None
    data = forged(shape, size, real_set_id(real))
    if shape == "junk" and real:
        # The junk claims to the file's end, the real packets included.
        extra = os.path.getsize(real)
        count = len(data) // 64
        for i in range(count):
            data[64 * i + 8:64 * i + 16] = struct.pack("<Q", (count - i) * 64 + extra)
    with open(path, "wb") as f:
        f.write(data)
        if real:
            with open(real, "rb") as r:
                f.write(r.read())


if __name__ == "__main__":
    main()
