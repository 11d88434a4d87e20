-- The chart of accounts of income-surplus accounting (Anlage EÜR), built into
-- "kontenplan.sqlite" at build time (platform/resources/CMakeLists.txt).
--
-- eurKontenklassen: the account classes, one per line topic of the form
--   Anlage EÜR; an account belongs to the class whose range holds its number.
-- eurKontenplan: the accounts. Kategorie: the category of eurKategorien the
--   account is summed under (0 none). Aktiv: 0 hides the account.
--   Miravel: how the tax key is used, 0 none, 1 fixed key (a key of 0 means
--   "no tax key"), 2 the key is only proposed. Steuerschluessel: a key of
--   eurSteuerschluessel, 0 none.
-- eurKategorien: the categories; the thousands (4000 income, 5000 expenses)
--   are the two sides of the form and carry no accounts.
-- eurSteuerschluessel: the VAT keys with their rate in per cent; key 0 stands
--   for "no tax key" (journal lines of accounts without one).
PRAGMA user_version = 1;
BEGIN;

CREATE TABLE eurKontenklassen (
  vonKonto INTEGER NOT NULL PRIMARY KEY,
  bisKonto INTEGER NOT NULL,
  Bezeichnung TEXT NOT NULL
);

CREATE TABLE eurKontenplan (
  Nummer INTEGER NOT NULL PRIMARY KEY,
  Kurzbezeichnung TEXT NOT NULL,
  Bezeichnung TEXT NOT NULL,
  Kategorie INTEGER NOT NULL DEFAULT 0,
  Aktiv INTEGER NOT NULL DEFAULT 1,
  Miravel INTEGER NOT NULL DEFAULT 0,
  Steuerschluessel INTEGER NOT NULL DEFAULT 0
);

CREATE TABLE eurKategorien (
  Kategorie INTEGER NOT NULL PRIMARY KEY,
  Bezeichnung TEXT NOT NULL
);

CREATE TABLE eurSteuerschluessel (
  Steuerschluessel INTEGER NOT NULL PRIMARY KEY,
  Bezeichnung TEXT NOT NULL,
  Kurzbezeichnung TEXT NOT NULL,
  Satz REAL NOT NULL DEFAULT 0
);

INSERT INTO eurSteuerschluessel VALUES
  (0, 'Ohne Steuerschlüssel', 'ohne', 0),
  (1, 'Umsatzsteuer 19 %', 'USt 19 %', 19),
  (2, 'Umsatzsteuer 7 %', 'USt 7 %', 7),
  (3, 'Vorsteuer 19 %', 'VSt 19 %', 19),
  (4, 'Vorsteuer 7 %', 'VSt 7 %', 7),
  (5, 'Steuerfrei', 'steuerfrei', 0),
  (6, 'Innergemeinschaftlicher Erwerb 19 %', 'igE 19 %', 19);

INSERT INTO eurKategorien VALUES
  (4000, 'Betriebseinnahmen'),
  (4100, 'Betriebseinnahmen als umsatzsteuerlicher Kleinunternehmer'),
  (4200, 'Umsatzsteuerfreie und nicht umsatzsteuerbare Betriebseinnahmen'),
  (4400, 'Umsatzsteuerpflichtige Betriebseinnahmen'),
  (4500, 'Vereinnahmte Umsatzsteuer'),
  (4600, 'Vom Finanzamt erstattete Umsatzsteuer'),
  (4700, 'Veräußerung oder Entnahme von Anlagevermögen'),
  (4800, 'Private Kfz-Nutzung'),
  (4900, 'Sonstige Sach-, Nutzungs- und Leistungsentnahmen'),
  (5000, 'Betriebsausgaben'),
  (5100, 'Waren, Rohstoffe und Hilfsstoffe'),
  (5200, 'Bezogene Fremdleistungen'),
  (5300, 'Ausgaben für eigenes Personal'),
  (5400, 'Absetzung für Abnutzung'),
  (5500, 'Raumkosten'),
  (5600, 'Aufwendungen für Telekommunikation'),
  (5700, 'Übernachtungs- und Reisenebenkosten'),
  (5710, 'Verpflegungsmehraufwendungen'),
  (5800, 'Fortbildungskosten'),
  (5810, 'Rechts- und Steuerberatung, Buchführung'),
  (5820, 'Beiträge, Gebühren, Abgaben und Versicherungen'),
  (5830, 'Laufende EDV-Kosten'),
  (5840, 'Arbeitsmittel'),
  (5850, 'Kraftfahrzeugkosten'),
  (5860, 'Geschenke'),
  (5870, 'Bewirtungsaufwendungen'),
  (5880, 'Übrige unbeschränkt abziehbare Betriebsausgaben'),
  (5890, 'Gezahlte Vorsteuerbeträge'),
  (5895, 'An das Finanzamt gezahlte Umsatzsteuer'),
  (5900, 'Schuldzinsen');

