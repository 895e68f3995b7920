#!/usr/bin/env python3
"""Lists or changes the colour indexes of an 8-bit indexed PNG, keeping its
palette (the game's pictures are such PNGs; see docs/modding.md).

  pngindex.py IN.png                        the indexes the picture uses
  pngindex.py IN.png OUT.png FROM=TO ...    each FROM index becomes TO
"""
import struct, sys, zlib

def chunks(data):
    pos = 8
    while pos < len(data):
        n, = struct.unpack('>I', data[pos:pos + 4])
        yield data[pos + 4:pos + 8], data[pos + 8:pos + 8 + n]
        pos += 12 + n

def chunk(kind, body):
    return struct.pack('>I', len(body)) + kind + body + struct.pack('>I', zlib.crc32(kind + body))

src = open(sys.argv[1], 'rb').read()
table = dict(tuple(map(int, a.split('='))) for a in sys.argv[3:])
parts = list(chunks(src))
w, h, depth, ctype = struct.unpack('>IIBB', parts[0][1][:10])
assert depth == 8 and ctype == 3, 'not an 8-bit indexed PNG'
raw = zlib.decompress(b''.join(b for k, b in parts if k == b'IDAT'))
rows, prev, out = [], bytes(w), bytearray()
for y in range(h):
    f, line = raw[y * (w + 1)], bytearray(raw[y * (w + 1) + 1:(y + 1) * (w + 1)])
    for x in range(w):   # undo the PNG row filters
        a = line[x - 1] if x else 0
        b, c = prev[x], prev[x - 1] if x else 0
        p = a + b - c
        pred = [0, a, b, (a + b) // 2,
                a if abs(p - a) <= abs(p - b) and abs(p - a) <= abs(p - c) else b if abs(p - b) <= abs(p - c) else c][f]
        line[x] = (line[x] + pred) & 255
    prev = bytes(line)
    out += b'\0' + bytes(table.get(v, v) for v in line)
if len(sys.argv) < 3:
    print(' '.join(str(v) for v in sorted({v for i, v in enumerate(out) if i % (w + 1)})))
    sys.exit()
body = b''.join(chunk(k, b) for k, b in parts if k not in (b'IDAT', b'IEND'))
open(sys.argv[2], 'wb').write(src[:8] + body + chunk(b'IDAT', zlib.compress(bytes(out))) + chunk(b'IEND', b''))
