#!/usr/bin/env python3
"""Packs a package folder into one program, as the builder lays it out, with
Python's own zipfile: the image of setup.exe (up to where its headers say it
ends), then a ZIP archive of install.ini, the readme and every [Files] entry,
stored, its offsets counted from the start of the file, the end record's
comment padding the file to a multiple of 8 bytes.

    make_onefile.py SETUP_EXE PACKAGE_FOLDER OUT_EXE
"""
import configparser
import struct
import sys
import zipfile


def image_end(exe):
    pe = struct.unpack_from("<I", exe, 0x3C)[0]
    sections, optional_size = struct.unpack_from("<H", exe, pe + 6)[0], struct.unpack_from(
        "<H", exe, pe + 20)[0]
    optional = pe + 24
    end = struct.unpack_from("<I", exe, optional + 60)[0]
    for i in range(sections):
        size, offset = struct.unpack_from("<II", exe, optional + optional_size + 40 * i + 16)
        if size:
            end = max(end, offset + size)
    return end


def main(setup, folder, out):
    exe = open(setup, "rb").read()
    ini = configparser.RawConfigParser(strict=False)
    ini.optionxform = str
    ini.read(f"{folder}/install.ini", encoding="cp1252")
    names = ["install.ini"]
    if ini.get("install.ini", "Readme", fallback=""):
        names.append(ini.get("install.ini", "Readme"))
    total = int(ini.get("install.ini", "TotalFiles", fallback="0").strip() or 0)
    names += [ini.get("Files", f"File{n}") for n in range(1, total + 1)]
    with open(out, "wb") as f:
        f.write(exe[: image_end(exe)])
    with zipfile.ZipFile(out, "a", zipfile.ZIP_STORED) as z:
        for name in names:
            info = zipfile.ZipInfo(name.replace("\\", "/"), (2025, 1, 1, 12, 0, 0))
            z.writestr(info, open(f"{folder}/{name.replace(chr(92), '/')}", "rb").read())
        # The list of files follows, then the end record: pad after it.
        end = z.fp.tell() + sum(46 + len(i.filename.encode()) for i in z.infolist()) + 22
        z.comment = b"\0" * (-end % 8)


if __name__ == "__main__":
    main(*sys.argv[1:])
