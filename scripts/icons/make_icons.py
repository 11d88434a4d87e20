#!/usr/bin/env python3
"""Draws the program's small icons (16 x 16, line style of resources/icons)
from a handful of pictograms, one SVG per key, and the three pictures of the
set-up wizards. Keys already drawn by hand are left alone. Run it after
adding a key to ICONS; it writes into resources/icons."""
import os
import sys

BLUE = "#1f4e79"
LIGHT = "#ffffff"
GREY = "#8a8a8a"
GREEN = "#2e7d32"
RED = "#c62828"
ORANGE = "#e07b00"
YELLOW = "#f9c22e"
DARK = "#4e3b00"

# Pictograms: SVG elements in a 16 x 16 box, drawn with the colour c.
def doc(c):
    return f'<path d="M3.5 1.5h6l3 3v10h-9z M9.5 1.5v3h3" fill="none" stroke="{c}" stroke-width="1.2"/>'
def lines(c, y0=7, n=3):
    return "".join(f'<path d="M5.5 {y0 + 2*i}h5" stroke="{c}" stroke-width="1"/>' for i in range(n))
def folder(c):
    return f'<path d="M1.5 4.5h4.5l1.5 1.5h7v7.5h-13z" fill="none" stroke="{c}" stroke-width="1.2"/>'
def folder_open(c):
    return folder(c) + f'<path d="M1.5 13.5l2-5h12l-2 5" fill="none" stroke="{c}" stroke-width="1.2"/>'
def arrow_right(c, x=0, y=0, s=1.0):
    return f'<path transform="translate({x},{y}) scale({s})" d="M2.5 8h10M8.5 4l4 4-4 4" fill="none" stroke="{c}" stroke-width="1.5" stroke-linecap="round" stroke-linejoin="round"/>'
def arrow_left(c):
    return f'<path d="M13.5 8h-10M7.5 4l-4 4 4 4" fill="none" stroke="{c}" stroke-width="1.5" stroke-linecap="round" stroke-linejoin="round"/>'
def chevron_right(c):
    return f'<path d="M6 3l5 5-5 5" fill="none" stroke="{c}" stroke-width="1.8" stroke-linecap="round" stroke-linejoin="round"/>'
def check(c):
    return f'<path d="M3 8.5l3 3 7-7" fill="none" stroke="{c}" stroke-width="1.8" stroke-linecap="round" stroke-linejoin="round"/>'
def plus(c):
    return f'<path d="M8 3v10M3 8h10" stroke="{c}" stroke-width="1.6" stroke-linecap="round"/>'
def cross(c):
    return f'<path d="M4 4l8 8M12 4l-8 8" stroke="{c}" stroke-width="1.6" stroke-linecap="round"/>'
def magnifier(c):
    return f'<circle cx="6.5" cy="6.5" r="4" fill="none" stroke="{c}" stroke-width="1.4"/><path d="M9.5 9.5l4.5 4.5" stroke="{c}" stroke-width="1.8" stroke-linecap="round"/>'
def envelope(c):
    return f'<path d="M1.5 3.5h13v9h-13z M1.5 3.5l6.5 5.5 6.5-5.5" fill="none" stroke="{c}" stroke-width="1.2"/>'
def printer(c):
    return f'<path d="M4.5 5.5v-4h7v4 M2.5 5.5h11v6h-2 M4.5 11.5h-2v-6 M4.5 9.5h7v5h-7z" fill="none" stroke="{c}" stroke-width="1.2"/>'
def floppy(c):
    return f'<path d="M2.5 2.5h9l2 2v9h-11z M5 2.5v3.5h5v-3.5 M4.5 13.5v-4.5h7v4.5" fill="none" stroke="{c}" stroke-width="1.2"/>'
def clock(c):
    return f'<circle cx="8" cy="8" r="6" fill="none" stroke="{c}" stroke-width="1.3"/><path d="M8 4.5v3.5l2.5 1.5" fill="none" stroke="{c}" stroke-width="1.3" stroke-linecap="round"/>'
