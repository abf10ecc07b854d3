#!/usr/bin/env python3
"""Writes the crafted bitmap, icon and metafile files of tests/data/hostile/: each one lies
about its own size or structure in a way a reader must refuse or bound.  Run from anywhere:

    python3 scripts/make-hostile-pictures.py
"""
import os
import struct
import zlib

OUT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "data", "hostile")


def bmp(width, height, bits, compression=0, colours_used=0, pixels=b"", palette=b"", offset=None, size_image=0):
    info = struct.pack("<IiiHHIIiiII", 40, width, height, 1, bits, compression, size_image, 2835, 2835,
                       colours_used, 0)
    if offset is None:
        offset = 14 + len(info) + len(palette)
    body = info + palette + pixels
    return b"BM" + struct.pack("<IHHI", 14 + len(body), 0, 0, offset) + body


def grey_palette(n):
    return b"".join(struct.pack("<BBBB", i * 255 // max(n - 1, 1), i * 255 // max(n - 1, 1), 0, 0) for i in range(n))


def png_chunk(kind, data):
    return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)


def png(width, height, rows):
    ihdr = struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0)
    return (b"\x89PNG\r\n\x1a\n" + png_chunk(b"IHDR", ihdr) + png_chunk(b"IDAT", zlib.compress(rows)) +
            png_chunk(b"IEND", b""))


def ico(entries, images):
    head = struct.pack("<HHH", 0, 1, len(entries))
    return head + b"".join(entries) + b"".join(images)


def ico_entry(w, h, colours, bits, size, offset):
    return struct.pack("<BBBBHHII", w & 0xFF, h & 0xFF, colours, 0, 1, bits, size, offset)


