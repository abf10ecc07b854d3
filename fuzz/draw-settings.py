#!/usr/bin/env python3
"""Appends to a metafile the trailer that the wmf and emf fuzz targets read their drawing
settings from (fuzz/MetafileDrawSettings.h), so that a sample or a regression input plays
with chosen settings.

    fuzz/draw-settings.py IN OUT [W H BOTTOMUP LEFT TOP RIGHT BOTTOM OX OY CL CT CR CB PPI]

Without settings: the picture's rectangle fills a 96 x 64 top-down surface at 96 dpi."""
import sys

# (minimum, maximum) of each setting, in the order the fuzz targets take them.
RANGES = [(1, 160), (1, 120), (0, 1), (-200, 200), (-200, 200), (-200, 4000), (-200, 4000),
          (-64, 64), (-64, 64), (-16, 160), (-16, 120), (-16, 200), (-16, 160), (24, 384)]
DEFAULT = [96, 64, 0, 0, 0, 96, 64, 0, 0, 0, 0, 96, 64, 96]


def trailer(values):
    consumed = []  # in the order the provider takes them: from the end of the input backwards
    for (lo, hi), v in zip(RANGES, values):
        if not lo <= v <= hi:
            sys.exit(f"{v} is outside {lo}..{hi}")
        span = hi - lo
        size = 1 if lo == 0 and hi == 1 else max(1, (span.bit_length() + 7) // 8)
        offset = v - lo
        consumed += [(offset >> (8 * (size - 1 - i))) & 0xFF for i in range(size)]
    return bytes(reversed(consumed))


def main():
    if len(sys.argv) not in (3, 3 + len(RANGES)):
        sys.exit(__doc__)
    values = [int(v) for v in sys.argv[3:]] or DEFAULT
    data = open(sys.argv[1], "rb").read()
    open(sys.argv[2], "wb").write(data + trailer(values))


if __name__ == "__main__":
    main()