def question(c):
    return f'<circle cx="8" cy="8" r="7" fill="none" stroke="{c}" stroke-width="1.3"/><path d="M6 6.2a2 2 0 1 1 2.8 1.8c-.6.3-.8.7-.8 1.4v.6" fill="none" stroke="{c}" stroke-width="1.4" stroke-linecap="round"/><circle cx="8" cy="12" r=".9" fill="{c}"/>'
def person(c, x=0.0, y=0.0, s=1.0, woman=False):
    body = (f'<path d="M3.5 15l1.5-6h6l1.5 6z" fill="{c}"/>' if woman
            else f'<path d="M3 15v-3.5a3 3 0 0 1 3-3h4a3 3 0 0 1 3 3v3.5z" fill="{c}"/>')
    return f'<g transform="translate({x},{y}) scale({s})"><circle cx="8" cy="4.5" r="3" fill="{c}"/>{body}</g>'
def two_persons(c, first_woman, second_woman):
    return person(c, -1.5, 1.5, 0.75, first_woman) + person(c, 5.5, 1.5, 0.75, second_woman)
def euro(c):
    return f'<path d="M12 4.2a4.8 4.8 0 1 0 0 7.6 M2.5 7h7 M2.5 9.5h6" fill="none" stroke="{c}" stroke-width="1.3" stroke-linecap="round"/>'
def car(c):
    return f'<path d="M2 11.5v-3l2-3.5h8l2 3.5v3z M2 8.5h12" fill="none" stroke="{c}" stroke-width="1.2"/><circle cx="4.8" cy="12" r="1.4" fill="{c}"/><circle cx="11.2" cy="12" r="1.4" fill="{c}"/>'
def calculator(c):
    keys = "".join(f'<rect x="{4.5+3*(i%3)}" y="{7+2.6*(i//3)}" width="1.6" height="1.4" fill="{c}"/>' for i in range(9))
    return f'<rect x="2.5" y="1.5" width="11" height="13" rx="1" fill="none" stroke="{c}" stroke-width="1.2"/><rect x="4.5" y="3.3" width="7" height="2.2" fill="{c}"/>' + keys
def bank(c):
    cols = "".join(f'<path d="M{x} 7v5.5" stroke="{c}" stroke-width="1.3"/>' for x in (4, 7, 9.5, 12))
    return f'<path d="M1.5 6.5l6.5-4.5 6.5 4.5z M1.5 14h13" fill="none" stroke="{c}" stroke-width="1.2" stroke-linejoin="round"/>' + cols
def cloud(c):
    return f'<path d="M4.5 12.5h7.5a3 3 0 0 0 .3-6 4 4 0 0 0-7.6-1A3.3 3.3 0 0 0 4.5 12.5z" fill="none" stroke="{c}" stroke-width="1.3" stroke-linejoin="round"/>'
def plane(c):
    return f'<path d="M1.5 7.5l13-5.5-3.5 12-3.5-4.5z M7.5 9.5l7-7.5" fill="none" stroke="{c}" stroke-width="1.2" stroke-linejoin="round"/>'
def pin(c, loose=False):
    rot = ' transform="rotate(35 8 8)"' if loose else ""
    return f'<g{rot}><path d="M5.5 1.5h5l-1 4 2 2.5h-7l2-2.5z" fill="{c}"/><path d="M8 8v6.5" stroke="{c}" stroke-width="1.3"/></g>'
def gear(c):
    return f'<circle cx="8" cy="8" r="2.2" fill="none" stroke="{c}" stroke-width="1.3"/><path d="M8 1.5v2.5M8 12v2.5M1.5 8h2.5M12 8h2.5M3.4 3.4l1.8 1.8M10.8 10.8l1.8 1.8M3.4 12.6l1.8-1.8M10.8 5.2l1.8-1.8" stroke="{c}" stroke-width="1.5" stroke-linecap="round"/>'
def sort_arrow(c, down):
    tip = "M10 12.5l2.5 2.5 2.5-2.5 M12.5 3v12" if down else "M10 4l2.5-2.5 2.5 2.5 M12.5 1.5v12"
    return f'<path d="{tip}" fill="none" stroke="{c}" stroke-width="1.3" stroke-linecap="round" stroke-linejoin="round"/>'
