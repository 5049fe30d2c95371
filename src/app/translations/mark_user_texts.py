#!/usr/bin/env python3
"""Writes the texts of the program's text table (user_texts.h) as marks that Qt's lupdate reads.

The table stays plain C++ without Qt; this file is made at build time and never compiled. Each
text keeps its English words exactly and its name as the translator's note, so that a translator
sees which message it is.
Usage: mark_user_texts.py TABLE OUTPUT
"""
import re
import sys

ENTRY = re.compile(r'inline constexpr char (\w+)\[\] =\s*((?:"(?:[^"\\]|\\.)*"\s*)+);')


def main(table_path: str, output_path: str) -> None:
    with open(table_path, encoding="utf-8") as table:
        text = table.read()
    lines = ["// Made by mark_user_texts.py from user_texts.h; read by lupdate, never compiled."]
    for match in ENTRY.finditer(text):
        literals = " ".join(match.group(2).split("\n")).strip()
        lines.append(f"//: {match.group(1)}")
        lines.append(f'QT_TRANSLATE_NOOP("user_text", {literals});')
    content = "\n".join(lines) + "\n"
    try:
        with open(output_path, encoding="utf-8") as old:
            if old.read() == content:
                return  # unchanged: lupdate need not run again
    except FileNotFoundError:
        pass
    with open(output_path, "w", encoding="utf-8") as out:
        out.write(content)


if __name__ == "__main__":
    main(sys.argv[1], sys.argv[2])