def placeable(left, top, right, bottom, inch, records):
    head = struct.pack("<IHhhhhHI", 0x9AC6CDD7, 0, left, top, right, bottom, inch, 0)
    checksum = 0
    for (word,) in struct.iter_unpack("<H", head[:20]):
        checksum ^= word
    head += struct.pack("<H", checksum)
    body = b"".join(records)
    words = (18 + len(body)) // 2
    header = struct.pack("<HHHIHIH", 1, 9, 0x0300, words, 0, max((len(r) // 2 for r in records), default=3), 0)
    return head + header + body


def wmf_record(function, params=b"", size_words=None):
    if size_words is None:
        size_words = 3 + len(params) // 2
    return struct.pack("<IH", size_words, function) + params


def emf_header(bounds, frame, records_size, count, handles, extra=b""):
    size = 88
    head = struct.pack("<II", 1, size) + struct.pack("<iiii", *bounds) + struct.pack("<iiii", *frame)
    head += struct.pack("<IIIIHHIII", 0x464D4520, 0x10000, size + records_size, count, handles, 0, 0, 0, 0)
    head += struct.pack("<iiii", 1024, 768, 320, 240)
    return head + extra


def emf_record(kind, params=b"", size=None):
    if size is None:
        size = 8 + len(params)
    return struct.pack("<II", kind, size) + params


EMR_EOF = 14
EMR_STRETCHDIBITS = 81
EMR_EXTCREATEFONTINDIRECTW = 82
EMR_SELECTOBJECT = 37
EMR_EXTTEXTOUTW = 84
EMR_POLYLINE16 = 87


def files():
    # Bitmaps
    yield "bmp-60000-squared.bmp", bmp(60000, 60000, 24, pixels=b"\x00" * 64)
    yield "bmp-palette-of-four-billion.bmp", bmp(4, 4, 8, colours_used=0xFFFFFFFF, palette=grey_palette(4),
                                                 pixels=b"\x01" * 16)
    # RLE8: runs longer than a row, a delta far outside the picture, an end of line past the
    # last row, and no end of bitmap.
    rle = bytes([200, 1, 0, 2, 250, 250, 0, 0] + [0, 0] * 40 + [3, 2])
    yield "bmp-rle8-runs-outside.bmp", bmp(8, 4, 8, compression=1, palette=grey_palette(4), pixels=rle,
                                           size_image=len(rle))
    yield "bmp-pixels-start-past-the-end.bmp", bmp(16, 16, 24, pixels=b"\x10" * 32, offset=0x7FFFFFF0)
    yield "bmp-top-down-most-negative-height.bmp", bmp(2, -2147483648, 24, pixels=b"\x20" * 16)
    # Icons
    yield "ico-entries-outside-the-file.ico", ico(
        [ico_entry(32, 32, 0, 32, 0xFFFFFFF0, 0x7FFFFFFF), ico_entry(16, 16, 16, 4, 1000, 22)], [b"\x28\x00"])
    picture = png(100000, 1, b"\x00" + b"\x00" * 30)
    yield "ico-png-entry-100000-wide.ico", ico([ico_entry(0, 0, 0, 32, len(picture), 22)], [picture])
    dib = struct.pack("<IiiHHIIiiII", 40, 16, 32000, 1, 32, 0, 0, 0, 0, 0, 0) + b"\xff" * 64
    yield "ico-dib-taller-than-its-data.ico", ico([ico_entry(16, 16, 0, 32, len(dib), 22)], [dib])
    yield "ico-65535-entries-declared.ico", struct.pack("<HHH", 0, 1, 65535) + ico_entry(16, 16, 0, 32, 40, 22)
    # Placeable Windows metafiles
    yield "wmf-record-of-size-zero.wmf", placeable(0, 0, 100, 100, 96, [
        wmf_record(0x0213, struct.pack("<hh", 50, 50), size_words=0),  # LineTo, then the same forever
        wmf_record(0x0000)])
    yield "wmf-record-longer-than-the-file.wmf", placeable(0, 0, 100, 100, 96, [
        wmf_record(0x0324, struct.pack("<H", 0x7FFF) + b"\x00" * 8, size_words=0x7FFFFFFF), wmf_record(0x0000)])
    yield "wmf-largest-extent-one-unit-an-inch.wmf", placeable(-32768, -32768, 32767, 32767, 1, [
        wmf_record(0x020B, struct.pack("<hh", -32768, -32768)),  # SetWindowOrg
        wmf_record(0x020C, struct.pack("<hh", -1, -1)),          # SetWindowExt
        wmf_record(0x0418, struct.pack("<hhhh", 32767, 32767, -32768, -32768)),  # Ellipse
        wmf_record(0x0000)])
    # Enhanced metafiles
    eof = emf_record(EMR_EOF, struct.pack("<III", 0, 0, 20))
    records = emf_record(EMR_POLYLINE16, struct.pack("<iiiiI", 0, 0, 10, 10, 0x3FFFFFFF) + b"\x01\x00" * 4) + eof
    yield "emf-polyline-of-a-billion-points.emf", emf_header((0, 0, 100, 100), (0, 0, 2000, 2000), len(records),
                                                             3, 1) + records
    records = emf_record(EMR_SELECTOBJECT, struct.pack("<I", 0xFFFF)) + emf_record(9, b"", size=4) + eof
    yield "emf-record-smaller-than-its-head.emf", emf_header((0, 0, 100, 100), (0, 0, 2000, 2000), len(records),
                                                             3, 65535) + records
    records = emf_record(EMR_STRETCHDIBITS, struct.pack("<iiiiiiiiIIIIIIii", 0, 0, 10, 10, 0, 0, 10, 10, 80, 40,
                                                        120, 0x7FFFFFFF, 0, 0x00CC0020, 10, 10) +
                         struct.pack("<IiiHHIIiiII", 40, 30000, 30000, 1, 24, 0, 0, 0, 0, 0, 0)) + eof
    yield "emf-dib-bits-outside-the-record.emf", emf_header((0, 0, 100, 100), (0, 0, 2000, 2000), len(records), 3,
                                                            1) + records
    yield "emf-inverted-bounds.emf", emf_header((500, 500, -500, -500), (2000, 2000, -2000, -2000), len(eof), 2,
                                                1) + eof


def main():
    os.makedirs(OUT, exist_ok=True)
    for name, data in files():
        with open(os.path.join(OUT, name), "wb") as f:
            f.write(data)
        print(name, len(data))


if __name__ == "__main__":
    main()
