#!/usr/bin/env python3
# Writes three more households whose bookings hold the traps of the lines:
# party donations in many wordings beside charities of the same words
# ("Kreisverband"), insurance premiums that name their liability share,
# refunds and returned debits, tax office payments with a church-tax share,
# private pension insurances begun after 2004 beside a Basisrente and an
# old life insurance, meals of a day-care centre beside its care fee, and
# labour named in many ways. Each booking was judged by hand before a rule
# or the code was changed ("<file>.expected.tsv": the category, "0" where
# the booking alone does not tell, with the reason).
# Run it from this folder after changing a booking: python3 traps.py
import make_bookingset as mb
from households import *  # noqa: F401,F403  (the category names)

EVERYDAY, OPEN = mb.EVERYDAY, mb.OPEN
d = mb.d
OPEN_INSURANCE = "0|2020000"  # an insurance the booking does not tell enough of: no line


def everyday(a, shops):
    for day, month, shop, purpose, amount, reason in shops:
        a.add(d(day, month), shop, purpose, amount, EVERYDAY, reason, kind="KARTENZAHLUNG")


def neumann():
    # Thomas and Sabine Neumann, married (joint), two children: Lena (12.03.2014) and Jonas (05.07.2011).
    a = mb.Account("neumann", "DE27500500000098765432", "Thomas und Sabine Neumann")
    a.monthly(28, "Kesselbau Hansen GmbH", "LOHN / GEHALT {m}/2025 PERS.NR. 4471 T. NEUMANN", 2980.40, SALARY,
              "Thomas's salary", "DE44500105175407324931", "GUTSCHRIFT")
    a.monthly(28, "Kreisklinik Musterstadt", "Bezuege {m}/2025 Sabine Neumann Pers-Nr 88812", 1740.15, SALARY,
              "Sabine's salary", "DE55500105170648489890", "GUTSCHRIFT")
    a.monthly(10, "Bundesagentur fuer Arbeit - Familienkasse", "KINDERGELD {m}/25 KG-NR 245FK112233", 388.00,
              KINDERGELD, "child benefit for two children")
    a.monthly(1, "Wohnbau Musterstadt eG", "Nutzungsgebuehr {m}/2025 Whg 3.12", -940.00, RENT, "the flat's rent",
              "DE02100100100006820101", "DAUERAUFTRAG")
    a.monthly(5, "Kita Sonnenschein e.V.", "Elternbeitrag {m}/2025 Lena Neumann", -210.00, KITA,
              "day-care centre's care fee for Lena", "DE12500105170123456789")
    a.monthly(5, "Frischekueche Kita-Catering GmbH", "Mittagsverpflegung Kita Sonnenschein Lena {m}/2025", -48.00,
              EVERYDAY, "the day-care centre's caterer: meals are no childcare cost (12 x 48,00 = 576,00)")
    a.monthly(15, "Stadt Musterstadt", "Hortgebuehr {m}/2025 Jonas Neumann Grundschule Nord", -85.00, DAYCARE,
              "after-school care for Jonas")
    a.monthly(20, "Stadtwerke Musterstadt", "ABSCHLAG STROM GAS {m}/2025 VK 5531", -128.00, EVERYDAY,
              "electricity and gas of the flat")
    a.monthly(30, "Sparkasse Musterstadt", "ENTGELTABSCHLUSS KONTOFUEHRUNG {m}/2025", -4.95, ACCOUNT_FEE,
              "the joint account's monthly fee", kind="ENTGELT")
    a.monthly(2, "Allianz Lebensversicherungs-AG", "Private Rentenversicherung Vers.-Nr. 4711-22 Beginn 01.04.2011",
              -100.00, EVERYDAY, "a private pension insurance begun 2011: no Basisrente, not deductible since 2005")
    a.monthly(2, "Ruhrland Versicherung AG", "Basisrente Ruerup Vertrag BR-77812 zertifiziert", -150.00, PROVISION,
              "a certified Basisrente: provision for old age")
    everyday(a, [(3, 1, "REWE Markt GmbH", "Kartenzahlung girocard", -94.30, "groceries"),
                 (17, 2, "ALDI SUED", "Kartenzahlung", -61.22, "groceries"),
                 (9, 3, "EDEKA Neukauf", "Kartenzahlung girocard", -77.80, "groceries"),
                 (22, 4, "dm-drogerie markt", "Kartenzahlung", -23.45, "drugstore"),
                 (14, 6, "REWE Markt GmbH", "Kartenzahlung girocard", -102.66, "groceries"),
                 (30, 7, "Shell Station 0815", "Kartenzahlung Tankstelle", -58.10, "fuel"),
                 (11, 9, "Kaufland Musterstadt", "Kartenzahlung", -88.01, "groceries"),
                 (28, 11, "REWE Markt GmbH", "Kartenzahlung girocard", -131.70, "groceries")])
    # party donations and charities of the same words
    a.add(d(14, 4), "Freie Demokratische Partei Kreisverband Musterstadt", "Spende 2025 Thomas Neumann", -230.00,
          PARTY, "a party's district association (Partei Kreisverband): a party donation")
    a.add(d(2, 5), "DRK Kreisverband Musterstadt e.V.", "Spende Hochwasserhilfe", -240.00, DONATION,
          "the Red Cross's district association: a charity, no party")
    a.add(d(18, 10), "BUENDNIS 90/DIE GRUENEN KV Musterstadt", "Spende Wahlkampf", -100.00, PARTY,
          "a party's donation")
    a.add(d(1, 12), "Aerzte ohne Grenzen e.V.", "Spende Weihnachten", -50.00, DONATION, "charity")
    # insurances
    a.add(d(2, 1), "HUK-COBURG", "Kfz-Versicherung MU-TN 123 Kfz-Haftpflicht 298,20 Teilkasko 114,60", -412.80,
          CAR_INS, "car insurance with hull cover; its liability share 298,20 is named")
    a.add(d(2, 1), "HUK-COBURG", "Privathaftpflicht Vers-Nr 55-1234", -72.30, LIABILITY, "private liability")
    a.add(d(15, 3), "Debeka Lebensversicherungsverein a.G.", "Kapitallebensversicherung Vertragsbeginn 1998 LV 88123",
          -624.00, LIFE, "a capital life insurance begun 1998: deductible as an old contract")
    # tax office with a church-tax share
    a.add(d(12, 6), "Finanzamt Musterstadt", "StNr 123/456/78901 ESt 2016 412,00; SolZ 22,66; KiSt rk 37,08", -471.74,
          INCOME_TAX, "income tax back payment, of it church tax 37,08")
    for day, month, q in [(10, 3, "I"), (10, 6, "II"), (10, 9, "III"), (10, 12, "IV")]:
        a.add(d(day, month), "Finanzamt Musterstadt",
              "StNr 123/456/78901 ESt-VZ %s/2025 300,00 SolZ 16,50 KiSt 27,00" % q, -343.50, INCOME_TAX,
              "income tax prepayment, of it church tax 27,00")
    # health: a bill and its refund
    a.add(d(20, 2), "Zahnarztpraxis Dr. Lehmann", "Rechnung 2025-0211 Zahnersatz Eigenanteil", -480.00, DOCTOR,
          "dentist's bill")
    a.add(d(24, 4), "Barmenia Krankenversicherung AG", "Erstattung Zahnarztrechnung Dr. Lehmann 2025-0211", 190.00,
          DOCTOR, "the supplementary insurer's refund of that bill: reduces the illness costs")
    a.add(d(7, 8), "Apotheke am Markt", "Zuzahlung Rezept Jonas", -10.00, PHARMACY, "prescription co-payment")
    # household services and craftsmen
    for m in (2, 5, 8, 11):
        a.add(d(3, m), "Blitzblank Reinigungsservice", "Rechnung %02d/2025 Unterhaltsreinigung reine Arbeitsleistung" % m,
              -89.25, CLEANING, "cleaning of the flat, all labour")
    a.add(d(4, 5), "Blitzblank Reinigungsservice", "Rechnung 05/2025 Unterhaltsreinigung reine Arbeitsleistung",
          -89.25, CLEANING, "the same invoice debited twice")
    a.add(d(9, 5), "Blitzblank Reinigungsservice", "RUECKLASTSCHRIFT Rechnung 05/2025 Unterhaltsreinigung", 89.25,
          CLEANING, "the doubled debit returned: reduces the household services")
    a.add(d(19, 9), "Schornsteinfeger Meister Kurz", "Feuerstaettenschau Rg 2025-118 Arbeitsl. 58,31", -79.10, CHIMNEY,
          "chimney sweep, labour 58,31 named")
    a.add(d(26, 6), "Malerbetrieb Farbenfroh GmbH", "Rechnung 2025-331 Arbeitsleistung: 356,- inkl. MwSt Material 120,-",
          -476.00, CRAFT, "painter, labour 356,00 named")
    # persons' work expenses
    a.monthly(1, "ver.di", "Mitgliedsbeitrag {m}/2025 Sabine Neumann Mitgl-Nr 771", -16.50, UNION,
              "Sabine's union fee")
    a.add(d(13, 9), "Thalia Buecher GmbH", "Fachbuch Schweisstechnik Thomas Neumann", -64.90, LITERATURE,
          "Thomas's specialist literature")
    # open ones
    a.add(d(6, 7), "Peter Schmidt", "Auslagen Grillfest", -45.00, OPEN, "a private person: the booking does not tell")
    a.add(d(21, 3), "Amazon EU S.a.r.l.", "Bestellung 302-1234567-7654321", -39.99, OPEN,
          "a marketplace: may be work equipment or private")
    a.add(d(8, 1), "Finanzamt Musterstadt", "Erstattung ESt 2024 StNr 123/456/78901", 612.00, TAX_REFUND,
          "tax refund")
    return a


