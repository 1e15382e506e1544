#!/usr/bin/env python3
"""Wraps the linked image (code, then the data from the next paragraph) in an MZ header.

The image needs no relocations: the start-up code finds its data segment from CS. The header asks
DOS for the rest of the 64 KB data segment (zeroed data, heap, stack) beyond the image, and no
more, so the memory above stays free.
usage: make_exe.py IMAGE CODE_PARAGRAPHS DATA_SEGMENT_BYTES OUTPUT
"""
import struct
import sys


def main():
    image_path, code_paragraphs, segment_bytes, output = sys.argv[1:5]
    image = open(image_path, "rb").read()
    code_paragraphs = int(code_paragraphs, 0)
    segment_paragraphs = int(segment_bytes, 0) // 16
    image_paragraphs = (len(image) + 15) // 16
    image += b"\0" * (image_paragraphs * 16 - len(image))
    data_paragraphs = image_paragraphs - code_paragraphs
    extra = segment_paragraphs - data_paragraphs
    if extra < 0:
        sys.exit("make_exe: the data do not fit one segment")
    header_paragraphs = 2
    total = header_paragraphs * 16 + len(image)
    header = struct.pack(
        "<2sHHHHHHHHHHHHH",
        b"MZ",
        total % 512,          # bytes in the last page
        (total + 511) // 512,  # pages
        0,                    # relocations
        header_paragraphs,
        extra,                # least memory beyond the image, in paragraphs
        extra,                # most
        0, 0,                 # SS:SP, set by the start-up code
        0,                    # checksum
        0, 0,                 # CS:IP
        0x1C,                 # the (empty) relocation table
        0,                    # overlay
    )
    header += b"\0" * (header_paragraphs * 16 - len(header))
    open(output, "wb").write(header + image)


if __name__ == "__main__":
    main()
