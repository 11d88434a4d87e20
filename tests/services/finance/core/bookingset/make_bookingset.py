#!/usr/bin/env python3
# Writes the booking set of six accounts (four households, two small
# businesses), each in its bank's export format, and beside each file the
# judgement of every booking: its category and why ("<file>.expected.tsv",
# one line per booking in the file's order).
#
# Every booking below was judged by hand before the rules were touched; the
# category is what a careful user would file it under, "0" where the
# booking alone does not tell (left open for the user rather than guessing
# a deduction), "9000000|0" for everyday spending (private either way).
# Run it from this folder after changing a booking: python3 make_bookingset.py
import datetime
import os

HERE = os.path.dirname(os.path.abspath(__file__))
# The year of the bookings: the program's tax year, so that each account
# can be imported into a case (the bookings below are written as of 2025
# and moved into it, dates and the years named in their texts).
YEAR = 2018

EVERYDAY = "9000000|0"
OPEN = "0"


class Account:
    def __init__(self, name, iban, owner):
        self.name = name
        self.iban = iban
        self.owner = owner
        self.rows = []  # (date, counterpart, iban, purpose, cents, kind, expected, reason)

    def add(self, date, who, purpose, amount, expected, reason, iban="", kind=""):
        date = date.replace(year=YEAR + date.year - 2025)
        years = lambda t: t.replace("2025", str(YEAR)).replace("2024", str(YEAR - 1))
        who, purpose = years(who), years(purpose)
        cents = int(round(amount * 100))
        if not kind:
            kind = "GUTSCHRIFT" if cents > 0 else "LASTSCHRIFT"
        self.rows.append((date, who, iban, purpose, cents, kind, expected, reason))

    def monthly(self, day, who, purpose, amount, expected, reason, iban="", kind="", months=range(1, 13)):
        for m in months:
            self.add(datetime.date(2025, m, min(day, 28)), who, purpose.replace("{m}", "%02d" % m), amount,
                     expected, reason, iban, kind)


def d(day, month):
    return datetime.date(2025, month, day)


def money(cents, thousands=True):
    sign = "-" if cents < 0 else ""
    cents = abs(cents)
    euros, rest = divmod(cents, 100)
    e = "{:,}".format(euros).replace(",", ".") if thousands else str(euros)
    return "%s%s,%02d" % (sign, e, rest)


def write_expected(acc, filename, order):
    with open(os.path.join(HERE, filename + ".expected.tsv"), "w", encoding="utf-8") as f:
        f.write("# date\tamount\tcounterpart\texpected\treason\n")
        for r in order:
            f.write("%s\t%s\t%s\t%s\t%s\n" % (r[0].strftime("%d.%m.%Y"), money(r[4], False), r[1], r[6], r[7]))


def sorted_rows(acc, newest_first):
    rows = sorted(acc.rows, key=lambda r: r[0])
    return list(reversed(rows)) if newest_first else rows


# --- savings bank, CSV-CAMT (Windows-1252, newest first) ---------------------
def write_savings_csv(acc, filename):
    rows = sorted_rows(acc, True)
    q = lambda s: '"' + s.replace('"', '""') + '"'
    head = ["Auftragskonto", "Buchungstag", "Valutadatum", "Buchungstext", "Verwendungszweck", "Glaeubiger ID",
            "Mandatsreferenz", "Kundenreferenz (End-to-End)", "Sammlerreferenz", "Lastschrift Ursprungsbetrag",
            "Auslagenersatz Ruecklastschrift", "Beguenstigter/Zahlungspflichtiger", "Kontonummer/IBAN",
            "BIC (SWIFT-Code)", "Betrag", "Waehrung", "Info"]
    lines = [";".join(q(h) for h in head)]
    for r in rows:
        day = r[0].strftime("%d.%m.%y")
        lines.append(";".join(q(x) for x in [acc.iban, day, day, r[5], r[3], "", "", "", "", "", "", r[1], r[2],
                                              "", money(r[4], False), "EUR", "Umsatz gebucht"]))
    with open(os.path.join(HERE, filename), "wb") as f:
        f.write(("\r\n".join(lines) + "\r\n").encode("cp1252"))
    write_expected(acc, filename, rows)


