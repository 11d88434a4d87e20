# The bookings of the set, judged by hand: (day, month), counterpart,
# purpose, amount, category ("a|b" where either is right), reason.
SALARY, BONUS, PENSION, COMPANY_PENSION = "1010256", "1010512", "1020256", "1020768"
KINDERGELD, TAX_REFUND, FUND_REFUND, RENT_IN = "1040000", "1050256", "1050512", "1060000"
INTEREST, DIVIDEND = "1070256", "1070512"
RENT, CHARGES = "2010256", "2010512"
INSURANCE, GKV, SUPPL, LIABILITY, ACCIDENT, DISABILITY = "2020000", "2020256", "2020304", "2020512", "2020768", "2021024"
LIFE, CAR_INS, CAR_LIAB, LEGAL, PROVISION = "2021280", "2021536", "2021552", "2021792", "2022048"
DONATION, MEMBERSHIP, PARTY, CHURCH = "2030256", "2030512", "2030768", "2040000"
KITA, DAYCARE, SCHOOL = "2050256", "2050512", "2050768"
ACCOUNT_FEE, CUSTODY, BANK_FEE = "2060256", "2060512", "2060768"
CRAFT, HOUSEHOLD, CHIMNEY, GARDEN, CLEANING, MINIJOB = "2070256", "2070512", "2070768", "2071024", "2071280", "2071536"
CASH = "2080256"
HEALTH, DOCTOR, PHARMACY, GLASSES, CLINIC = "2090000", "2090256", "2090512", "2090768", "2091024"
WORK, EQUIPMENT, UNION, TRAINING, LITERATURE, PHONE, TAXADVICE = ("2100000", "2100256", "2100512", "2100768",
                                                                  "2101024", "2101280", "2101536")
TRAVEL, LOCAL, RAIL, FLIGHT, HOTEL = "2110000", "2110256", "2110512", "2110768", "2111024"
TAXES, INCOME_TAX, CAR_TAX, BROADCAST = "2120000", "2120256", "2120512", "2120768"