def keller():
    # Miriam Keller, single parent, one child: Emil (23.11.2016, two in the tax year).
    a = mb.Account("keller", "DE61430609671122334400", "Miriam Keller")
    a.monthly(30, "Buchhandlung Lesezeichen GmbH", "Gehalt {m}/2025 M. Keller", 2210.80, SALARY, "salary",
              "DE33430609670000111122", "GUTSCHRIFT")
    a.monthly(10, "Bundesagentur fuer Arbeit - Familienkasse", "KINDERGELD {m}/25 KG-NR 311FK009988", 194.00,
              KINDERGELD, "child benefit")
    a.monthly(10, "Jugendamt Musterstadt", "Unterhaltsvorschuss {m}/2025 Emil", 154.00, EVERYDAY,
              "advance maintenance: tax-free, no line")
    a.monthly(1, "Hausverwaltung Rhein GmbH", "Miete {m}/2025 Whg 4 li", -720.00, RENT, "rent")
    a.monthly(3, "Sandra Vogt Tagesmutter", "Betreuungsgeld Tagespflege {m}/2025 Emil Keller", -260.00, DAYCARE,
              "child minder's care fee")
    a.monthly(3, "Sandra Vogt Tagesmutter", "Verpflegungspauschale {m}/2025 Emil", -40.00, EVERYDAY,
              "the child minder's meal allowance: meals, no care")
    a.monthly(15, "Volksbank Musterland eG", "Kontofuehrungsentgelt {m}/2025", -3.90, ACCOUNT_FEE, "account fee")
    a.monthly(20, "Rheinenergie AG", "Abschlag Strom {m}/2025 VK 778812", -54.00, EVERYDAY, "electricity")
    a.monthly(5, "Union Investment Riester", "Riester-Rente UniProfirente Vertrag 5512", -50.00, PROVISION,
              "Riester contract: provision for old age")
    a.monthly(12, "GEW Landesverband", "Mitgliedsbeitrag {m}/2025", -12.00, UNION, "teachers' union fee")
    everyday(a, [(4, 1, "Lidl Dienstleistung", "Kartenzahlung", -48.12, "groceries"),
                 (15, 2, "REWE Markt GmbH", "Kartenzahlung", -66.30, "groceries"),
                 (2, 4, "Rossmann", "Kartenzahlung", -17.80, "drugstore"),
                 (29, 5, "Netto Marken-Discount", "Kartenzahlung", -39.99, "groceries"),
                 (13, 7, "REWE Markt GmbH", "Kartenzahlung", -71.44, "groceries"),
                 (16, 8, "Lidl Dienstleistung", "Kartenzahlung", -52.09, "groceries"),
                 (21, 10, "Penny Markt", "Kartenzahlung", -28.75, "groceries"),
                 (12, 12, "REWE Markt GmbH", "Kartenzahlung", -99.00, "groceries")])
    # party donations in other wordings
    a.add(d(9, 2), "Sozialdemokratische Partei Deutschlands Unterbezirk Rhein", "Mitgliedsbeitrag 2025", -60.00, PARTY,
          "a party's membership fee counts as a party donation")
    a.add(d(30, 4), "Die Linke Kreisverband Rhein-Erft", "Spende", -40.00, PARTY, "a party's donation")
    a.add(d(3, 11), "Kinderschutzbund Kreisverband Rhein e.V.", "Spende Ortsgruppe", -30.00, DONATION,
          "a charity's district association, no party")
    a.add(d(18, 6), "Volt Deutschland", "Spende Europawahl", -25.00, PARTY, "a party's donation")
    a.add(d(20, 12), "UNICEF Deutschland", "Spende Weihnachten", -35.00, DONATION, "charity")
    # insurances
    a.add(d(2, 1), "DEVK Allgemeine Versicherungs-AG", "Kfz-Vers. K-MK 88 Haftpflicht 245,10 Vollkasko 388,20",
          -633.30, CAR_INS, "car insurance with hull cover; its liability share 245,10 is named")
    a.add(d(2, 2), "DEVK Allgemeine Versicherungs-AG", "Privat-Haftpflichtversicherung 2025", -58.40, LIABILITY,
          "private liability")
    a.add(d(1, 3), "Hannoversche Lebensversicherung AG", "Risikolebensversicherung RL-4411 Beitrag 2025", -142.80, LIFE,
          "term life insurance: deductible")
    a.monthly(1, "Ergo Vorsorge Lebensversicherung AG", "Fondsgebundene Rentenversicherung Vertragsbeginn 2014 FR-1188",
              -40.00, EVERYDAY, "a private pension insurance begun 2014: not deductible",
              months=range(1, 13, 3))
    # tax office with church tax
    a.add(d(14, 8), "Finanzkasse Koeln-Mitte",
          "Einkommensteuer 2024 Nachzahlung 512,00 Solidaritaetszuschlag 28,16 Kirchensteuer ev 46,08", -586.24,
          INCOME_TAX, "income tax back payment, of it church tax 46,08")
    # health with refunds and a returned debit
    a.add(d(11, 3), "Kinderarztpraxis Dr. Sommer", "Privatrechnung Emil Keller RG 811", -120.00, DOCTOR,
          "paediatrician's private bill")
    a.add(d(28, 3), "Kinderarztpraxis Dr. Sommer", "Gutschrift Rueckerstattung Ueberzahlung RG 811", 45.00, DOCTOR,
          "the practice refunds an overpayment: reduces the illness costs")
    a.add(d(9, 9), "Optik Brillenstudio", "Brille Gleitsicht Rechnung 2025-90", -389.00, GLASSES, "glasses")
    a.add(d(5, 10), "Hausmeisterdienst Rhein", "Hausmeisterservice Rechnung 10/2025 Arbeitsleistung 64,00", -64.00,
          HOUSEHOLD, "caretaker service, labour named")
    a.add(d(12, 10), "Hausmeisterdienst Rhein", "Ruecklastschrift Hausmeisterservice Rechnung 10/2025", 64.00,
          HOUSEHOLD, "the debit returned: reduces the household services")
    a.add(d(20, 5), "Gartenpflege Gruenfink", "Heckenschnitt Rechnung 2025-31 reine Arbeitsleistung", -145.00, GARDEN,
          "gardening, all labour")
    a.add(d(14, 11), "Elektro Brandt GmbH", "Rechnung 2025-440 Reparatur Klingel Arbeitslohn 85,00 Material 22,40",
          -107.40, CRAFT, "electrician, labour 85,00 named")
    a.add(d(16, 3), "Kita Regenbogen", "Elternbeitrag Kita 01-03/2025 Emil", -150.00, KITA,
          "day-care centre's fee for the first quarter")
    a.add(d(2, 7), "Lohnsteuerhilfe Bayern e.V.", "Mitgliedsbeitrag 2025 Beratungsstelle 812", -120.00, TAXADVICE,
          "the tax-aid association's fee")
    a.add(d(23, 6), "Kevin Hoffmann", "Rueckzahlung", -100.00, OPEN, "a private person: not told")
    a.add(d(18, 9), "PayPal Europe S.a.r.l.", "PP.1234.PP . Ihr Einkauf bei eBay", -29.90, OPEN,
          "a payment service: the seller does not show")
    return a