# --- cooperative bank (UTF-8, oldest first) -----------------------------------
def write_cooperative_csv(acc, filename):
    rows = sorted_rows(acc, False)
    head = "Bezeichnung Auftragskonto;IBAN Auftragskonto;BIC Auftragskonto;Bankname Auftragskonto;Buchungstag;" \
           "Valutadatum;Name Zahlungsbeteiligter;IBAN Zahlungsbeteiligter;BIC (SWIFT-Code) Zahlungsbeteiligter;" \
           "Buchungstext;Verwendungszweck;Betrag;Waehrung;Saldo nach Buchung;Bemerkung;Kategorie;Steuerrelevant;" \
           "Glaeubiger ID;Mandatsreferenz"
    lines = [head]
    saldo = 250000
    for r in rows:
        saldo += r[4]
        day = r[0].strftime("%d.%m.%Y")
        purpose = r[3].replace(";", ",")
        lines.append(";".join(["Girokonto", acc.iban, "GENODEF1XXX", "Volksbank Musterland eG", day, day,
                               r[1].replace(";", ","), r[2], "", r[5].title(), purpose, money(r[4]), "EUR",
                               money(saldo), "", "", "", "", ""]))
    with open(os.path.join(HERE, filename), "wb") as f:
        f.write(("\n".join(lines) + "\n").encode("utf-8"))
    write_expected(acc, filename, rows)


# --- direct bank (preamble, UTF-8, newest first) ------------------------------
def write_direct_csv(acc, filename):
    rows = sorted_rows(acc, True)
    total = sum(r[4] for r in rows) + 180000
    lines = ["Umsatzanzeige;Datei erstellt am: 05.01.%d 09:12" % (YEAR + 1), ";",
             "IBAN;" + " ".join(acc.iban[i:i + 4] for i in range(0, len(acc.iban), 4)),
             "Kontoname;Girokonto", "Bank;Beispiel Direktbank", "Kunde;" + acc.owner,
             "Zeitraum;01.01.%d - 31.12.%d" % (YEAR, YEAR), "Saldo;%s;EUR" % money(total), ";",
             "Buchung;Valuta;Auftraggeber/Empfänger;Buchungstext;Verwendungszweck;Saldo;Währung;Betrag;Währung"]
    saldo = total
    kinds = {"GUTSCHRIFT": "Gutschrift", "LASTSCHRIFT": "Lastschrift", "KARTENZAHLUNG": "Lastschrift",
             "UEBERWEISUNG": "Ueberweisung", "DAUERAUFTRAG": "Dauerauftrag", "GEHALT": "Gehalt/Rente",
             "ENTGELT": "Entgelt", "ABSCHLUSS": "Abschluss", "BARGELD": "Bargeldauszahlung"}
    for r in rows:
        day = r[0].strftime("%d.%m.%Y")
        lines.append(";".join([day, day, r[1].replace(";", ","), kinds.get(r[5], "Lastschrift"),
                               r[3].replace(";", ","), money(saldo), "EUR", money(r[4]), "EUR"]))
        saldo -= r[4]
    with open(os.path.join(HERE, filename), "wb") as f:
        f.write(("\n".join(lines) + "\n").encode("utf-8"))
    write_expected(acc, filename, rows)


# --- large private bank (the counterpart inside the booking text) -------------
def write_private_csv(acc, filename):
    rows = sorted_rows(acc, True)
    lines = ["Buchungstag;Wertstellung;Umsatzart;Buchungstext;Betrag;Währung;IBAN Auftraggeberkonto;Kategorie"]
    for r in rows:
        day = r[0].strftime("%d.%m.%Y")
        text = r[1] + " " + r[3]
        if r[2]:
            text += " IBAN: " + r[2]
        lines.append(";".join([day, day, r[5].title(), '"' + text.replace('"', "'") + '"', money(r[4], False), "EUR",
                               acc.iban, ""]))
    with open(os.path.join(HERE, filename), "wb") as f:
        f.write(("\r\n".join(lines) + "\r\n").encode("utf-8-sig"))
    write_expected(acc, filename, rows)


# --- MT940 (cooperative bank's statement) --------------------------------------
def mt940_sub(text, first, last):
    parts = [text[i:i + 27] for i in range(0, len(text), 27)] or [""]
    out = ""
    for i, p in enumerate(parts[:last - first + 1]):
        out += "?%02d%s" % (first + i, p)
    return out


