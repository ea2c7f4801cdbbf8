#!/usr/bin/env python3
"""Writes resources/icons.csv, the editor's table of SAP icon codes and names.

Line n + 2 of the table describes icon n, whose code is "@" + d(n / 36) + d(n % 36) + "@"
over the digits 0-9 and A-Z; the editor's images follow the same numbering. Inputs, beside
this script:

  sap-icon-constants.txt   code;public constant name (the English name is made from it)
  icon-translations.csv    code;de;fr;pt;ja;es;zh_cn;zh_tw;ko;it for the most used icons

Codes without a public name get our own description of their image (a glyph showing the
code). Languages without a translation carry the English name.

  python3 tools/icons/make_icons_csv.py [--check]

--check compares instead of writing and exits 1 when resources/icons.csv is out of date.
"""
import csv
import io
import pathlib
import sys

HERE = pathlib.Path(__file__).resolve().parent
OUT = HERE.parent.parent / "resources" / "icons.csv"
DIGITS = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ"
ICON_COUNT = 1254  # the picker's 38 rows of 33 cells
LANGUAGES = ["en", "de", "fr", "pt", "ja", "es", "zh_cn", "zh_tw", "ko", "it"]

# Words of the constant names written out where the abbreviation would puzzle a reader.
WORDS = {
    "OO": "OO", "BW": "BW", "BIW": "BW", "WD": "Web Dynpro", "WF": "Workflow",
    "ALV": "ALV", "PS": "Project", "HR": "HR", "TE": "Travel", "WS": "Shipping",
    "PPE": "PPE", "GIS": "GIS", "APD": "APD", "DM": "Data mining", "ODS": "ODS",
    "INA": "(inactive)", "ACT": "(active)", "SAP": "SAP", "URL": "URL", "XML": "XML",
    "PDF": "PDF", "BMP": "BMP", "GIF": "GIF", "JPG": "JPG", "HTM": "HTM", "XLS": "XLS",
    "DOC": "DOC", "PPT": "PPT", "RTF": "RTF", "TIF": "TIF", "EU": "EU", "NAFTA": "NAFTA",
    "ISO": "ISO", "ABAP": "ABAP", "ABC": "ABC", "SSO": "SSO", "SNC": "SNC", "LED": "LED",
    "BOM": "BOM", "IDOC": "IDoc", "DTP": "DTP", "UDC": "UDC", "GOS": "GOS", "R3": "R/3",
}


def code_of(n):
    return "@" + DIGITS[n // 36] + DIGITS[n % 36] + "@"


def english_name(constant):
    words = [WORDS.get(w, w.lower()) for w in constant.split("_") if w]
    text = " ".join(words)
    return text[:1].upper() + text[1:]


def read_table(name, width):
    rows = {}
    with open(HERE / name, encoding="utf-8") as f:
        for line in f:
            line = line.rstrip("\n")
            if not line or line.startswith("#"):
                continue
            fields = line.split(";")
            if len(fields) != width:
                sys.exit(f"{name}: expected {width} fields: {line}")
            rows[fields[0]] = fields[1:]
    return rows


def build():
    constants = read_table("sap-icon-constants.txt", 2)
    translations = read_table("icon-translations.csv", len(LANGUAGES))
    out = io.StringIO()
    writer = csv.writer(out, delimiter=";", lineterminator="\n", quoting=csv.QUOTE_MINIMAL)
    writer.writerow(["code"] + LANGUAGES)
    for n in range(ICON_COUNT):
        code = code_of(n)
        if code in constants:
            english = english_name(constants[code][0])
        else:
            english = f"Unnamed icon {code[1:3]}"
        names = translations.get(code, [english] * (len(LANGUAGES) - 1))
        for text in [english] + names:
            if '"' in text or ";" in text or "\n" in text:
                sys.exit(f"{code}: a name must not hold a quotation mark or a semicolon")
        writer.writerow([code, english] + names)
    return out.getvalue()


def main():
    text = build()
    if "--check" in sys.argv[1:]:
        current = OUT.read_text(encoding="utf-8") if OUT.exists() else ""
        if current != text:
            print(f"{OUT} is out of date: run {pathlib.Path(__file__).name}")
            return 1
        return 0
    OUT.write_text(text, encoding="utf-8")
    print(f"wrote {OUT} ({ICON_COUNT} icons)")
    return 0


if __name__ == "__main__":
    sys.exit(main())