def build_all(Account, d, EVERYDAY, OPEN):
    acc = {}

    # ---- household 1: the Beckers, savings bank (two children, a dog, a household help) ----
    a = Account("becker", "DE12500500001234567890", "Jan und Katrin Becker")
    acc["becker"] = a
    a.monthly(27, "ACME Maschinenbau GmbH", "LOHN / GEHALT {m}/2025 PERS.NR. 00815", 3412.55, SALARY,
              "salary of the employer", "DE44500105175407324931", "GUTSCHRIFT")
    a.add(d(27, 11), "ACME Maschinenbau GmbH", "WEIHNACHTSGELD 2025 PERS.NR. 00815", 1650.00, BONUS,
          "Christmas bonus of the employer", "DE44500105175407324931")
    a.monthly(10, "Bundesagentur fuer Arbeit - Familienkasse", "KINDERGELD {m}/25 KG-NR 123FK456789", 510.00,
              KINDERGELD, "child benefit for two children")
    a.monthly(1, "Hausverwaltung Becker & Partner GmbH", "MIETE {m}/2025 WE 12 LINDENSTR. 4", -1180.00, RENT,
              "the flat's rent", "DE75512108001245126199", "DAUERAUFTRAG")
    a.monthly(5, "Städt. Kindertagesstätte Sonnenschein", "Elternbeitrag {m}/2025 Lena Becker", -248.00, KITA,
              "day-care centre's parental fee: childcare", "DE02120300000000202051")
    a.monthly(5, "Städt. Kindertagesstätte Sonnenschein", "Essengeld {m}/2025 Mittagsversorgung Lena Becker", -62.00,
              EVERYDAY, "meal money of the day-care centre is food, no childcare cost", "DE02120300000000202051")
    a.monthly(15, "Stadt Musterstadt Schulverwaltungsamt", "Betreuungsbeitrag OGS {m}/2025 Jonas Becker", -95.00,
              DAYCARE, "open all-day school's care fee: childcare", "DE12300500000001234567")
    a.monthly(28, "Maria Kowalski", "Lohn Haushaltshilfe {m}/2025 Minijob", -300.00, MINIJOB,
              "wage of the household mini-job registered in the Haushaltsscheck procedure",
              "DE89370400440532013011", "DAUERAUFTRAG")
    a.add(d(15, 7), "Minijob-Zentrale", "Haushaltsscheck-Verfahren Abgaben 1. Halbjahr 2025 BNR 98765432",
          -268.20, MINIJOB, "the Minijob-Zentrale's levies of the household mini-job")
    a.add(d(15, 1), "Knappschaft-Bahn-See Minijob-Zentrale", "Abgaben Haushaltsscheck 2. HJ 2024 BNR 98765432",
          -268.20, MINIJOB, "levies of the household mini-job (paid in the year)")
    a.monthly(12, "Stadtwerke Musterstadt GmbH", "ABSCHLAG STROM GAS {m}/2025 VK 4711-0815", -142.00, EVERYDAY,
              "the flat's electricity and gas instalment")
    a.monthly(30, "Sparkasse Musterstadt", "ENTGELTABSCHLUSS KONTOFUEHRUNG {m}/2025", -6.90, ACCOUNT_FEE,
              "the account's monthly fee", kind="ENTGELT")
    for day, month, shop, amount in [(3, 1, "REWE Markt GmbH", -87.34), (14, 2, "EDEKA Center Kraus", -64.10),
                                     (21, 3, "REWE Markt GmbH", -112.80), (9, 5, "ALDI SUED", -45.67),
                                     (18, 6, "Kaufland Musterstadt", -93.20), (4, 9, "REWE Markt GmbH", -71.05),
                                     (23, 10, "EDEKA Center Kraus", -58.90), (19, 12, "REWE Markt GmbH", -154.30)]:
        a.add(d(day, month), shop, "Kartenzahlung girocard %02d.%02d.2025" % (day, month), amount, EVERYDAY,
              "groceries", kind="KARTENZAHLUNG")
    for day, month, amount in [(4, 1, -6.40), (8, 2, -4.80), (15, 3, -7.20), (12, 4, -5.60), (2, 6, -3.90),
                               (20, 8, -8.10), (11, 10, -4.20), (24, 12, -12.60)]:
        a.add(d(day, month), "Baeckerei Kamps Filiale 0815", "Kartenzahlung", amount, EVERYDAY,
              "bakery's card payment", kind="KARTENZAHLUNG")
    for day, month, amount in [(6, 2, -68.40), (17, 5, -72.10), (29, 8, -65.30), (14, 11, -70.80)]:
        a.add(d(day, month), "ARAL Station 123", "Kartenzahlung girocard Tankstelle", amount, EVERYDAY, "fuel",
              kind="KARTENZAHLUNG")
    for day, month in [(3, 2), (7, 5), (2, 8), (30, 10)]:
        a.add(d(day, month), "", "GA NR00001234 BLZ50050000 0 %02d.%02d/10.12UHR" % (day, month), -200.00, CASH,
              "cash withdrawal at the bank's machine", kind="BARGELD")
    a.add(d(18, 3), "Tierarztpraxis Dr. med. vet. Anna Berg", "Rechnung 2025-114 Impfung Bello", -86.50, EVERYDAY,
          "the dog's vaccination: an animal's cost, never illness costs")
    a.add(d(22, 7), "Tierklinik Hofheim GmbH", "RE 25-3391 Notfallbehandlung Hund Bello", -412.30, EVERYDAY,
          "the dog's treatment at an animal clinic")
    a.add(d(9, 10), "Dr. med. vet. Kraus", "Behandlung Bello Zahnsanierung", -238.00, EVERYDAY,
          "a vet (Dr. med. vet.) treating the dog")
    a.add(d(10, 2), "Stadt Musterstadt Steueramt", "HUNDESTEUER 2025 KASSENZEICHEN 5.123.456", -120.00, TAXES,
          "dog tax: a municipal tax, no deduction")
    a.add(d(2, 1), "Uelzener Versicherungen", "Tierhalterhaftpflicht Hund Vers.-Nr. 45-778812", -78.40, LIABILITY,
          "dog owner's liability insurance is a liability insurance")
    a.add(d(14, 1), "Löwen-Apotheke", "Zuzahlung Rezept Kartenzahlung", -10.00, PHARMACY,
          "prescription co-payment")
    a.add(d(3, 11), "Löwen-Apotheke", "Kartenzahlung Zuzahlung 2 Rezepte", -15.00, PHARMACY,
          "two prescription co-payments")
    a.add(d(28, 6), "Löwen-Apotheke", "Sonnencreme LSF 50 Kartenzahlung", -18.95, EVERYDAY,
          "sun cream: goods without prescription")
    a.add(d(19, 11), "Löwen-Apotheke", "Erkaeltungsbad Kartenzahlung", -9.49, EVERYDAY,
          "a cold bath without prescription")
    a.add(d(5, 4), "Löwen-Apotheke", "Kartenzahlung", -23.80, OPEN,
          "a pharmacy's card payment without a word: could be prescribed or not, open for the user")
    a.add(d(12, 5), "Zahnarztpraxis Dr. Hansen", "Rechnung 2025/0412 Eigenanteil Fuellung", -145.00, DOCTOR,
          "dentist's own share")
    a.add(d(20, 1), "TSV Grün-Weiß 1887 e.V.", "Mitgliedsbeitrag 2025 Familie Becker", -180.00, EVERYDAY,
          "a sports club's membership fee: not deductible, no donation")
    a.add(d(15, 3), "ADAC e.V.", "ADAC Plus-Mitgliedschaft 2025 Mitgl.-Nr. 123456789", -139.00, EVERYDAY,
          "automobile club's fee: private")
    a.add(d(12, 12), "Deutsches Rotes Kreuz e.V.", "Spende Weihnachten", -100.00, DONATION, "donation")
    a.add(d(8, 8), "SOS-Kinderdorf e.V.", "Patenschaft 2025", -120.00, DONATION, "sponsorship donation")
    for month in (1, 4, 7, 10):
        a.add(d(15, month), "Rundfunk ARD ZDF DRadio", "Rundfunkbeitrag Quartal BNR 123456789", -55.08, BROADCAST,
              "broadcasting fee")
    a.add(d(2, 1), "HUK-COBURG", "PRIVATHAFTPFLICHT 2025 VS-NR 456789123", -72.30, LIABILITY,
          "private liability insurance")
    a.add(d(2, 1), "HUK-COBURG", "HAUSRATVERSICHERUNG 2025 VS-NR 456789124", -98.10, INSURANCE + "|" + OPEN,
          "contents insurance: an insurance of no line")
    a.add(d(2, 1), "HUK-COBURG", "KFZ-VERSICHERUNG VOLLKASKO MS-JB 123 2025", -612.00, CAR_INS,
          "car insurance with hull cover")
    a.add(d(20, 4), "Hauptzollamt Muenster", "KFZ-STEUER MS-JB 123", -154.00, CAR_TAX, "vehicle tax")
    a.add(d(16, 9), "Elektro-Service Wagner", "RE 2025-0456 Reparatur Waschmaschine Anfahrt und Arbeitszeit 89,00 "
          "Ersatzteil 45,90", -134.90, CRAFT, "repair of a household appliance at home with its labour")
    a.add(d(7, 11), "Bezirksschornsteinfeger Meier", "Feuerstaettenschau 2025", -62.00, CHIMNEY, "chimney sweep")
    a.add(d(22, 8), "Finanzamt Musterstadt", "EST 2024 STNR 12/345/67890 ERSTATTUNG", 812.00, TAX_REFUND,
          "income tax refund")
    a.add(d(16, 2), "Vodafone GmbH", "Kundennr 123456789 Rechnung 02/2025", -39.99, PHONE + "|" + EVERYDAY,
          "telephone bill")

    # ---- household 2: Sandra Schulz, cooperative bank (single parent, a cat, a tax-aid association) ----
    a = Account("schulz", "DE55430609671234567800", "Sandra Schulz")
    acc["schulz"] = a
    a.monthly(28, "Klinikum Musterstadt gGmbH", "ENTGELT {m}/2025 PERS.-NR. 12345", 2410.30, SALARY, "salary",
              "DE44500105175407324932")
    a.monthly(10, "Familienkasse Nordrhein-Westfalen", "KG 246FK135790 KINDERGELD {m}/2025", 255.00, KINDERGELD,
              "child benefit")
    a.monthly(3, "Thomas Schulz", "Unterhalt Mia {m}/2025", 380.00, EVERYDAY,
              "child support received: no taxable income")
    a.monthly(1, "Wohnungsbaugenossenschaft Freie Scholle eG", "NUTZUNGSGEBUEHR {m}/2025 MITGL.-NR. 4711",
              -645.00, RENT, "a cooperative's rent")
    a.monthly(5, "Freie Waldorfschule Musterstadt e.V.", "Schulgeld {m}/2025 Mia Schulz", -210.00, SCHOOL,
              "private school's fee")
    a.monthly(5, "Ev. Kirchengemeinde Hort Arche Noah", "Hortgebuehr {m}/2025 Mia", -118.00, DAYCARE,
              "after-school care (Hort): childcare")
    a.monthly(20, "Mensaverein Waldorfschule e.V.", "Mittagessen Schulmensa {m}/2025 Mia", -58.00, EVERYDAY,
              "school lunch: food, no childcare")
    a.monthly(15, "ver.di", "MITGLIEDSBEITRAG {m}/2025 MITGL 12345678", -24.10, UNION, "union fee")
    a.monthly(1, "Nürnberger Lebensversicherung AG", "BU-VERSICHERUNG VERS.NR 77123456 {m}/2025", -48.60,
              DISABILITY, "disability insurance")
    a.monthly(2, "Verkehrsverbund Rhein-Ruhr", "DEUTSCHLANDTICKET ABO {m}/2025", -58.00, LOCAL,
              "public transport ticket")
    a.monthly(12, "Stadtwerke Musterstadt GmbH", "Abschlag Strom {m}/2025 Vertragskonto 998877", -71.00, EVERYDAY,
              "household electricity")
    a.add(d(14, 3), "Lohnsteuerhilfeverein Musterstadt e.V.", "MITGLIEDSBEITRAG 2025 MITGL.-NR. 12345", -135.00,
          TAXADVICE, "a tax-aid association's fee is tax advice, not a professional association")
    a.add(d(8, 2), "Tierarztpraxis am Park", "Rechnung 1234 Kastration Katze Minka", -145.80, EVERYDAY,
          "the cat's treatment")
    a.add(d(19, 9), "Kleintierpraxis Dr. med. vet. Sommer", "RE 2025-889 Behandlung Minka", -67.20, EVERYDAY,
          "a small-animal vet")
    for day, month, amount in [(9, 1, -32.99), (6, 6, -27.49), (13, 11, -35.10)]:
        a.add(d(day, month), "Fressnapf Tiernahrungs GmbH", "Kartenzahlung", amount, EVERYDAY, "pet food")
    a.add(d(21, 1), "Apotheke am Markt", "Zuzahlung Rezept", -5.00, PHARMACY, "prescription co-payment")
    a.add(d(30, 4), "Apotheke am Markt", "Rezeptgebuehr Zuzahlung", -10.00, PHARMACY, "prescription co-payment")
    a.add(d(2, 12), "Apotheke am Markt", "Kartenzahlung Erkältungsbad Nasenspray", -14.30, EVERYDAY,
          "goods bought without prescription")
    a.add(d(17, 3), "Physiotherapie Bewegungsraum", "Zuzahlung Krankengymnastik Rezept 6x", -38.20, CLINIC,
          "co-payment for prescribed physiotherapy")
    a.add(d(26, 5), "Fielmann AG", "Brille Eigenanteil Auftrag 4455", -189.00, GLASSES, "glasses")
    a.add(d(4, 2), "Reit- und Fahrverein Musterstadt e.V.", "Jahresbeitrag 2025 Mia Schulz", -95.00, EVERYDAY,
          "riding club's membership: a sports club, not deductible")
    a.add(d(11, 2), "Förderverein der Grundschule am Wall e.V.", "Spende Schulfest", -30.00, DONATION,
          "donation to a school's friends' association")
    a.add(d(4, 1), "Haftpflichtkasse VVaG", "Privathaftpflicht Jahresbeitrag 2025", -64.00, LIABILITY,
          "private liability insurance")
    a.add(d(4, 1), "Ideal Versicherung AG", "Kinderunfallversicherung Mia 2025", -96.00, ACCIDENT,
          "child's accident insurance")
    for day, month in [(7, 1), (3, 3), (5, 5), (8, 7), (4, 9), (6, 11)]:
        a.add(d(day, month), "", "GA NR 445566 BLZ 43060967 %02d.%02d/18.03" % (day, month), -100.00, CASH,
              "cash withdrawal")
    for day, month, amount in [(11, 1, -56.20), (8, 3, -43.70), (10, 5, -61.90), (12, 7, -38.40),
                               (13, 9, -72.15), (15, 11, -49.90)]:
        a.add(d(day, month), "LIDL DIENSTLEISTUNG", "Kartenzahlung", amount, EVERYDAY, "groceries")
    for day, month, amount in [(18, 2, -3.80), (22, 4, -5.10), (19, 8, -4.60), (20, 10, -6.30)]:
        a.add(d(day, month), "Bäckerei Schüren GmbH", "Kartenzahlung girocard", amount, EVERYDAY, "bakery")
    a.add(d(12, 6), "DB Vertrieb GmbH", "Fahrkarte Musterstadt-Berlin 12.06.", -89.90, RAIL, "train ticket")
    a.add(d(14, 6), "Deutsche Bahn AG", "BahnCard 25 2025", -62.90, RAIL, "rail card")
    a.add(d(24, 12), "Diakonie Katastrophenhilfe", "Spende Erdbebenhilfe", -50.00, DONATION, "donation")
    a.add(d(20, 3), "Akademie für Pflegeberufe", "Fortbildung Wundmanagement Teilnahmegebuehr", -290.00, TRAINING,
          "further training for the job")
    a.add(d(5, 8), "Thieme Verlag", "Fachbuch Pflege heute Bestell-Nr 4471", -54.99, LITERATURE, "technical book")
    a.add(d(9, 4), "Arbeitsschutz Profi GmbH", "Berufskleidung Kasack 3x und Arbeitsschuhe", -118.40, EQUIPMENT,
          "work clothes")
    for month in (3, 6, 9, 12):
        a.add(d(30, month), "Volksbank Musterland eG", "Abschluss Kontofuehrung Quartal", -8.70, ACCOUNT_FEE,
              "account fee", kind="ENTGELT")
    a.add(d(16, 10), "AOK Nordwest", "Erstattung Bonusprogramm 2024", 60.00, FUND_REFUND, "health fund's bonus")
    a.add(d(1, 12), "Amazon EU S.a.r.l.", "302-7788123-4455667 Amazon.de", -42.80, OPEN,
          "marketplace without a word of the goods: open")

    # ---- household 3: the Yilmaz couple, direct bank (no children, a car, craftsmen) ----
    a = Account("yilmaz", "DE89500105171234567801", "Aylin Yilmaz")
    acc["yilmaz"] = a
    a.monthly(30, "Stadtwerke Bochum GmbH", "GEHALT {m}/2025 PNR 77123", 2987.10, SALARY, "salary", kind="GEHALT")
    a.monthly(28, "Logistik Nord GmbH & Co. KG", "Lohnabrechnung {m}/2025 Murat Yilmaz", 2610.40, SALARY, "salary",
              kind="GEHALT")
    a.monthly(1, "Vonovia SE", "MIETE {m}/2025 VERTRAGSNR 123456", -912.34, RENT, "rent", kind="DAUERAUFTRAG")
    a.monthly(15, "IG Metall", "Beitrag {m}/2025 Mitgliedsnr 55667788", -31.50, UNION, "union fee")
    a.monthly(2, "McFit GmbH", "MITGLIEDSBEITRAG {m}/2025 VERTRAG 123456", -24.90, EVERYDAY, "gym: private")
    a.monthly(6, "Netflix International B.V.", "Netflix Monatsabo", -13.99, EVERYDAY, "streaming")
    a.monthly(3, "Allianz Lebensversicherungs-AG", "RIESTER-RENTE VERTRAG 3344556677 {m}/2025", -50.00, PROVISION,
              "Riester contract")
    a.add(d(3, 1), "SV Westfalia Bochum 1912 e.V.", "Vereinsbeitrag Fussball Herren 2025 Murat", -120.00, EVERYDAY,
          "a football club's fee: a sports club, not deductible")
    a.add(d(8, 1), "ADAC e.V.", "Mitgliedsbeitrag 2025", -54.00, EVERYDAY, "automobile club's fee")
    a.add(d(2, 1), "HUK24 AG", "KFZ-HAFTPFLICHT BO-AY 77 2025", -298.00, CAR_LIAB, "car liability alone")
    a.add(d(22, 5), "Hauptzollamt Dortmund", "KRAFTFAHRZEUGSTEUER BO-AY 77", -112.00, CAR_TAX, "vehicle tax")
    a.add(d(14, 4), "Sanitär Öztürk GmbH", "Rechnung 2025-077 Montage Badarmatur Montagekosten 180,00 Material 240,00",
          -420.00, CRAFT, "plumber's invoice with its assembly labour")
    a.add(d(3, 9), "Malerbetrieb Jansen", "RG 2025-311 Renovierung Wohnzimmer Lohnkosten 640,00", -985.00, CRAFT,
          "painter's invoice with its labour")
    a.add(d(18, 11), "Hausgeräte-Kundendienst Schneider", "Reparatur Geschirrspueler Arbeitslohn 75,00 Anfahrt 25,00",
          -148.00, CRAFT, "appliance repair in the flat with its labour")
    a.add(d(6, 2), "Umzugsservice Blitz GmbH", "Rechnung Umzug Privatwohnung", -780.00, HOUSEHOLD,
          "a private removal: a household service")
    a.add(d(20, 6), "Schluesseldienst 24", "Tueroeffnung Anfahrt und Arbeitszeit 95,00", -95.00, CRAFT,
          "a locksmith's labour at home")
    a.add(d(11, 7), "Tierklinik Bochum", "Notfall Katze Luna", -180.00, EVERYDAY, "the cat's emergency treatment")
    a.add(d(12, 3), "PVS Westfalen-Nord", "Privatliquidation Dr. Meier Rechnung 88771", -96.40, DOCTOR,
          "doctor's private bill")
    a.add(d(25, 9), "Zahnarztpraxis Dr. Kaya", "Professionelle Zahnreinigung", -110.00, DOCTOR, "dentist")
    a.add(d(7, 10), "Rosen-Apotheke", "Kartenzahlung", -16.80, OPEN, "pharmacy card payment without a word: open")
    a.add(d(2, 7), "Rosen-Apotheke", "Sonnenspray Kinder LSF50 Kartenzahlung", -14.95, EVERYDAY,
          "sun cream without prescription")
    a.add(d(14, 1), "DAK-Gesundheit", "KOSTENERSTATTUNG BONUS 2024", 120.00, FUND_REFUND, "health fund's refund")
    a.add(d(31, 3), "ING-DiBa AG", "Zinsgutschrift Tagesgeld 1. Quartal", 34.12, INTEREST, "interest",
          kind="ABSCHLUSS")
    a.add(d(30, 6), "ING-DiBa AG", "Zinsgutschrift Tagesgeld 2. Quartal", 31.80, INTEREST, "interest",
          kind="ABSCHLUSS")
    a.add(d(15, 5), "Comdirect Bank AG", "DIVIDENDE ALLIANZ SE WKN 840400 STK 20", 271.50, DIVIDEND, "dividend")
    a.add(d(31, 12), "ING-DiBa AG", "DEPOTENTGELT 2025", -20.00, CUSTODY, "custody fee", kind="ENTGELT")
    a.add(d(15, 2), "ING-DiBa AG", "JAHRESENTGELT KREDITKARTE 2025", -29.00, BANK_FEE, "card fee", kind="ENTGELT")
    a.add(d(5, 12), "UNICEF Deutschland", "Spende Nothilfe", -75.00, DONATION, "donation")
    a.add(d(12, 9), "SPD Parteivorstand", "Spende Bundestagswahl", -100.00, PARTY, "donation to a party")
    a.add(d(3, 8), "Lufthansa AG", "Flugticket FRA-IST 2 Personen", -612.00, FLIGHT, "flight")
    a.add(d(10, 8), "Booking.com B.V.", "Hotel Istanbul 10.08.-20.08.", -780.00, HOTEL, "hotel")
    a.add(d(1, 4), "ARAG SE", "Rechtsschutzversicherung 2025", -212.00, LEGAL, "legal expenses insurance")
    a.add(d(1, 4), "AXA Versicherung AG", "Privathaftpflicht 2025 Vers.-Nr. 12/34567", -59.00, LIABILITY,
          "private liability insurance")
    a.add(d(17, 2), "Telekom Deutschland GmbH", "Rechnung 02/2025 Kundennr 55443322", -44.95, PHONE + "|" + EVERYDAY,
          "telephone bill")
    for day, month, amount in [(6, 1, -78.30), (11, 3, -92.15), (9, 5, -60.40), (14, 7, -85.00),
                               (12, 9, -69.90), (16, 11, -104.20)]:
        a.add(d(day, month), "PENNY Markt", "Kartenzahlung", amount, EVERYDAY, "groceries",
              kind="KARTENZAHLUNG")
    for day, month, amount in [(7, 2, -2.90), (9, 4, -6.70), (13, 6, -4.10), (18, 9, -5.40), (21, 12, -9.80)]:
        a.add(d(day, month), "Bäckerei & Konditorei Yildiz", "Kartenzahlung", amount, EVERYDAY,
              "bakery's card payment", kind="KARTENZAHLUNG")
    for day, month, amount in [(10, 3, -45.99), (15, 10, -23.45)]:
        a.add(d(day, month), "OBI Baumarkt", "Kartenzahlung", amount, OPEN,
              "a DIY store's card payment: private or for a repair, open", kind="KARTENZAHLUNG")
    a.add(d(19, 5), "PayPal Europe S.a.r.l.", "1234567890123 PP.1234.PP . Zalando, Ihr Einkauf bei Zalando",
          -89.95, EVERYDAY, "clothes bought online")
    for day, month in [(2, 2), (5, 6), (9, 10)]:
        a.add(d(day, month), "", "Bargeldauszahlung Geldautomat Sparkasse Bochum", -150.00, CASH, "cash withdrawal",
              kind="BARGELD")
    a.add(d(16, 1), "Rundfunk ARD ZDF DRadio", "Rundfunkbeitrag Jahreszahlung", -220.32, BROADCAST,
          "broadcasting fee")
    a.add(d(21, 9), "Finanzamt Bochum-Mitte", "ESt-Erstattung 2024 StNr. 350/5678/1234", 455.00, TAX_REFUND,
          "income tax refund")

    # ---- household 4: the Hoffmanns, large private bank (pensioners, owners, help at home) ----
    a = Account("hoffmann", "DE37100400001234567802", "Gerhard und Ingrid Hoffmann")
    acc["hoffmann"] = a
    a.monthly(30, "Deutsche Rentenversicherung Bund", "RV-RENTE {m}/25 12 150355 M 123", 1487.33, PENSION,
              "statutory pension", kind="GUTSCHRIFT")
    a.monthly(30, "Deutsche Post AG Renten Service", "RENTE {m}/25 65 010150 S 512", 812.40, PENSION,
              "statutory pension", kind="GUTSCHRIFT")
    a.monthly(1, "VBL Versorgungsanstalt des Bundes und der Laender", "BETRIEBSRENTE {m}/2025 VERS.NR 123456789",
              312.40, COMPANY_PENSION, "company pension", kind="GUTSCHRIFT")
    a.monthly(3, "Petra Lange", "Miete {m}/2025 Whg 2. OG Gartenstr. 5", 620.00, RENT_IN, "rent received")
    a.monthly(1, "WEG Gartenstrasse 5 c/o Immoverwaltung", "HAUSGELD {m}/2025 WE 1", -340.00, CHARGES,
              "owners' monthly charge")
    a.monthly(5, "Hausnotruf Johanniter-Unfall-Hilfe e.V.", "Hausnotruf {m}/2025 Kd 7788", -25.50, HOUSEHOLD,
              "home emergency call: a household service")
    a.monthly(1, "Barmenia Krankenversicherung AG", "ZAHNZUSATZ VERS.-NR. 88776655 {m}/2025", -32.40, SUPPL,
              "supplementary dental insurance")
    a.monthly(20, "Ambulanter Pflegedienst Sonnenschein", "Rechnung {m}/2025 Eigenanteil nach Pflegeversicherung",
              -186.00, HOUSEHOLD, "care service's own share: a household service",
              months=(2, 4, 6, 8, 10, 12))
    for month in (2, 5, 8, 11):
        a.add(d(10, month), "Finanzamt Musterstadt", "EST-VORAUSZAHLUNG %d/2025 STNR 12/345/67890" % ((month + 1) // 3),
              -410.00, INCOME_TAX, "income tax prepayment")
        a.add(d(10, month), "Finanzamt Musterstadt", "KIRCHENSTEUER VORAUSZAHLUNG %d/2025" % ((month + 1) // 3),
              -36.90, CHURCH, "church tax prepayment")
        a.add(d(15, month), "Stadt Musterstadt", "GRUNDSTEUER %d. QUARTAL 2025 KASSENZEICHEN 123" % ((month + 1) // 3),
              -88.00, TAXES, "property tax")
    a.add(d(12, 4), "Garten- und Landschaftsbau Grünwerk", "Rechnung 2025-118 Heckenschnitt Rasenpflege", -340.00,
          GARDEN, "garden care")
    a.add(d(18, 9), "Garten- und Landschaftsbau Grünwerk", "Rechnung 2025-402 Baumschnitt", -280.00, GARDEN,
          "garden care")
    a.add(d(22, 3), "Glasklar Fensterreinigung", "Fensterreinigung Fruehjahr", -120.00, CLEANING, "window cleaning")
    a.add(d(20, 10), "Glasklar Fensterreinigung", "Fensterreinigung Herbst", -120.00, CLEANING, "window cleaning")
    a.add(d(9, 10), "Bezirksschornsteinfegermeister Kuhn", "Kehrung und Messung 2025", -78.50, CHIMNEY,
          "chimney sweep")
    a.add(d(28, 10), "Heizung Schmitt GmbH", "Wartung Gastherme RE 25-771 Arbeitslohn 95,00 Material 38,00", -133.00,
          CRAFT, "boiler maintenance with its labour")
    a.add(d(5, 6), "Hörakustik Meister", "Rechnung Hörgeräteversorgung Eigenanteil", -1200.00, GLASSES,
          "hearing aid's own share")
    for day, month in [(14, 1), (10, 4), (2, 9)]:
        a.add(d(day, month), "Rathaus-Apotheke", "Zuzahlung Rezept", -10.00, PHARMACY, "prescription co-payment")
    a.add(d(11, 6), "Rathaus-Apotheke", "Kartenzahlung", -31.20, OPEN, "pharmacy card payment: open")
    a.add(d(1, 7), "Rathaus-Apotheke", "Sonnenschutz LSF 30 Kartenzahlung", -12.50, EVERYDAY,
          "sun protection without prescription")
    a.add(d(8, 5), "Gemeinschaftspraxis Dr. Weber & Dr. Lutz", "Rechnung IGeL Leistung", -45.00, DOCTOR,
          "doctor's bill")
    a.add(d(3, 3), "Klinikum Musterstadt", "Zuzahlung stationaerer Aufenthalt 10 Tage", -100.00, CLINIC,
          "hospital co-payment")
    a.add(d(13, 8), "Dr. med. vet. Ludwig Tierarztpraxis", "Impfung Dackel Waldi", -72.00, EVERYDAY,
          "the dog's vaccination")
    a.add(d(25, 2), "TV Musterstadt 1860 e.V.", "Beitrag Seniorensport 2025", -60.00, EVERYDAY,
          "sports club's fee")
    a.add(d(20, 1), "ADAC e.V.", "Mitgliedsbeitrag Plus 2025", -139.00, EVERYDAY, "automobile club's fee")
    a.add(d(7, 12), "Hospiz Musterstadt e.V.", "Spende", -200.00, DONATION, "donation")
    a.add(d(20, 12), "Caritas Musterstadt", "Spende Weihnachtsaktion", -100.00, DONATION, "donation")
    a.add(d(5, 1), "Provinzial Versicherung AG", "Wohngebäudeversicherung 2025", -410.00, INSURANCE + "|" + OPEN,
          "building insurance: no line")
    a.add(d(5, 1), "Provinzial Versicherung AG", "Haftpflichtversicherung 2025 Vers.Nr. 998877", -81.00, LIABILITY,
          "liability insurance")
    for month in (1, 4, 7, 10):
        a.add(d(15, month), "Rundfunk ARD ZDF DRadio", "Rundfunkbeitrag Quartal", -55.08, BROADCAST,
              "broadcasting fee")
    for month in (2, 4, 6, 8, 10, 12):
        a.add(d(3, month), "Westdeutsche Zeitung Verlag", "Abo Tageszeitung 2 Monate", -79.80, EVERYDAY, "newspaper")
    for day, month, amount in [(4, 1, -66.10), (7, 3, -71.40), (6, 5, -58.30), (4, 7, -63.80), (5, 9, -77.70),
                               (3, 11, -69.20)]:
        a.add(d(day, month), "EDEKA Hoffmann", "Kartenzahlung", amount, EVERYDAY, "groceries",
              kind="KARTENZAHLUNG")
    for day, month, amount in [(10, 2, -4.60), (12, 5, -3.20), (14, 8, -5.80), (16, 11, -4.40)]:
        a.add(d(day, month), "Landbäckerei Sauer", "Kartenzahlung", amount, EVERYDAY, "bakery", kind="KARTENZAHLUNG")
    for day, month in [(6, 2), (4, 6), (3, 10)]:
        a.add(d(day, month), "", "Auszahlung Geldautomat Filiale Musterstadt", -300.00, CASH, "cash", kind="BARGELD")
    a.add(d(31, 12), "Grossbank AG", "Abschluss Zinsen 2025", 18.40, INTEREST, "interest", kind="ABSCHLUSS")
    a.add(d(30, 6), "Grossbank AG", "Depotpreis 1. Halbjahr 2025", -22.50, CUSTODY, "custody fee", kind="ENTGELT")
    a.add(d(14, 5), "Grossbank AG", "Ertragsausschuettung iShares Core MSCI World", 84.20, DIVIDEND,
          "fund distribution")

    # ---- business 1: a painter's shop, cooperative bank's MT940 ----
    a = Account("krause", "DE40760695590004711800", "Malerbetrieb Krause")
    acc["krause"] = a
    for i, (day, month, who, amount) in enumerate([
            (14, 1, "Wohnbau Nord GmbH", 2380.00), (3, 2, "Meier, Klaus", 1190.00), (27, 2, "Schulte, Anna", 845.50),
            (18, 3, "WEG Ahornweg 7", 4165.00), (9, 4, "Becker, Jan", 1547.00), (30, 4, "Stadt Musterstadt", 6545.00),
            (22, 5, "Hausverwaltung Lindner", 2975.00), (16, 6, "Kaya, Emre", 714.00), (8, 7, "Wohnbau Nord GmbH", 3570.00),
            (29, 7, "Neumann, Lisa", 952.00), (19, 8, "Evangelische Kirchengemeinde", 2142.00),
            (11, 9, "Schmitz, Peter", 1309.00), (2, 10, "Wohnbau Nord GmbH", 4760.00), (23, 10, "Vogel, Maria", 630.00),
            (13, 11, "Hausverwaltung Lindner", 1785.00), (9, 12, "Kraft, Udo", 1071.00)]):
        a.add(d(day, month), who, "RE 2025-%03d Malerarbeiten" % (31 + i), amount, OPEN,
              "a customer's payment: business income for the cash book, no household category")
    for day, month, amount in [(9, 1, -612.40), (20, 2, -1130.10), (12, 4, -845.00), (3, 6, -1420.75),
                               (15, 7, -389.90), (26, 8, -966.30), (14, 10, -1210.00), (20, 11, -534.60)]:
        a.add(d(day, month), "Farbenhaus Mueller GmbH", "Rechnung %d Kd-Nr 44012" % (88000 + day * 31 + month),
              amount, OPEN, "paint bought for the business")
    a.add(d(24, 3), "Elektro Maier GmbH", "RE-NR 2025-114 BV Schillerstr 4 Arbeitslohn 420,00", -980.00, OPEN,
          "a subcontractor's invoice for a customer's site: business cost, never the owner's craftsmen's labour")
    a.add(d(17, 9), "Elektro Maier GmbH", "RE-NR 2025-388 Bauvorhaben Kirchplatz 2 Montagekosten 260,00", -610.00, OPEN,
          "subcontractor for a customer's site")
    a.monthly(2, "Mercedes-Benz Leasing GmbH", "Leasingrate {m}/2025 Vertrag 55-123 Transporter", -389.00, OPEN,
              "the van's leasing: business")
    a.monthly(1, "Gewerbehof Sued GmbH", "Miete Werkstatt {m}/2025 Halle 3", -850.00, OPEN + "|" + RENT,
              "the workshop's rent: business (Miete has no line)")
    a.monthly(28, "Kowalczyk, Piotr", "Lohn {m}/2025 Geselle", -2180.00, OPEN, "the journeyman's wage: business",
              kind="UEBERWEISUNG")
    a.monthly(15, "AOK Nordwest", "BEITRAGSNACHWEIS {m}/2025 BETRIEBSNR 12345678", -1210.00, OPEN,
              "social security of the employee: the employer's cost, not the owner's insurance")
    a.monthly(1, "Signal Iduna Krankenversicherung a.G.", "KRANKENVERSICHERUNG {m}/2025 VERS.NR 4455667", -512.30,
              "2020272", "the owner's private health insurance")
    a.add(d(15, 3), "Knappschaft-Bahn-See Minijob-Zentrale", "Beitragsnachweis 02/2025 BNR 87654321", -178.40, OPEN,
          "the shop's mini-jobber (no household cheque): business")
    a.add(d(20, 1), "Handwerkskammer Muenster", "Beitrag 2025 Betriebs-Nr 4455", -310.00, OPEN,
          "the chamber's fee of the business: business cost, not an employee's association")
    a.add(d(5, 1), "Gothaer Allgemeine Versicherung AG", "Betriebshaftpflichtversicherung 2025 Vers.-Nr. 33221",
          -640.00, OPEN, "business liability insurance: business cost, not the family's liability cover")
    for month in (2, 5, 8, 11):
        a.add(d(10, month), "Finanzamt Musterstadt", "UST-VA %02d/2025 STNR 12/345/09876" % (month - 1), -1240.00,
              TAXES + "|" + OPEN, "VAT advance payment")
        a.add(d(10, month), "Finanzamt Musterstadt", "EST-VORAUSZAHLUNG %d/2025 STNR 12/345/09876" % ((month + 1) // 3),
              -980.00, INCOME_TAX, "the owner's income tax prepayment")
    a.add(d(15, 8), "Stadt Musterstadt", "GEWERBESTEUER VORAUSZAHLUNG 2025", -720.00, TAXES, "trade tax")
    for month in (3, 6, 9, 12):
        a.add(d(20, month), "Steuerkanzlei Roth & Partner", "Honorar Finanzbuchhaltung Quartal %d/2025" % (month // 3),
              -428.40, OPEN, "the tax adviser's bookkeeping fee: business cost")
        a.add(d(30, month), "Volksbank Musterland eG", "Abschluss Geschaeftskonto Kontofuehrung", -24.50, OPEN,
              "the business account's fee: business cost, not the employee's account fee", kind="ENTGELT")
    for day, month, amount in [(8, 1, -89.30), (14, 3, -96.10), (2, 5, -91.70), (19, 6, -102.40), (6, 8, -88.90),
                               (25, 9, -97.60), (12, 11, -94.10)]:
        a.add(d(day, month), "Shell Station 4471", "Kartenzahlung Diesel", amount, EVERYDAY, "fuel",
              kind="KARTENZAHLUNG")
    for day, month, amount in [(11, 2, -134.80), (21, 5, -57.30), (30, 9, -212.45)]:
        a.add(d(day, month), "Bauhaus GmbH & Co. KG", "Kartenzahlung", amount, OPEN, "DIY store: open",
              kind="KARTENZAHLUNG")
    a.add(d(8, 4), "Adolf Würth GmbH & Co. KG", "Rechnung 4400123 Kd-Nr 55012", -318.20, OPEN,
          "a trade supplier's invoice")
    a.monthly(25, "Krause, Dirk", "Privatentnahme {m}/2025 Umbuchung", -2500.00, EVERYDAY,
              "the owner's withdrawal to his own account", kind="UEBERWEISUNG", months=range(1, 13, 2))
    a.monthly(1, "Alte Leipziger Lebensversicherung", "BASISRENTE VERTRAG 778899 {m}/2025", -200.00, PROVISION,
              "the owner's basic pension contract", months=(1, 4, 7, 10))
    a.add(d(21, 12), "Aktion Deutschland Hilft e.V.", "Spende Fluthilfe", -250.00, DONATION, "donation")
    for month in (3, 6, 9, 12):
        a.add(d(18, month), "Telekom Deutschland GmbH", "Rechnung Festnetz Mobil Quartal", -121.80,
              PHONE + "|" + OPEN, "telephone")

    # ---- business 2: a graphic designer, savings bank's camt.053 ----
    a = Account("lang", "DE26300500000987654321", "Lena Lang Grafikdesign")
    acc["lang"] = a
    for i, (day, month, who, amount) in enumerate([
            (10, 1, "Agentur Blau GmbH", 1785.00), (4, 2, "Verlag Sonnenweg", 952.00), (3, 3, "Agentur Blau GmbH", 2380.00),
            (15, 4, "Cafe Rösterei Kern", 476.00), (6, 5, "Stadtmarketing Musterstadt", 3213.00),
            (2, 6, "Agentur Blau GmbH", 1190.00), (17, 7, "Verlag Sonnenweg", 1428.00), (5, 8, "Weingut Brenner", 833.00),
            (8, 9, "Agentur Blau GmbH", 2142.00), (13, 10, "Kulturverein Alte Muehle e.V.", 595.00),
            (7, 11, "Stadtmarketing Musterstadt", 2618.00), (4, 12, "Agentur Blau GmbH", 1666.00)]):
        a.add(d(day, month), who, "Rechnung R-2025-%04d Gestaltung" % (12 + i), amount, OPEN,
              "a client's payment: business income")
    a.monthly(3, "Adobe Systems Software Ireland Ltd", "Creative Cloud Abo {m}/2025", -71.39, OPEN,
              "software subscription of the business")
    a.monthly(1, "Coworking Hafen GmbH", "Miete Arbeitsplatz {m}/2025", -240.00, OPEN + "|" + RENT,
              "the desk at a coworking space: business")
    a.monthly(15, "Kuenstlersozialkasse", "Beitrag {m}/2025 KSK-Nr 12345", -365.40, OPEN + "|" + GKV,
              "the artists' social fund: health, care and pension together, to be split by the user")
    a.add(d(22, 2), "Apple Distribution International", "Rechnung R-2025-0012 MacBook Air", -1399.00, OPEN,
          "a computer bought by the business: open")
    a.add(d(10, 6), "Hiscox SA", "Vermoegensschadenhaftpflicht 2025", -290.00, OPEN,
          "professional indemnity insurance of the business, not a private liability")
    for month in (2, 5, 8, 11):
        a.add(d(10, month), "Finanzamt Hamburg-Altona", "Umsatzsteuer-Vorauszahlung %02d/2025" % (month - 1), -620.00,
              TAXES + "|" + OPEN, "VAT advance payment")
    a.add(d(20, 4), "Steuerberatung Fuchs", "Honorar Einnahmen-Ueberschuss-Rechnung 2024", -690.00, OPEN,
          "the tax adviser's fee for the business's accounts")
    a.add(d(12, 9), "DB Fernverkehr AG", "Fahrkarte Hamburg-Muenchen Kundentermin", -139.90, RAIL, "train ticket")
    a.add(d(12, 9), "Motel One Muenchen", "Uebernachtung 12.09.", -119.00, HOTEL, "hotel")
    a.add(d(20, 3), "Typo Akademie", "Teilnahmegebuehr Workshop Variable Fonts", -350.00, OPEN,
          "a workshop for the business: open")
    for month in (3, 6, 9, 12):
        a.add(d(30, month), "Hamburger Sparkasse", "Abschluss Geschaeftskonto Quartal", -15.00, OPEN,
              "the business account's fee", kind="ENTGELT")
    a.monthly(28, "Lang, Lena", "Umbuchung auf eigenes Konto", -1800.00, EVERYDAY, "to the own private account",
              kind="UEBERWEISUNG", months=range(2, 13, 2))
    a.add(d(15, 12), "Aerzte ohne Grenzen e.V.", "Spende", -150.00, DONATION, "donation")
    a.add(d(9, 1), "Mitteldeutscher Rundfunk Beitragsservice", "Rundfunkbeitrag Betriebsstaette 2025", -220.32,
          BROADCAST + "|" + OPEN, "broadcasting fee of the business's premises")
    for day, month, amount in [(5, 2, -8.40), (19, 5, -12.70), (27, 8, -9.90)]:
        a.add(d(day, month), "Café Bäckerei Stadtbrot", "Kartenzahlung", amount, EVERYDAY, "bakery")
    a.add(d(11, 11), "Staples Deutschland", "Druckerpatronen Büro", -64.90, OPEN,
          "office supplies of the business: the owner's work equipment line is an employee's")
    return acc
