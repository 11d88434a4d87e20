-- The tables of the charts of accounts of income-surplus accounting (Anlage
-- EÜR) with the tax keys and the categories (the lines of the form) they share.
-- Each chart file is built at build time from this file followed by the
-- chart's accounts: kontenplan-skr03.sql and kontenplan-skr04.sql make
-- "kontenplan-skr03.sqlite" and "kontenplan-skr04.sqlite"
-- (platform/resources/CMakeLists.txt).
--
-- eurKontenklassen: the account classes, one per line topic of the form
--   Anlage EÜR; an account belongs to the class whose range holds its number.
-- eurKontenplan: the accounts. Kategorie: the category of eurKategorien the
--   account is summed under (0 none). Aktiv: 0 hides the account.
--   Miravel: how the tax key is used, 0 none, 1 fixed key (a key of 0 means
--   "no tax key"), 2 the key is only proposed. Steuerschluessel: a key of
--   eurSteuerschluessel, 0 none. Geldkonto: 1 the cash account, 2 the bank
--   account, 3 another money account (money in transit); 0 for the accounts
--   booked against them.
-- eurKategorien: the categories; the thousands (4000 income, 5000 expenses)
--   are the two sides of the form and carry no accounts.
-- eurSteuerschluessel: the VAT keys with their rate in per cent; key 0 stands
--   for "no tax key" (journal lines of accounts without one). Key 7 marks
--   sales to consumers taxable in another member state (one-stop shop): the
--   booking carries the member state and its rate (eurBuchung EuLand, EuSatz).
PRAGMA user_version = 2;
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
  Steuerschluessel INTEGER NOT NULL DEFAULT 0,
  Geldkonto INTEGER NOT NULL DEFAULT 0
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
  (6, 'Innergemeinschaftlicher Erwerb 19 %', 'igE 19 %', 19),
  (7, 'Im anderen EU-Land steuerpflichtig (One-Stop-Shop)', 'OSS', 0);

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