def text_t(c, size):
    return f'<text x="5" y="12" font-family="sans-serif" font-weight="bold" font-size="{size}" fill="{c}" text-anchor="middle">A</text>'
def letters(c, text, size=6.5, y=12.5):
    return f'<text x="8" y="{y}" font-family="sans-serif" font-weight="bold" font-size="{size}" fill="{c}" text-anchor="middle">{text}</text>'
def undo(c):
    return f'<path d="M5 6.5h5.5a3 3 0 0 1 0 6h-4 M7.5 3.5l-3 3 3 3" fill="none" stroke="{c}" stroke-width="1.4" stroke-linecap="round" stroke-linejoin="round"/>'
def redo(c):
    return f'<path d="M11 6.5h-5.5a3 3 0 0 0 0 6h4 M8.5 3.5l3 3-3 3" fill="none" stroke="{c}" stroke-width="1.4" stroke-linecap="round" stroke-linejoin="round"/>'
def copy(c):
    return f'<path d="M5.5 5.5h8v9h-8z M3 11V2h7.5" fill="none" stroke="{c}" stroke-width="1.2"/>'
def receipt(c):
    return f'<path d="M3.5 1.5h9v13l-1.5-1-1.5 1-1.5-1-1.5 1-1.5-1-1.5 1z" fill="none" stroke="{c}" stroke-width="1.2" stroke-linejoin="round"/>' + lines(c, 5, 4)
def list_icon(c):
    return "".join(f'<circle cx="3" cy="{4+4*i}" r="1" fill="{c}"/><path d="M6 {4+4*i}h8" stroke="{c}" stroke-width="1.3"/>' for i in range(3))
def filter_icon(c):
    return f'<path d="M1.5 2.5h13l-5 6v5l-3 1.5v-6.5z" fill="none" stroke="{c}" stroke-width="1.2" stroke-linejoin="round"/>'
def star(c):
    return f'<path d="M8 1.5l2 4.3 4.6.5-3.4 3.1 1 4.6L8 11.6 3.8 14l1-4.6L1.4 6.3 6 5.8z" fill="{c}"/>'
def play(c):
    return f'<circle cx="8" cy="8" r="7" fill="{c}"/><path d="M6.3 4.8v6.4l5-3.2z" fill="#ffffff"/>'
def box(c):
    return f'<path d="M1.5 5l6.5-3.5 6.5 3.5v7l-6.5 3.5-6.5-3.5z M1.5 5l6.5 3.5 6.5-3.5 M8 8.5v7" fill="none" stroke="{c}" stroke-width="1.2" stroke-linejoin="round"/>'
def update(c):
    return f'<path d="M13 8a5 5 0 1 1-1.5-3.6 M12 1.5v3h-3" fill="none" stroke="{c}" stroke-width="1.4" stroke-linecap="round" stroke-linejoin="round"/>'
def separator(c):
    return f'<path d="M8 2v12" stroke="{c}" stroke-width="1" stroke-opacity="0.6"/>'
def directions(c):
    return f'<path d="M8 15V5 M8 5l-3.5-3.5 M8 5l3.5-3.5 M8 9.5l5-2.5" fill="none" stroke="{c}" stroke-width="1.4" stroke-linecap="round"/>'
def bubble(c):
    return f'<path d="M1.5 2.5h13v8h-7l-3.5 3v-3h-2.5z" fill="none" stroke="{c}" stroke-width="1.2" stroke-linejoin="round"/>'
def area(c):
    return f'<path d="M2 2h4M2 2v4M14 2h-4M14 2v4M2 14h4M2 14v-4M14 14h-4M14 14v-4" stroke="{c}" stroke-width="1.4"/>'
def medical(c):
    return f'<rect x="1.5" y="1.5" width="13" height="13" rx="2" fill="none" stroke="{c}" stroke-width="1.2"/><path d="M8 4.5v7M4.5 8h7" stroke="{RED}" stroke-width="2"/>'