def wagner():
    # Heinz and Gisela Wagner, retired, married (joint), no children.
    a = mb.Account("wagner", "DE84200400600123456700", "Heinz und Gisela Wagner")
    a.monthly(30, "Deutsche Rentenversicherung Bund", "RV-RENTE {m}/2025 Heinz Wagner 12 345678 W 012", 1612.44,
              PENSION, "Heinz's statutory pension", kind="GUTSCHRIFT")
    a.monthly(30, "Deutsche Rentenversicherung Bund", "RV-RENTE {m}/2025 Gisela Wagner 12 987654 W 522", 804.12,
              PENSION, "Gisela's statutory pension", kind="GUTSCHRIFT")
    a.monthly(15, "Landesamt fuer Besoldung und Versorgung", "Versorgungsbezuege {m}/2025 H. Wagner", 980.00,
              "1020512", "Heinz's civil-service pension")
    a.monthly(1, "Debeka Krankenversicherungsverein a.G.", "Beitrag Krankheitskostenvollversicherung {m}/2025",
              -412.30, "2020272", "private health insurance")
    a.monthly(25, "Pflegedienst Sonnenhof GmbH", "Rechnung {m}/2025 haeusliche Pflege Gisela Wagner Arbeitsleistung",
              -215.00, HOUSEHOLD + "|" + CLINIC,
              "home care service for Gisela: a household-related service (or illness cost); the fee is labour")
    a.monthly(5, "Stadtwerke Musterstadt", "Abschlag Strom Gas {m}/2025", -155.00, EVERYDAY, "energy")
    a.monthly(28, "Deutsche Bank", "Kontofuehrung {m}/2025", -7.90, ACCOUNT_FEE, "account fee", kind="ENTGELT")
    everyday(a, [(5, 1, "EDEKA Wagner", "Kartenzahlung", -56.20, "groceries"),
                 (19, 2, "REWE Markt GmbH", "Kartenzahlung", -81.77, "groceries"),
                 (8, 4, "Kaufland", "Kartenzahlung", -64.03, "groceries"),
                 (27, 5, "ALDI SUED", "Kartenzahlung", -33.33, "groceries"),
                 (3, 7, "Aral Tankstelle", "Kartenzahlung Tankstelle", -71.90, "fuel"),
                 (22, 8, "REWE Markt GmbH", "Kartenzahlung", -45.45, "groceries"),
                 (14, 10, "EDEKA Wagner", "Kartenzahlung", -99.10, "groceries"),
                 (9, 12, "REWE Markt GmbH", "Kartenzahlung", -120.40, "groceries")])
    # parties in many wordings, charities of the same words
    a.add(d(20, 1), "Christlich Demokratische Union Deutschlands Kreisverband Musterstadt",
          "Mitgliedsbeitrag 2025 H. Wagner", -96.00, PARTY, "a party's membership fee")
    a.add(d(11, 3), "CSU Ortsverband Musterdorf", "Spende", -150.00, PARTY, "a party's donation")
    a.add(d(5, 5), "Oekologisch-Demokratische Partei", "Spende 2025", -50.00, PARTY, "a party's donation")
    a.add(d(2, 6), "Caritasverband Kreisverband Musterstadt e.V.", "Spende", -80.00, DONATION,
          "the Caritas district association: a charity")
    a.add(d(7, 9), "Arbeiterwohlfahrt Kreisverband Musterstadt e.V.", "Spende Seniorenhilfe", -60.00, DONATION,
          "a welfare association's district association: a charity")
    a.add(d(1, 10), "Alternative fuer Deutschland Kreisverband Musterstadt", "Spende", -20.00, PARTY,
          "a party's donation")
    a.add(d(30, 11), "Brot fuer die Welt", "Spende Advent", -100.00, DONATION, "charity")
    # church tax inside tax office payments
    for day, month, q in [(10, 3, "I"), (10, 6, "II"), (10, 9, "III"), (10, 12, "IV")]:
        a.add(d(day, month), "Finanzamt Musterstadt",
              "ESt-Vorauszahlung %s/2025 StNr 222/333/44444 ESt 520,00 SolZ 28,60 KiSt rk 41,60" % q, -590.20,
              INCOME_TAX, "income tax prepayment, of it church tax 41,60")
    # insurances
    a.add(d(3, 1), "Allianz Versicherungs-AG", "Kfz MU-HW 55 KH 187,40 TK 96,10 Schutzbrief 9,90", -293.40, CAR_INS,
          "car insurance; its liability share (KH) 187,40 is named")
    a.add(d(3, 1), "Allianz Versicherungs-AG", "Hausrat und Haftpflicht Paket 2025", -164.00, OPEN_INSURANCE,
          "household contents and liability together: the liability share is not told")
    a.add(d(1, 4), "Provinzial Lebensversicherung AG", "Lebensversicherung Beginn 01.01.1992 LV 2230", -1200.00, LIFE,
          "a life insurance begun 1992: deductible as an old contract")
    a.add(d(1, 4), "Provinzial Lebensversicherung AG", "Private Rentenversicherung Beginn 2007 PR 7751", -600.00,
          EVERYDAY, "a private pension insurance begun 2007: not deductible")
    # health with a refund of the private insurer and of the aid office
    a.add(d(12, 2), "Klinikum Musterstadt", "Rechnung Wahlleistung Zimmer 2025-01", -890.00, CLINIC, "hospital bill")
    a.add(d(6, 3), "Beihilfestelle des Landes", "Beihilfe Erstattung Bescheid 2025-114 Krankheitskosten", 445.00,
          CLINIC + "|" + DOCTOR + "|" + HEALTH, "the aid office refunds illness costs: reduces them")
    a.add(d(18, 5), "Praxis Dr. med. Roth", "Privatliquidation 2025-55", -260.00, DOCTOR, "doctor's bill")
    a.add(d(2, 7), "Debeka Krankenversicherungsverein a.G.", "Erstattung Arztrechnung Dr. Roth 2025-55", 130.00,
          DOCTOR, "the private insurer refunds the doctor's bill: reduces the illness costs")
    a.add(d(22, 9), "Hoerakustik Klang", "Hoergeraet Eigenanteil Rg 2025-12", -750.00, GLASSES, "hearing aid")
    # craftsmen with labour in many wordings
    a.add(d(15, 4), "Sanitaer Heizung Becker GmbH", "Rechnung 2025-101 Wartung Therme Lohnanteil 138,60 Material 41,20",
          -179.80, CRAFT, "heating engineer, labour named")
    a.add(d(3, 8), "Dachdeckerei Hoch GmbH", "Rechnung 2025-77 Dachrinne reinigen reine Arbeitsleistung", -238.00,
          CRAFT, "roofer, all labour")
    a.add(d(9, 11), "Schornsteinfeger Bezirk 12", "Kehrung und Messung Arbeitsl. 61,20", -74.50, CHIMNEY,
          "chimney sweep, labour named")
    a.add(d(19, 12), "Winterdienst Eiskalt", "Schneeraeumung Saison 2025/26 Abschlag", -120.00, HOUSEHOLD,
          "snow clearing: a household service, all labour")
    a.add(d(4, 6), "Gerhard Wagner", "Geburtstag", -100.00, OPEN, "a relative: not told")
    a.add(d(27, 2), "Finanzamt Musterstadt", "Erstattung ESt 2024 StNr 222/333/44444", 233.00, TAX_REFUND,
          "tax refund")
    return a


if __name__ == "__main__":
    accounts = {"neumann": neumann(), "keller": keller(), "wagner": wagner()}
    mb.write_savings_csv(accounts["neumann"], "neumann-sparkasse.csv")
    mb.write_cooperative_csv(accounts["keller"], "keller-volksbank.csv")
    mb.write_direct_csv(accounts["wagner"], "wagner-direktbank.csv")
    for k, a in accounts.items():
        print(k, len(a.rows))
