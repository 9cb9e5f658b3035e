"""Reads back what Explorer shows of a program: its version information and its icon.

Usage: check-version.py PROGRAM.exe VERSION
"""
import sys

import pefile

path, version = sys.argv[1], sys.argv[2]
pe = pefile.PE(path)
strings = {}
for info in getattr(pe, "FileInfo", []):
    for entry in info:
        for table in getattr(entry, "StringTable", []):
            strings.update({k.decode(): v.decode() for k, v in table.entries.items()})
problems = []
for key, wanted in (("ProductName", "Drumo"), ("FileVersion", version),
                    ("ProductVersion", version), ("CompanyName", "Drumo developers")):
    if strings.get(key) != wanted:
        problems.append(f"{key} is {strings.get(key)!r}, not {wanted!r}")
if not strings.get("FileDescription"):
    problems.append("no FileDescription")
fixed = pe.VS_FIXEDFILEINFO[0] if getattr(pe, "VS_FIXEDFILEINFO", None) else None
numbers = [int(n) for n in version.split(".")]
if not fixed or (fixed.FileVersionMS >> 16, fixed.FileVersionMS & 0xFFFF,
                 fixed.FileVersionLS >> 16) != tuple(numbers):
    problems.append("the fixed file version is not " + version)
icons = []
if hasattr(pe, "DIRECTORY_ENTRY_RESOURCE"):
    icons = [entry for entry in pe.DIRECTORY_ENTRY_RESOURCE.entries
             if entry.id == pefile.RESOURCE_TYPE["RT_GROUP_ICON"]]
if not icons:
    problems.append("no icon")
if problems:
    print(f"{path}: " + "; ".join(problems))
    sys.exit(1)