def badge(mark):
    return f'<g transform="translate(8,8) scale(0.5)">{mark}</g>'

# Each key: a function of the colour giving its elements, and its colour.
def key_table():
    t = {}
    def add(key, draw, colour=BLUE):
        t[key] = (draw, colour)
    # Files and folders.
    add("ICON_DATEI", doc)
    add("ICON_NEU", lambda c: doc(c) + badge(plus(GREEN)))
    add("ICON_OEFFNEN", folder_open)
    add("ICON_ORDNER", folder)
    add("ICON_SPEICHERN", floppy)
    add("ICON_SPEICHERN_HELL", floppy, LIGHT)
    add("ICON_DATEIEIGENSCHAFTEN", lambda c: doc(c) + badge(gear(c)))
    add("ICON_SCHLIESSEN", cross)
    add("ICON_KOPIEREN", copy)
    add("ICON_HISTORY", clock)
    add("ICON_ZULETZTVERWENDETLOESCHEN", lambda c: clock(c) + badge(cross(RED)))
    add("ICON_REISSZWECKEGESTECKT", pin)
    add("ICON_REISSZWECKELOSE", lambda c: pin(c, True))
    add("ICON_MUSTERFALL", lambda c: doc(c) + badge(star(ORANGE)))
    add("ICON_MUSTERSCHREIBEN", lambda c: envelope(c) + badge(star(ORANGE)))
    add("ICON_BRIEF", envelope)
    add("ICON_BETREFF", lambda c: envelope(c) + lines(c, 14, 1))
    add("ICON_EMAIL_ADRESSE", lambda c: letters(c, "@", 12, 12.5))
    add("ICON_FORMULARE", lambda c: doc(c) + lines(c))
    add("ICON_EINGABEMASKE", lambda c: '<rect x="1.5" y="2.5" width="13" height="11" fill="none" stroke="%s" stroke-width="1.2"/><rect x="4" y="5.5" width="8" height="2" fill="none" stroke="%s"/><rect x="4" y="9.5" width="8" height="2" fill="none" stroke="%s"/>' % (c, c, c))
    add("ICON_BETRACHTER", lambda c: '<path d="M1 8s2.5-5 7-5 7 5 7 5-2.5 5-7 5-7-5-7-5z" fill="none" stroke="%s" stroke-width="1.2"/><circle cx="8" cy="8" r="2.3" fill="%s"/>' % (c, c))
    add("ICON_KONTEXT", list_icon)
    add("ICON_BEREICHSAUSWAHL", area)
    add("ICON_RICHTUNGEN", directions)
    add("ICON_PROGRAMMAUSWAHL", lambda c: "".join('<rect x="%s" y="%s" width="5" height="5" fill="none" stroke="%s" stroke-width="1.2"/>' % (x, y, c) for x in (2, 9) for y in (2, 9)))
    add("ICON_TB_SEPARATOR", separator, LIGHT)
    add("ICON_LEER", lambda c: "")
    # Printing.
    add("ICON_DRUCK", printer)
    add("ICON_DRUCKEN_HELL", printer, LIGHT)
    add("ICON_DRUCKVORSCHAU_HELL", lambda c: printer(c) + badge(magnifier(c)), LIGHT)
    # Help, navigation, editing.
    add("ICON_HILFE", question)
    add("ICON_HILFE_HELL", question, LIGHT)
    add("ICON_GO", play)
    add("ICON_GO_HELL", lambda c: '<circle cx="8" cy="8" r="7" fill="none" stroke="%s" stroke-width="1.3"/><path d="M6.3 4.8v6.4l5-3.2z" fill="%s"/>' % (c, c))
    add("ICON_VOR", arrow_right)
    add("ICON_SEITEVOR", lambda c: doc(c) + badge(arrow_right(c)))
    add("ICON_PFEIL_RECHTS", chevron_right)
    add("ICON_BIGBUTTONARROW_RIGHT", chevron_right)
    add("ICON_BIGBUTTONARROW_RIGHT_HELL", chevron_right, LIGHT)
    add("ICON_HINZUFUEGEN_HELL", plus, LIGHT)
    add("ICON_RUECKGAENGIG_HELL", undo, LIGHT)
    add("ICON_WIEDERHERSTELLEN_HELL", redo, LIGHT)
    add("ICON_SUCHE_LEEREN", lambda c: magnifier(c) + badge(cross(RED)))
    add("ICON_CHECK", check, GREEN)
    add("ICON_CHECKAN", lambda c: '<rect x="1.5" y="1.5" width="13" height="13" rx="1.5" fill="none" stroke="%s" stroke-width="1.2"/>' % BLUE + check(c), GREEN)
    add("ICON_OK14", check, GREEN)
    add("ICON_OK_GRAU", check, GREY)
    add("ICON_NAVI_BEARBEITUNGSTARTEN", lambda c: '<path d="M2.5 13.5l1-3.5 7.5-7.5 2.5 2.5-7.5 7.5z" fill="none" stroke="%s" stroke-width="1.2" stroke-linejoin="round"/>' % c)
    add("ICON_TEXTGROESSESTANDARD", lambda c: letters(c, "A", 10, 13))
    add("ICON_TEXTGROESSEVERGROESSERN", lambda c: text_t(c, 11) + '<path d="M11 5h4M13 3v4" stroke="%s" stroke-width="1.3"/>' % c)
    add("ICON_TEXTGROESSEVERKLEINERN", lambda c: text_t(c, 8) + '<path d="M11 5h4" stroke="%s" stroke-width="1.3"/>' % c)
    add("ICON_TASCHENRECHNER_HELL", calculator, LIGHT)
    add("ICON_GEHALTSRECHNER", lambda c: calculator(c) + badge(euro(GREEN)))
    add("ICON_UPDATE_GRAU", update, GREY)
    add("ICON_VAST_GRAU", lambda c: doc(c) + badge(arrow_left(c)), GREY)
    add("ICON_ERLAEUTERUNGENVOMFINANZAMT_HELL", bubble, LIGHT)
    add("ICON_INTERVIEWSTARTEN", lambda c: bubble(c) + badge(play(GREEN)))
    add("ICON_INTERVIEWFORTSETZEN", lambda c: bubble(c) + badge(arrow_right(GREEN)))
    add("ICON_VERWENDETMARKIEREN", lambda c: receipt(c) + badge(check(GREEN)))
    add("ICON_UNVERWENDETMARKIEREN", lambda c: receipt(c) + badge(cross(RED)))
    # Sorting: a column of lines beside an arrow.
    for name, mark in (("BETRAG", "€"), ("BEZEICHNUNG", "A"), ("DATE", "1"), ("SENDER", "@")):
        for down in (True, False):
            key = "ICON_SORT_%s%s" % (name, "DOWN" if down else "UP")
            add(key, (lambda m, d: lambda c: letters(c, m, 8, 11).replace('x="8"', 'x="5"') + sort_arrow(c, d))(mark, down))
    # Persons.
    add("ICON_MANN", lambda c: person(c))
    add("ICON_MANN2", lambda c: person(c), "#4a7aa8")
    add("ICON_FRAU", lambda c: person(c, woman=True), "#9c2b5e")
    add("ICON_FRAU2", lambda c: person(c, woman=True), "#c05a88")
    add("ICON_HEADERMANN", lambda c: person(c), LIGHT)
    add("ICON_HEADERMANN2", lambda c: person(c), "#d6e4f0")
    add("ICON_HEADERFRAU", lambda c: person(c, woman=True), LIGHT)
    add("ICON_HEADERFRAU2", lambda c: person(c, woman=True), "#f3d9e5")
    add("ICON_MANNFRAU", lambda c: two_persons(c, False, True))
    add("ICON_MANNMANN", lambda c: two_persons(c, False, False))
    add("ICON_FRAUFRAU", lambda c: two_persons(c, True, True))
    add("ICON_KINDER", lambda c: person(c, -1, 4, 0.7) + person(c, 5.5, 4, 0.7, True))
    add("ICON_BETEILIGTE", lambda c: person(c, -1.5, 0, 0.8) + person(c, 4.5, 3, 0.7, True))
    # Tax kinds and returns.
    add("ICON_STEUERN", euro)
    add("ICON_EINKOMMENSTEUERERKLAERUNG", lambda c: doc(c) + letters(c, "ESt", 5, 12))
    add("ICON_LOHNSTEUERERMAESSIGUNG", lambda c: doc(c) + letters(c, "LSt", 5, 12))
    add("ICON_LSTA", lambda c: doc(c) + letters(c, "LStA", 4, 12))
    add("ICON_UMSATZSTEUERERKLAERUNG", lambda c: doc(c) + letters(c, "USt", 5, 12))
    add("ICON_ANMELDESTEUERN", lambda c: doc(c) + letters(c, "UStVA", 3.6, 12))
    add("ICON_GEWERBESTEUERERKLAERUNG", lambda c: doc(c) + letters(c, "GewSt", 3.8, 12))
    add("ICON_EINNAHMEUEBERSCHUSSRECHNUNG", lambda c: doc(c) + letters(c, "EÜR", 5, 12))
    add("ICON_FESTSTELLUNGSERKLAERUNG", lambda c: doc(c) + letters(c, "F", 6, 12))
    add("ICON_MINIJOB", lambda c: euro(c) + letters(c, "450", 4.5, 15.5))
    add("ICON_AUSSERGEWOEHNLICHEBELASTUNGEN", medical)
    add("ICON_KRANKENKASSENZUZAHLUNG", lambda c: medical(c) + badge(euro(c)))
    add("ICON_BRUTTONETTO", lambda c: euro(c) + badge(arrow_right(GREEN)))
    add("ICON_LOSEINFACH", lambda c: star(c))
    add("ICON_LOSVOLLSTAENDIG", lambda c: star(c) + badge(check(GREEN)))
    add("ICON_FAHRTENBUCH", car)
    # ELSTER, the assessment and objections.
    add("ICON_ELSTER", lambda c: plane(c))
    add("ICON_ELSTERFORMULAR", lambda c: doc(c) + badge(plane(c)))
    add("ICON_ELSTERSTAPEL", lambda c: copy(c) + badge(plane(c)))
    add("ICON_ELSTERSTAPEL_HELL", lambda c: copy(c) + badge(plane(c)), LIGHT)
    # The mark of taken-over data: a copy on yellow ("die gelben Symbole").
    add("ICON_DUE", lambda c: f'<rect x="0.5" y="0.5" width="15" height="15" rx="3" fill="{YELLOW}"/>' + copy(c), DARK)
    add("ICON_EINSPRUCH", lambda c: doc(c) + letters(c, "!", 8, 13))
    add("ICON_EINSPRUCHSTEXT", lambda c: doc(c) + lines(c))
    add("ICON_STEUERBESCHEIDLADENUNDPRUEFEN", lambda c: doc(c) + badge(magnifier(c)))
    add("ICON_SENDEDIENST", plane)
    add("ICON_ABASEND", lambda c: envelope(c) + badge(plane(GREEN)))
    add("ICON_GLIMORA", lambda c: bank(c) + badge(arrow_left(GREEN)))
    # Takeover of data.
    add("ICON_DATENUEBERNAHME", lambda c: copy(c) + badge(arrow_left(GREEN)))
    add("ICON_ANDERE_STEUERPROGRAMME", lambda c: box(c))
    add("ICON_DATENUEBERNAHME_ANDERE_STEUERPROGRAMME", lambda c: box(c) + badge(arrow_left(GREEN)))
    # Bookings, receipts and the online services.
    add("ICON_BUCHUNGSUEBERSICHT", list_icon)
    add("ICON_BUCHUNGENVERWALTEN", lambda c: list_icon(c) + badge(gear(c)))
    add("ICON_BUCHUNGFILTER", filter_icon)
    add("ICON_BUCHUNGBELEG", receipt)
    add("ICON_BELEGERFASSUNG", lambda c: receipt(c) + badge(plus(GREEN)))
    add("ICON_BELEGEVERWALTEN", lambda c: receipt(c) + badge(gear(c)))
    add("ICON_BELEGUEBERSICHT", lambda c: receipt(c))
    add("ICON_BELEGGEPRUEFT", lambda c: receipt(c) + badge(check(GREEN)))
    add("ICON_BELEGUNGEPRUEFT", lambda c: receipt(c) + badge(question(ORANGE)))
    add("ICON_ALLEBELEGE_GREY", lambda c: copy(c), GREY)
    add("ICON_BELEGEBUCHUNGEN_GREY", lambda c: receipt(c), GREY)
    add("ICON_KATEGORIE_799997", lambda c: letters(c, "?", 11, 13), GREY)
    add("ICON_ZORVANE", bank)
    add("ICON_ZORVANE_HELL", bank, LIGHT)
    add("ICON_ZELVANTO", lambda c: bank(c) + badge(gear(c)))
    add("ICON_LIRABO", lambda c: doc(c) + badge(euro(GREEN)))
    add("ICON_DOKALO", box)
    add("ICON_DOKALO_INAKTIV", box, GREY)
    add("ICON_TAMRIK", lambda c: person(c) + badge(cloud(c)))
    add("ICON_TAVIRELOEFFNEN", cloud)
    add("ICON_TAVIRELDATEIOEFFNEN", lambda c: cloud(c) + badge(doc(c)))
    return t

