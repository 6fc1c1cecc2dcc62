"""A mixed tree of about MIB MiB for the encrypted export's bench: log-like text, data that is
compressed already (zlib streams of text, and random bytes as media are), half-compressible
records; many small files (a folder of 10,000 of at most 4 KiB, most others under 64 KiB) and
some large ones (1 to 16 MiB). The same tree for the same arguments.
Usage: make-export-tree.py DIR MIB"""
import os
import random
import sys
import zlib

root, total = sys.argv[1], int(sys.argv[2]) << 20
rnd = random.Random(35)
words = ["w%x" % i for i in range(4000)] + ["the", "file", "error", "info", "debug", "path", "value", "size"]
lines, length = [], 0
while length < 8 << 20:
    lines.append(" ".join(rnd.choice(words) for _ in range(rnd.randint(4, 14))) + " %d\n" % rnd.randint(0, 99999))
    length += len(lines[-1])
text = "".join(lines).encode()
packed = b"".join(zlib.compress(text[i:i + (1 << 20)], 6) for i in range(0, len(text), 1 << 20))


def piece(block, size):
    start = rnd.randrange(len(block))
    out = [block[start:start + size]]
    while sum(map(len, out)) < size:
        out.append(block[:size - sum(map(len, out))])
    return b"".join(out)


def content(kind, size):
    if kind == 0:
        return piece(text, size)
    if kind == 1:
        return piece(packed, size)
    if kind == 2:
        return rnd.randbytes(size)
    # 64 bytes of text, 64 random, and so on
    record, noise = piece(text, size), rnd.randbytes(size)
    return b"".join(record[at:at + 64] + noise[at + 64:at + 128] for at in range(0, size, 128))[:size]


def write(path, data):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "wb") as out:
        out.write(data)
    return len(data)


written = 0
for i in range(10000):
    written += write(os.path.join(root, "small", "s%d" % (i % 40), "note%d.txt" % i), piece(text, rnd.randint(100, 4096)))
i = 0
while written < total:
    kind = i % 4
    size = rnd.randint(512, 64 << 10) if i % 10 < 8 else rnd.randint(1 << 20, 16 << 20)
    size = min(size, total - written)
    name = "f%d.%s" % (i, ["log", "gz", "jpg", "dat"][kind])
    written += write(os.path.join(root, "d%d" % (i % 24), "s%d" % (i % 5), name), content(kind, size))
    i += 1
print(10000 + i, "files", written >> 20, "MiB")