INSERT INTO eurKontenklassen VALUES
  (100, 199, 'Betriebseinnahmen als Kleinunternehmer'),
  (200, 299, 'Umsatzsteuerfreie Betriebseinnahmen'),
  (400, 499, 'Umsatzsteuerpflichtige Betriebseinnahmen'),
  (500, 599, 'Vereinnahmte Umsatzsteuer'),
  (600, 699, 'Erstattete Umsatzsteuer'),
  (700, 799, 'Veräußerung von Anlagevermögen'),
  (800, 899, 'Private Kfz-Nutzung'),
  (900, 999, 'Entnahmen'),
  (1000, 1099, 'Waren, Roh- und Hilfsstoffe'),
  (1100, 1199, 'Fremdleistungen'),
  (1200, 1299, 'Personal'),
  (1300, 1399, 'Abschreibungen'),
  (1400, 1499, 'Raumkosten'),
  (1500, 1599, 'Telekommunikation'),
  (1600, 1699, 'Reisekosten'),
  (1700, 1799, 'Fortbildung und Beratung'),
  (1900, 1999, 'Beiträge, Gebühren und Versicherungen'),
  (2000, 2099, 'EDV und Arbeitsmittel'),
  (2100, 2199, 'Kraftfahrzeug'),
  (2200, 2299, 'Geschenke und Bewirtung'),
  (2300, 2399, 'Übrige Betriebsausgaben'),
  (2400, 2499, 'Vorsteuer'),
  (2500, 2599, 'Umsatzsteuerzahlungen'),
  (2900, 2999, 'Schuldzinsen');