def svg(elements, size=16):
    return (f'<svg xmlns="http://www.w3.org/2000/svg" width="{size}" height="{size}" viewBox="0 0 16 16">'
            f'{elements}</svg>\n')

# The set-up wizards' pictures: the main window's corner with the info
# column's blue button "Belege und Buchungen" at the bottom right, which the
# text above the picture asks the user to click.
def wizard_picture(title):
    return (
        '<svg xmlns="http://www.w3.org/2000/svg" width="387" height="124" viewBox="0 0 387 124">'
        '<rect x="0.5" y="0.5" width="386" height="123" rx="6" fill="#f4f6f9" stroke="#c9d2dc"/>'
        '<rect x="200" y="10" width="176" height="104" fill="#ffffff" stroke="#c9d2dc"/>'
        f'<text x="16" y="34" font-family="sans-serif" font-size="13" fill="#333">{title}</text>'
        '<text x="16" y="56" font-family="sans-serif" font-size="12" fill="#555">Rechts unten im Programmfenster:</text>'
        '<rect x="212" y="70" width="152" height="30" rx="3" fill="#1f6fb5"/>'
        '<text x="288" y="90" font-family="sans-serif" font-size="12" font-weight="bold" fill="#fff" '
        'text-anchor="middle">Belege und Buchungen</text>'
        '<path d="M330 88l0 26 6-6 5 10 4-2-5-10 8 0z" fill="#fff" stroke="#222" stroke-width="1.3" '
        'stroke-linejoin="round"/></svg>\n')

PICTURES = {
    "DLG_KLICKBLAUERSCHALTER": "Ihre Buchungen sind da.",
    "DLG_KLICKBLAUERSCHALTERBELEGEBUCHUNGEN": "Ihre Belege und Buchungen sind da.",
    "DLG_KLICKBLAUERSCHALTERBOX": "Ihre Belege sind da.",
}

def main():
    out = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "..", "..", "resources", "icons")
    written = 0
    for key, (draw, colour) in sorted(key_table().items()):
        path = os.path.join(out, key + ".svg")
        if os.path.exists(path):
            continue
        with open(path, "w", encoding="utf-8") as f:
            f.write(svg(draw(colour)))
        written += 1
    for key, title in PICTURES.items():
        path = os.path.join(out, key + ".svg")
        if not os.path.exists(path):
            with open(path, "w", encoding="utf-8") as f:
                f.write(wizard_picture(title))
            written += 1
    print(f"{written} Bilder geschrieben")

if __name__ == "__main__":
    main()
