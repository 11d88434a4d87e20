#!/usr/bin/env python3
"""Reads a GDPdU export back with the csv module and compares every field
with the databases it came from.

usage: gdpdu_readback.py EXPORT_DIR CASHBOOK_DB CHART_DB LOGBOOK_DB YEAR
(an empty database path skips the tables that come from it)
"""
import csv
import datetime
import io
import os
import sqlite3
import sys
import xml.etree.ElementTree as ET

problems = []


def problem(text):
    problems.append(text)


def dmy(iso):
    try:
        return datetime.date.fromisoformat((iso or "")[:10]).strftime("%d.%m.%Y")
    except ValueError:
        return ""


def cents(c):
    sign = "-" if c < 0 else ""
    c = abs(int(c))
    return "%s%d,%02d" % (sign, c // 100, c % 100)


def number(v):
    if v is None:
        return ""
    if isinstance(v, float):
        t = ("%.6f" % v).rstrip("0").rstrip(".")
        return t.replace(".", ",")
    return str(v).replace(".", ",")


def dec2(v):
    return ("%.2f" % float(v)).replace(".", ",")


def text(v):
    return (v or "").replace("\r\n", " ").replace("\n", " ").replace("\r", " ")


def read_index(folder):
    tree = ET.parse(os.path.join(folder, "index.xml"))
    tables = []
    for t in tree.getroot().iter("Table"):
        vl = t.find("VariableLength")
        col = vl.find("ColumnDelimiter").text
        rec = vl.find("RecordDelimiter").text
        if col != ";":
            problem("%s: ColumnDelimiter %r" % (t.findtext("URL"), col))
        if rec != "\n":
            problem("%s: RecordDelimiter %r" % (t.findtext("URL"), rec))
        columns = [c.findtext("Name") for c in vl.findall("VariableColumn")]
        tables.append((t.findtext("URL"), t.findtext("Name"), columns))
    return tables


def read_file(folder, url, columns):
    raw = open(os.path.join(folder, url), "rb").read()
    if b"\r" in raw:
        problem("%s: carriage return in the file" % url)
    try:
        content = raw.decode("cp1252")
    except UnicodeDecodeError as e:
        problem("%s: not Windows-1252: %s" % (url, e))
        return []
    rows = list(csv.reader(io.StringIO(content, newline=""), delimiter=";", quotechar='"'))
    while rows and rows[-1] == []:
        rows.pop()
    if not rows or rows[0] != columns:
        problem("%s: header %r, index %r" % (url, rows[0] if rows else None, columns))
        return []
    for i, r in enumerate(rows[1:], 2):
        if len(r) != len(columns):
            problem("%s line %d: %d fields, index declares %d" % (url, i, len(r), len(columns)))
    return rows[1:]


def compare(url, got, expected):
    if not expected:
        expected = [[""] * (len(got[0]) if got else 0)]
    if got != expected:
        for i in range(max(len(got), len(expected))):
            g = got[i] if i < len(got) else None
            e = expected[i] if i < len(expected) else None
            if g != e:
                problem("%s record %d: file %r, database %r" % (url, i + 1, g, e))
                break


def eur_expected(cash, chart):
    db = sqlite3.connect(cash)
    db.execute("ATTACH DATABASE ? AS kp", (chart,))
    chart_rows = {n: (b, k) for n, b, k in db.execute("SELECT Nummer, Bezeichnung, Steuerschluessel FROM kp.eurKontenplan")}
    keys = {k: (b, s) for k, b, s in db.execute("SELECT Steuerschluessel, Bezeichnung, Satz FROM kp.eurSteuerschluessel")}
    lines = []
    for bid, datum, betrag, konto, gegen, btext, storno, storniert, erfasst, beleg, own in db.execute(
            "SELECT BuchungID, Datum, Betrag, Konto, Gegenkonto, Buchungstext, StornoVon, Storniert, Erfasst, Beleg, "
            "Steuerschluessel FROM eurBuchung"):
        konto_nr = int(konto or 0)
        # A booking's own VAT key before the account's.
        key = own or (chart_rows[konto_nr][1] if konto_nr in chart_rows else 0)
        lines.append(dict(id=bid, datum=datum, erfasst=erfasst[:10] if len(erfasst) >= 10 else datum,
                          betrag=betrag, konto=konto_nr, gegen=int(gegen or 0), text=btext,
                          storno=storno != 0, storniert=storniert != 0, beleg=beleg, key=key))
    out = {}
    out["Kontenplan"] = [[str(n), text(b)] for n, b in db.execute(
        "SELECT Nummer, Bezeichnung FROM kp.eurKontenplan WHERE Aktiv <> 0 ORDER BY Nummer")]
    bl = []
    for l in sorted(lines, key=lambda l: (l["datum"], l["id"])):
        prefix = "Storno: " if l["storno"] else ("Storniert: " if l["storniert"] else "")
        # The booking's own day (document and booking date) beside the day it was entered.
        bl.append([dmy(l["datum"]), dmy(l["datum"]), dmy(l["erfasst"]), str(l["id"]), l["beleg"], text(prefix + l["text"]), str(l["konto"]),
                   str(l["gegen"]), cents(abs(l["betrag"])), "H" if l["betrag"] > 0 else "S"])
    out["Buchungsliste"] = bl
    sk = []
    for l in sorted(lines, key=lambda l: (l["konto"], l["datum"], l["id"])):
        if l["konto"] not in chart_rows:
            continue
        key = l["key"] or 999999
        if (0 if key == 999999 else key) not in keys:
            continue
        sk.append([str(l["konto"]), text(chart_rows[l["konto"]][0]), dmy(l["datum"]), dmy(l["erfasst"]), str(l["id"]), l["beleg"],
                   text(l["text"]), str(l["gegen"]), cents(abs(l["betrag"])), "H" if l["betrag"] > 0 else "S"])
    out["Sachkonten"] = sk
    totals = {}
    for l in lines:
        amount = abs(l["betrag"])
        credit = l["betrag"] > 0
        a = totals.setdefault(l["konto"], [0, 0])
        g = totals.setdefault(l["gegen"], [0, 0])
        if credit:
            a[1] += amount
            g[0] += amount
        else:
            a[0] += amount
            g[1] += amount
    su = []
    for k in sorted(totals):
        s, h = totals[k]
        name = chart_rows[k][0] if k in chart_rows else ""
        su.append([str(k), text(name), "0,00", "0,00", cents(s), cents(h), cents(max(s - h, 0)), cents(max(h - s, 0))])
    out["SuSaliste"] = su
    # The lines at 19 % and 7 % always stand, 0,00 without bookings.
    vat = {1: 0, 2: 0}
    for l in lines:
        if l["key"] in (1, 2):
            vat[l["key"]] += l["betrag"]
    header, record = [], []
    for kz, key, rate in sorted([(81, 1, 0.19), (86, 2, 0.07)]):
        net = round(vat[key] * 100 / (100 + keys[key][1]))
        base = int(net / 100) * 100
        header.append("BemGrdlg_%d" % kz)
        record.append(cents(base))
        header.append("Steuer_%d" % kz)
        record.append(cents(round(base * rate)))
    # The input tax: the tax part of the gross amounts paid on accounts with
    # an input-tax key (3: 19 %, 4: 7 %), per key and rate, and what is booked
    # on the input-tax account (1576 in SKR03, 1406 in SKR04).
    paid = {}
    for l in lines:
        if l["key"] in (3, 4):
            paid[l["key"]] = paid.get(l["key"], 0) + l["betrag"]
    vorsteuer = 0
    for key, gross in paid.items():
        net = round(gross * 100 / (100 + keys[key][1]))
        vorsteuer += -(gross - net)
    vorsteuer += -sum(l["betrag"] for l in lines if l["konto"] in (1576, 1406))
    header.append("Vorsteuer_66")
    record.append(cents(vorsteuer))
    out["Umsatzsteuerjahresaufstellung"] = (header, [record])
    return out


FAHRT_ART = ["Dienstreise", "Einsatzwechseltätigkeit", "Fahrtätigkeit", "Privatfahrt", "Fahrt zur Arbeit",
             "Fahrt von der Arbeit", "Fahrt zum doppelten Haushalt", "Fahrt vom doppelten Haushalt",
             "Privatfahrt(mit Details)"]
FZG_ART = ["Pkw", "Motorrad", "Motorroller", "Moped", "Mofa", "Fahrrad"]
ANSCHAFFUNG = ["gekauft", "geleast", "gemietet"]
KOSTEN_ART = ["nicht gesetzt", "AfA & Betriebsstoffe", "Reparaturen & Inspektionen", "Pflege", "Steuer",
              "Versicherungen", "Leasingrate", "Zinsen", "Sonstiges", "Benzin", "Miete"]
ORT_ART = ["Sonstige", "Arbeitsstätte", "Wohnort"]


def enum(names):
    return lambda v: names[v] if isinstance(v, int) and 0 <= v < len(names) else names[0]


N, T, D, C, N2 = number, text, dmy, cents, dec2


def fabu_expected(path, year):
    db = sqlite3.connect(path)
    start, end = "%04d-01-01" % year, "%04d-01-01" % (year + 1)
    specs = {
        "Fahrten": ("SELECT a.FahrtID, a.FahrzeugID, a.FahrerID, a.Art, a.Start, a.Ziel, a.Ueber, a.Geschaeftspartner,"
                    " a.Zweck, a.DatumAbfahrt, a.ZeitAbfahrt, a.KilometerstandAbfahrt, a.DatumAnkunft, a.ZeitAnkunft,"
                    " a.KilometerstandAnkunft, a.Erfassungsdatum, a.geloescht, a.LetzteAenderung FROM fabuFahrten a"
                    " JOIN fabuFahrzeuge b ON a.FahrzeugID = b.FahrzeugID WHERE b.geschuetzt = 1"
                    " AND a.DatumAbfahrt >= ? AND a.DatumAbfahrt < ? ORDER BY a.FahrtID", True,
                    [N, N, N, enum(FAHRT_ART), T, T, T, T, T, D, T, N, D, T, N, D, N, D]),
        "Fahrer": ("SELECT FahrerID, Name, Vorname, Strasse, Plz, Ort FROM fabuFahrer ORDER BY FahrerID", False,
                   [N, T, T, T, T, T]),
        "Fahrzeuge": ("SELECT FahrzeugID, Kennzeichen, Art, Marke, Listenpreis, Vorsteuerabzug, Leasing, Datum, Kosten,"
                      " Dauer, Rate, HalterID, StandardFahrerID, geschuetzt, Anfangskilometerstand,"
                      " umsatzsteuerpflichtig, Anschaffungsart, Treibstoffart1, Treibstoffeinheit1, Treibstoffart2,"
                      " Treibstoffeinheit2 FROM fabuFahrzeuge ORDER BY FahrzeugID", False,
                      [N, T, enum(FZG_ART), T, C, N, N, D, C, N, C, N, N, N, N, N, enum(ANSCHAFFUNG), T, T, T, T]),
        "Geschaeftspartner": ("SELECT GeschaeftspartnerID, Name, OrtID FROM fabuGeschaeftspartner"
                              " ORDER BY GeschaeftspartnerID", False, [N, T, N]),
        "Kostentenarten": ("SELECT KostenartID, Bezeichnung, Steuersatz, Art FROM fabuKostenarten ORDER BY KostenartID",
                           False, [N, T, N2, enum(KOSTEN_ART)]),
        "Kosten": ("SELECT KostenID, FahrzeugID, Datum, KostenartID, Belegnummer, Bezeichnung, Betrag, Steuersatz,"
                   " Kilometerstand, Zusatzinfo FROM fabuKosten WHERE Erinnerung = 0 AND Datum >= ? AND Datum < ?"
                   " ORDER BY KostenID", True, [N, N, D, N, N, T, C, N2, N, T]),
        "Orte": ("SELECT OrtID, Bezeichnung, Art FROM fabuOrte ORDER BY OrtID", False, [N, T, enum(ORT_ART)]),
        "Routen": ("SELECT RouteID, Start, Ziel, Ueber, Entfernung FROM fabuRouten ORDER BY RouteID", False,
                   [N, N, N, T, N]),
        "Tanken": ("SELECT TankenID, FahrzeugID, Datum, Kilometerstand, Menge, Betrag, Steuersatz, Vollgetankt,"
                   " Treibstoffart FROM fabuTanken WHERE Datum >= ? AND Datum < ? ORDER BY TankenID", True,
                   [N, N, D, N, N2, C, N2, N, T]),
        "Zwecke": ("SELECT ZweckID, Zweck FROM fabuZwecke ORDER BY ZweckID", False, [N, T]),
    }
    out = {}
    for name, (sql, yearly, forms) in specs.items():
        rows = db.execute(sql, (start, end) if yearly else ())
        out[name] = [[f(v) for f, v in zip(forms, row)] for row in rows]
    return out


def main():
    folder, cash, chart, fabu, year = sys.argv[1:6]
    tables = read_index(folder)
    eur = eur_expected(cash, chart) if cash else {}
    logbook = fabu_expected(fabu, int(year)) if fabu else {}
    for url, name, columns in tables:
        got = read_file(folder, url, columns)
        if name == "Umsatzsteuerjahresaufstellung" and name in eur:
            header, rec = eur[name]
            if columns != header:
                problem("%s: columns %r, database %r" % (url, columns, header))
            compare(url, got, rec)
        elif name == "Firmenstammblatt":
            if len(got) != 1 or got[0][7:] != ["EUR", "EinnahmenÜberschussrechnung", got[0][9]]:
                problem("%s: %r" % (url, got))
        elif name in eur:
            compare(url, got, eur[name])
        elif name in logbook:
            compare(url, got, logbook[name])
    if not tables:
        problem("index.xml lists no table")
    for p in problems:
        print(p)
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