INSERT INTO eurKontenplan (Nummer, Kurzbezeichnung, Bezeichnung, Kategorie, Aktiv, Miravel, Steuerschluessel) VALUES
  (100, 'Erlöse Kleinunternehmer', 'Erlöse als Kleinunternehmer nach § 19 UStG', 4100, 1, 1, 0),
  (200, 'Steuerfreie Erlöse', 'Umsatzsteuerfreie Erlöse', 4200, 1, 1, 5),
  (210, 'Nicht steuerbare Erlöse', 'Nicht umsatzsteuerbare Erlöse', 4200, 1, 1, 0),
  (400, 'Erlöse', 'Erlöse 19 % Umsatzsteuer', 4400, 1, 2, 1),
  (410, 'Erlöse 7 %', 'Erlöse 7 % Umsatzsteuer', 4400, 1, 2, 2),
  (420, 'Provisionserlöse', 'Provisionserlöse 19 % Umsatzsteuer', 4400, 1, 2, 1),
  (500, 'Umsatzsteuer 19 %', 'Vereinnahmte Umsatzsteuer 19 %', 4500, 1, 0, 0),
  (510, 'Umsatzsteuer 7 %', 'Vereinnahmte Umsatzsteuer 7 %', 4500, 1, 0, 0),
  (520, 'USt Wertabgaben', 'Umsatzsteuer auf unentgeltliche Wertabgaben', 4500, 1, 0, 0),
  (600, 'USt-Erstattung', 'Vom Finanzamt erstattete Umsatzsteuer', 4600, 1, 0, 0),
  (700, 'Anlagenverkäufe', 'Erlöse aus der Veräußerung von Anlagevermögen', 4700, 1, 2, 1),
  (710, 'Anlagenentnahmen', 'Entnahme von Anlagevermögen', 4700, 1, 2, 1),
  (800, 'Private Kfz-Nutzung', 'Private Kfz-Nutzung (1-%-Regelung oder Fahrtenbuch)', 4800, 1, 2, 1),
  (900, 'Sachentnahmen', 'Entnahme von Waren und Sachen', 4900, 1, 2, 1),
  (910, 'Nutzungsentnahmen', 'Private Nutzung betrieblicher Gegenstände', 4900, 1, 2, 1),
  (1000, 'Wareneingang', 'Wareneingang 19 % Vorsteuer', 5100, 1, 2, 3),
  (1010, 'Wareneingang 7 %', 'Wareneingang 7 % Vorsteuer', 5100, 1, 2, 4),
  (1020, 'Roh- und Hilfsstoffe', 'Rohstoffe und Hilfsstoffe', 5100, 1, 2, 3),
  (1100, 'Fremdleistungen', 'Bezogene Fremdleistungen', 5200, 1, 2, 3),
  (1200, 'Löhne und Gehälter', 'Löhne und Gehälter', 5300, 1, 1, 0),
  (1210, 'Sozialversicherung', 'Gesetzliche soziale Aufwendungen', 5300, 1, 1, 0),
  (1220, 'Aushilfslöhne', 'Löhne für Minijobs und Aushilfen', 5300, 1, 1, 0),
  (1300, 'AfA beweglich', 'Absetzung für Abnutzung auf bewegliche Wirtschaftsgüter', 5400, 1, 0, 0),
  (1310, 'AfA unbeweglich', 'Absetzung für Abnutzung auf unbewegliche Wirtschaftsgüter', 5400, 1, 0, 0),
  (1320, 'Geringwertige Wirtschaftsgüter', 'Sofortabschreibung geringwertiger Wirtschaftsgüter', 5400, 1, 0, 0),
  (1400, 'Miete', 'Miete und Pacht für Geschäftsräume', 5500, 1, 2, 5),
  (1410, 'Nebenkosten', 'Nebenkosten der Geschäftsräume', 5500, 1, 2, 3),
  (1420, 'Arbeitszimmer', 'Aufwendungen für ein häusliches Arbeitszimmer', 5500, 0, 0, 0),
  (1500, 'Telefon', 'Telefon und Mobilfunk', 5600, 1, 2, 3),
  (1510, 'Internet', 'Internet und Hosting', 5600, 1, 2, 3),
  (1600, 'Übernachtung', 'Übernachtungskosten auf Geschäftsreisen', 5700, 1, 2, 4),
  (1610, 'Reisenebenkosten', 'Reisenebenkosten', 5700, 1, 2, 3),
  (1620, 'Verpflegung', 'Verpflegungsmehraufwendungen', 5710, 1, 1, 0),
  (1700, 'Fortbildung', 'Fortbildungskosten', 5800, 1, 2, 3),
  (1710, 'Steuerberatung', 'Rechts- und Steuerberatung, Buchführung', 5810, 1, 2, 3),
  (1900, 'Versicherungen', 'Betriebliche Versicherungen', 5820, 1, 1, 0),
  (1910, 'Beiträge', 'Beiträge zu Berufsverbänden und Kammern', 5820, 1, 1, 0),
  (1920, 'Gebühren', 'Gebühren und Abgaben', 5820, 1, 1, 0),
  (2000, 'EDV-Kosten', 'Laufende EDV-Kosten', 5830, 1, 2, 3),
  (2010, 'Bürobedarf', 'Büromaterial und Bürobedarf', 5840, 1, 2, 3),
  (2020, 'Fachliteratur', 'Fachbücher und Zeitschriften', 5840, 1, 2, 4),
  (2100, 'Kraftstoff', 'Kraftstoff für betriebliche Fahrzeuge', 5850, 1, 2, 3),
  (2110, 'Kfz-Versicherung', 'Kfz-Versicherung und Kfz-Steuer', 5850, 1, 1, 0),
  (2120, 'Kfz-Reparaturen', 'Reparaturen und Wartung betrieblicher Fahrzeuge', 5850, 1, 2, 3),
  (2200, 'Geschenke', 'Geschenke an Geschäftsfreunde', 5860, 1, 2, 3),
  (2210, 'Bewirtung', 'Bewirtungsaufwendungen', 5870, 1, 2, 3),
  (2300, 'Werbekosten', 'Werbekosten', 5880, 1, 2, 3),
  (2310, 'Porto', 'Porto und Versandkosten', 5880, 1, 2, 5),
  (2320, 'Kontoführung', 'Nebenkosten des Geldverkehrs', 5880, 1, 2, 5),
  (2400, 'Vorsteuer 19 %', 'Gezahlte Vorsteuer 19 %', 5890, 1, 0, 0),
  (2410, 'Vorsteuer 7 %', 'Gezahlte Vorsteuer 7 %', 5890, 1, 0, 0),
  (2500, 'USt-Zahlungen', 'An das Finanzamt gezahlte Umsatzsteuer', 5895, 1, 0, 0),
  (2900, 'Schuldzinsen', 'Schuldzinsen für betriebliche Darlehen', 5900, 0, 0, 0);

COMMIT;
