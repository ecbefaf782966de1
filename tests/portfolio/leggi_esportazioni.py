#!/usr/bin/env python3
"""Reads an export back as a spreadsheet user's tools would, and prints it as JSON.

  leggi_esportazioni.py csv FILE SEPARATORE   cells as text, the BOM required
  leggi_esportazioni.py xlsx FILE             every sheet, cells typed by openpyxl
"""
import csv
import datetime
import json
import sys


def leggi_csv(percorso, separatore):
    with open(percorso, "rb") as f:
        grezzo = f.read()
    if not grezzo.startswith(b"\xef\xbb\xbf"):
        raise SystemExit("manca il BOM")
    with open(percorso, newline="", encoding="utf-8-sig") as f:
        return {"righe": list(csv.reader(f, delimiter=separatore))}


def cella(c):
    v = c.value
    if c.data_type == "f":
        return {"formula": v}
    if isinstance(v, datetime.datetime):
        return {"data": v.isoformat()}
    return v


def leggi_xlsx(percorso):
    import openpyxl

    libro = openpyxl.load_workbook(percorso)
    return {
        "fogli": libro.sheetnames,
        "celle": {f.title: [[cella(c) for c in riga] for riga in f.iter_rows()] for f in libro},
    }


if __name__ == "__main__":
    if sys.argv[1] == "csv":
        risultato = leggi_csv(sys.argv[2], sys.argv[3])
    else:
        risultato = leggi_xlsx(sys.argv[2])
    json.dump(risultato, sys.stdout, ensure_ascii=False)
