#!/usr/bin/python3
"""Pillow, a second reader of FLI files, must see the same frames as ours.

    pillow_reads.py ZUKTOOL FILE.fli

Decodes FILE.fli with `zuktool fli decode --raw` and with Pillow and
compares the colour indexes of every frame. Exit code 77 (skipped) when
Pillow is not installed.
"""
import os
import subprocess
import sys
import tempfile

try:
    from PIL import Image
except ImportError:
    print("skipped: Pillow (python3-pil) is not installed")
    sys.exit(77)

zuktool, fli = sys.argv[1], sys.argv[2]
with tempfile.TemporaryDirectory() as raw:
    subprocess.run([zuktool, "fli", "decode", "--raw", fli, raw], check=True)
    ours = sorted(name for name in os.listdir(raw) if name.endswith(".idx"))
    with Image.open(fli) as image:
        frames = getattr(image, "n_frames", 1)
        if frames != len(ours):
            sys.exit(f"Pillow sees {frames} frames, zuktool {len(ours)}")
        for number, name in enumerate(ours):
            image.seek(number)
            if image.size != (320, 200) or image.mode != "P":
                sys.exit(f"frame {number + 1}: Pillow reads {image.size} {image.mode}")
            with open(os.path.join(raw, name), "rb") as f:
                if image.tobytes() != f.read():
                    sys.exit(f"frame {number + 1}: the colour indexes differ")
print(f"{len(ours)} frames agree")