def write_mt940(acc, filename, blz, kto):
    rows = sorted_rows(acc, False)
    out = [":20:STARTUMS", ":25:%s/%s" % (blz, kto), ":28C:00001/001", ":60F:C%02d0101EUR12500,00" % (YEAR % 100)]
    codes = {"GUTSCHRIFT": ("166", "GUTSCHRIFT"), "LASTSCHRIFT": ("105", "BASISLASTSCHRIFT"),
             "KARTENZAHLUNG": ("106", "KARTENZAHLUNG"), "UEBERWEISUNG": ("116", "UEBERWEISUNG"),
             "DAUERAUFTRAG": ("152", "DAUERAUFTRAG"), "ENTGELT": ("805", "ABSCHLUSS")}
    for r in rows:
        day = r[0].strftime("%y%m%d")
        side = "C" if r[4] > 0 else "D"
        code, text = codes.get(r[5], ("116", "UEBERWEISUNG"))
        amount = money(abs(r[4]), False)
        out.append(":61:%s%s%s%sNMSCNONREF" % (day, day[2:], side, amount))
        field = "%s?00%s?109310" % (code, text) + mt940_sub("SVWZ+" + r[3], 20, 29)
        if r[2]:
            field += "?30GENODEF1XXX?31" + r[2]
        field += mt940_sub(r[1], 32, 33)
        # :86: lines of 65 characters at most
        out.append(":86:" + field[:61])
        rest = field[61:]
        while rest:
            out.append(rest[:65])
            rest = rest[65:]
    out.append(":62F:C%02d1231EUR12500,00" % (YEAR % 100))
    out.append("-")
    with open(os.path.join(HERE, filename), "wb") as f:
        f.write(("\r\n".join(out) + "\r\n").encode("latin-1"))
    write_expected(acc, filename, rows)


# --- camt.053 (savings bank's statement) ---------------------------------------
def xml(s):
    return s.replace("&", "&amp;").replace("<", "&lt;").replace(">", "&gt;")


def write_camt(acc, filename):
    rows = sorted_rows(acc, False)
    out = ['<?xml version="1.0" encoding="UTF-8"?>',
           '<Document xmlns="urn:iso:std:iso:20022:tech:xsd:camt.053.001.02">', "  <BkToCstmrStmt>",
           "    <GrpHdr><MsgId>BS%d</MsgId><CreDtTm>%d-01-02T08:00:00</CreDtTm></GrpHdr>" % (YEAR, YEAR + 1),
           "    <Stmt>", "      <Id>%d-1</Id>" % YEAR, "      <CreDtTm>%d-01-02T08:00:00</CreDtTm>" % (YEAR + 1),
           "      <Acct><Id><IBAN>%s</IBAN></Id><Ccy>EUR</Ccy></Acct>" % acc.iban]
    for r in rows:
        credit = r[4] > 0
        amount = "%d.%02d" % divmod(abs(r[4]), 100)
        day = r[0].isoformat()
        party = "Dbtr" if credit else "Cdtr"
        acct = "<%sAcct><Id><IBAN>%s</IBAN></Id></%sAcct>" % (party, r[2], party) if r[2] else ""
        out += ["      <Ntry>",
                '        <Amt Ccy="EUR">%s</Amt><CdtDbtInd>%s</CdtDbtInd><Sts>BOOK</Sts>'
                % (amount, "CRDT" if credit else "DBIT"),
                "        <BookgDt><Dt>%s</Dt></BookgDt><ValDt><Dt>%s</Dt></ValDt>" % (day, day),
                "        <NtryDtls><TxDtls><RltdPties><%s><Nm>%s</Nm></%s>%s</RltdPties>"
                "<RmtInf><Ustrd>%s</Ustrd></RmtInf></TxDtls></NtryDtls>"
                % (party, xml(r[1]), party, acct, xml(r[3])),
                "      </Ntry>"]
    out += ["    </Stmt>", "  </BkToCstmrStmt>", "</Document>"]
    with open(os.path.join(HERE, filename), "wb") as f:
        f.write(("\n".join(out) + "\n").encode("utf-8"))
    write_expected(acc, filename, rows)


from households import build_all  # noqa: E402  (the bookings themselves)

if __name__ == "__main__":
    accounts = build_all(Account, d, EVERYDAY, OPEN)
    write_savings_csv(accounts["becker"], "becker-sparkasse.csv")
    write_cooperative_csv(accounts["schulz"], "schulz-volksbank.csv")
    write_direct_csv(accounts["yilmaz"], "yilmaz-direktbank.csv")
    write_private_csv(accounts["hoffmann"], "hoffmann-grossbank.csv")
    write_mt940(accounts["krause"], "krause-malerbetrieb.mt940.sta", "76069559", "0004711800")
    write_camt(accounts["lang"], "lang-grafikdesign.camt053.xml")
    for k, a in accounts.items():
        print(k, len(a.rows))
    print("all", sum(len(a.rows) for a in accounts.values()))
