-- Sample letters and videos of quon. The program builds its SQLite database
-- from this file on first use (and again whenever the file changes).
-- Letter rows ("Brief") are RTF fragments; "$INCLUDE(n)" includes letter n
-- or one of the built-in blocks 80, 100, 105, 110, 140, 160.
-- A "Condition" starting with "#" is a note and never taken; any other
-- non-empty condition is taken only when it names abgabeMann.

CREATE TABLE Musterbriefe (ID INTEGER NOT NULL, Nr INTEGER NOT NULL, Condition TEXT, Brief TEXT);
CREATE TABLE MBriefe (Id INTEGER PRIMARY KEY, Lebenssachverhalt INTEGER, Art INTEGER, RangLebenssachverhalt INTEGER, Beschreibung TEXT);
CREATE TABLE MBDokumente (Dateiname TEXT, Lebenssachverhalt INTEGER, Art INTEGER, RangLebenssachverhalt INTEGER, Titel TEXT);
CREATE TABLE MBArt (ID INTEGER PRIMARY KEY, Art TEXT);
CREATE TABLE MBLebenssachverhalt (ID INTEGER PRIMARY KEY, Thema TEXT);
CREATE TABLE VDLebenssachverhalt (ID INTEGER PRIMARY KEY, Thema TEXT);
CREATE TABLE Videos (Lebenssachverhalt INTEGER, Art INTEGER, RangLebenssachverhalt INTEGER, Titel TEXT, VideoID TEXT, Beschreibung TEXT, Dateiname TEXT, ytID TEXT, Volltext TEXT, VK_STD INTEGER);

-- Letter 81: sender and tax office.
INSERT INTO Musterbriefe VALUES (81, 1, '', '[Vorname Name]\par [Straße Hausnummer]\par [Postleitzahl Ort]\par');
INSERT INTO Musterbriefe VALUES (81, 2, '', '\par An das Finanzamt [Finanzamt]\par [Anschrift des Finanzamts]\par');
INSERT INTO Musterbriefe VALUES (81, 3, '', '\par\pard\qr [Ort], den [Datum]\par\pard');

-- Letter 200: objection against the income-tax assessment.
INSERT INTO Musterbriefe VALUES (200, 1, '', '$INCLUDE(81)');
INSERT INTO Musterbriefe VALUES (200, 2, '', '$INCLUDE(80)');
INSERT INTO Musterbriefe VALUES (200, 3, '', '\par\b Einspruch gegen den Einkommensteuerbescheid\b0\par');
INSERT INTO Musterbriefe VALUES (200, 4, '', '$INCLUDE(100)');
INSERT INTO Musterbriefe VALUES (200, 5, '', '$INCLUDE( 105 )');
INSERT INTO Musterbriefe VALUES (200, 6, '', '\b Begründung:\b0\par [Beschreiben Sie hier, welche Angaben das Finanzamt abweichend von Ihrer Erklärung angesetzt hat und warum Sie das für unzutreffend halten.]\par');
INSERT INTO Musterbriefe VALUES (200, 7, 'abgabeMann', '\par Der Einspruch wird auch im Namen meiner Ehefrau eingelegt, mit der ich zusammen veranlagt werde.\par');
INSERT INTO Musterbriefe VALUES (200, 8, '#Hinweis für die Redaktion: Belege nennen', '\par [Belege]\par');
INSERT INTO Musterbriefe VALUES (200, 9, '', '\par Belege zur Begründung füge ich bei.\par');
INSERT INTO Musterbriefe VALUES (200, 10, '', '$INCLUDE(140)');
INSERT INTO Musterbriefe VALUES (200, 11, '', '$INCLUDE(110)');

-- Letter 210: request to extend the filing deadline.
INSERT INTO Musterbriefe VALUES (210, 1, '', '$INCLUDE(81)');
INSERT INTO Musterbriefe VALUES (210, 2, '', '$INCLUDE(80)');
INSERT INTO Musterbriefe VALUES (210, 3, '', '\par\b Antrag auf Verlängerung der Frist zur Abgabe der Steuererklärung für [Jahr]\b0\par');
INSERT INTO Musterbriefe VALUES (210, 4, '', '$INCLUDE(100)');
INSERT INTO Musterbriefe VALUES (210, 5, '', '\par hiermit beantrage ich, die Frist zur Abgabe meiner Einkommensteuererklärung für [Jahr] bis zum [neues Datum] zu verlängern.\par');
INSERT INTO Musterbriefe VALUES (210, 6, '', '\par\b Begründung:\b0\par [Nennen Sie den Grund, etwa fehlende Bescheinigungen Dritter, Krankheit oder eine längere berufliche Abwesenheit.]\par');
INSERT INTO Musterbriefe VALUES (210, 7, 'abgabeMann', '\par Der Antrag wird auch im Namen meiner Ehefrau gestellt, mit der ich zusammen veranlagt werde.\par');
INSERT INTO Musterbriefe VALUES (210, 8, '', '$INCLUDE(110)');

-- Letter 220: request to amend an assessment that is not yet final.
INSERT INTO Musterbriefe VALUES (220, 1, '', '$INCLUDE(81)');
INSERT INTO Musterbriefe VALUES (220, 2, '', '$INCLUDE(80)');
INSERT INTO Musterbriefe VALUES (220, 3, '', '\par\b Antrag auf Änderung des Einkommensteuerbescheides für [Jahr] vom [Datum des Bescheides]\b0\par');
INSERT INTO Musterbriefe VALUES (220, 4, '', '$INCLUDE(100)');
INSERT INTO Musterbriefe VALUES (220, 5, '', '\par ich beantrage, den oben genannten Bescheid zu ändern und dabei die folgenden Angaben zu berücksichtigen:\par [Angaben, die im Bescheid fehlen oder abweichend anzusetzen sind]\par');
INSERT INTO Musterbriefe VALUES (220, 6, '', '\par Der Antrag wird innerhalb der Einspruchsfrist gestellt.\par');
INSERT INTO Musterbriefe VALUES (220, 7, 'abgabeMann', '\par Der Antrag wird auch im Namen meiner Ehefrau gestellt, mit der ich zusammen veranlagt werde.\par');
INSERT INTO Musterbriefe VALUES (220, 8, '', '$INCLUDE(110)');

-- Letter 230: late objection with reinstatement.
INSERT INTO Musterbriefe VALUES (230, 1, '', '$INCLUDE(81)');
INSERT INTO Musterbriefe VALUES (230, 2, '', '$INCLUDE(80)');
INSERT INTO Musterbriefe VALUES (230, 3, '', '\par\b Einspruch und Antrag auf Wiedereinsetzung in den vorigen Stand\b0\par');
INSERT INTO Musterbriefe VALUES (230, 4, '', '$INCLUDE(100)');
INSERT INTO Musterbriefe VALUES (230, 5, '', '$INCLUDE(105)');
INSERT INTO Musterbriefe VALUES (230, 6, 'abgabeMann', '\par Der Einspruch wird auch im Namen meiner Ehefrau eingelegt, mit der ich zusammen veranlagt werde.\par');
INSERT INTO Musterbriefe VALUES (230, 7, '', '$INCLUDE(160)');
INSERT INTO Musterbriefe VALUES (230, 8, '', '$INCLUDE(110)');

-- Letter 20001: objection without reasons, lodged to keep the deadline (the
-- assessment check links it as "mbrbrowser:///20001").
INSERT INTO Musterbriefe VALUES (20001, 1, '', '$INCLUDE(81)');
INSERT INTO Musterbriefe VALUES (20001, 2, '', '$INCLUDE(80)');
INSERT INTO Musterbriefe VALUES (20001, 3, '', '\par\b Einspruch gegen den Einkommensteuerbescheid für [Jahr] vom [Datum des Bescheides]\b0\par');
INSERT INTO Musterbriefe VALUES (20001, 4, '', '$INCLUDE(100)');
INSERT INTO Musterbriefe VALUES (20001, 5, '', '\par hiermit lege ich gegen den oben genannten Bescheid Einspruch ein, um die Einspruchsfrist zu wahren. Die Begründung reiche ich nach, sobald mir alle Unterlagen vorliegen.\par');
INSERT INTO Musterbriefe VALUES (20001, 6, 'abgabeMann', '\par Der Einspruch wird auch im Namen meiner Ehefrau eingelegt, mit der ich zusammen veranlagt werde.\par');
INSERT INTO Musterbriefe VALUES (20001, 7, '', '$INCLUDE(110)');

INSERT INTO MBArt VALUES (1, 'Einspruch');
INSERT INTO MBArt VALUES (2, 'Antrag');

INSERT INTO MBLebenssachverhalt VALUES (1, 'Der Steuerbescheid ist falsch');
INSERT INTO MBLebenssachverhalt VALUES (2, 'Fristen');
INSERT INTO MBLebenssachverhalt VALUES (3, 'Nachträgliche Änderungen');

INSERT INTO MBriefe VALUES (200, 1, 1, 1, 'Einspruch gegen den Einkommensteuerbescheid');
INSERT INTO MBriefe VALUES (230, 1, 1, 2, 'Verspäteter Einspruch mit Antrag auf Wiedereinsetzung');
INSERT INTO MBriefe VALUES (210, 2, 2, 1, 'Antrag auf Fristverlängerung');
INSERT INTO MBriefe VALUES (20001, 2, 1, 1, 'Einspruch zur Wahrung der Frist (ohne Begründung)');
INSERT INTO MBriefe VALUES (220, 3, 2, 1, 'Antrag auf Änderung des Bescheides');

INSERT INTO VDLebenssachverhalt VALUES (1, 'Erste Schritte');
INSERT INTO VDLebenssachverhalt VALUES (2, 'Nach dem Bescheid');
INSERT INTO VDLebenssachverhalt VALUES (100, 'Einnahmenüberschussrechnung');

INSERT INTO Videos VALUES (1, 0, 1, 'Das Startcenter', '11', 'Wie Sie einen neuen Fall anlegen oder einen gespeicherten öffnen.', 'startcenter.mp4', '', 'Nach dem Start sehen Sie das Startcenter. Dort legen Sie einen Fall an oder öffnen einen gespeicherten.', 1);
INSERT INTO Videos VALUES (1, 0, 2, 'Die Navigation', '12', 'Wie Sie sich zwischen den Themen und Formularen bewegen.', 'navigation.mp4', '', 'Links sehen Sie die Themen Ihrer Erklärung; ein Klick öffnet den Dialog des Themas.', 1);
INSERT INTO Videos VALUES (2, 0, 1, 'Bescheid prüfen', '21', 'Wie Sie Ihren Steuerbescheid mit der Berechnung vergleichen.', 'bescheid.mp4', '', 'Tragen Sie die Werte des Bescheides ein; das Programm zeigt, wo er von Ihrer Berechnung abweicht.', 1);
INSERT INTO Videos VALUES (2, 0, 2, 'Einspruch einlegen', '22', 'Wie Sie mit einem Musterschreiben Einspruch einlegen.', 'einspruch.mp4', '', 'Wählen Sie unter Musterschreiben den Einspruch, ergänzen Sie die Angaben in eckigen Klammern und senden Sie ihn an Ihr Finanzamt.', 1);
INSERT INTO Videos VALUES (100, 0, 1, 'Einnahmenüberschussrechnung beginnen', '101', 'Wie Sie eine Einnahmenüberschussrechnung anlegen.', 'eur_start.mp4', '', 'Der Assistent fragt nach Ihrem Namen, Ihrem Betrieb, dem Jahr, dem Kontenrahmen und der Umsatzsteuer.', 1);
INSERT INTO Videos VALUES (100, 0, 2, 'Kassenbuch führen', '102', 'Wie Sie Barein- und -ausgaben erfassen.', 'kassenbuch.mp4', '', 'Jede Barzahlung wird mit Datum, Betrag und Konto erfasst.', 1);
INSERT INTO Videos VALUES (100, 0, 3, 'Belege zuordnen', '122', 'Wie Sie Belege den Buchungen zuordnen.', 'belege.mp4', '', 'Ziehen Sie den Beleg auf die Buchung, zu der er gehört.', 1);
-- The videos of the online-account and document-box set-up's login pages.
INSERT INTO Videos VALUES (500, 0, 1, 'Online-Konto einrichten', '502', 'Wie Sie sich mit Ihrem Online-Konto anmelden und Ihre Bankkonten einrichten.', 'onlinekonto.mp4', '', 'Melden Sie sich mit der E-Mail-Adresse und dem Kennwort Ihres Online-Kontos an. Danach wählen Sie Ihre Bank und die Konten, deren Umsätze das Programm abrufen soll.', 1);
INSERT INTO Videos VALUES (500, 0, 2, 'Belegbox einrichten', '504', 'Wie Sie die Belegbox einrichten und Belege hochladen.', 'belegbox.mp4', '', 'Melden Sie sich mit Ihrem Online-Konto an und aktivieren Sie die Belegbox. Belege, die Sie dort ablegen, ordnen Sie später Ihren Buchungen zu.', 1);

-- Text modules of the assessment check's objection letter (Lebenssachverhalt
-- 20000: not listed in the letter browser). Nr 150 is the text of one
-- person, Nr 160 that of a couple assessed jointly. Placeholders in braces
-- are filled by the letter composition; text in square brackets is left
-- for the user.
INSERT INTO MBriefe VALUES (3001, 20000, 0, 1, 'Werbungskosten nicht anerkannt');
INSERT INTO Musterbriefe VALUES (3001, 150, '', 'Das Finanzamt hat die erklärten Werbungskosten nicht in voller Höhe anerkannt. Die Aufwendungen für [Art der Aufwendungen] in Höhe von [Betrag] &euro; sind beruflich veranlasst; die Belege füge ich bei.');
INSERT INTO Musterbriefe VALUES (3001, 160, '', 'Das Finanzamt hat die erklärten Werbungskosten nicht in voller Höhe anerkannt. Die Aufwendungen für [Art der Aufwendungen] in Höhe von [Betrag] &euro; sind beruflich veranlasst; die Belege fügen wir bei.');
INSERT INTO MBriefe VALUES (3002, 20000, 0, 2, 'Handwerkerleistungen und haushaltsnahe Dienstleistungen');
INSERT INTO Musterbriefe VALUES (3002, 150, '', 'Die Steuerermäßigung nach § 35a EStG für [Handwerkerleistungen/haushaltsnahe Dienstleistungen] wurde nicht gewährt. Die Rechnung vom [Datum] habe ich unbar bezahlt; Rechnung und Zahlungsnachweis füge ich bei.');
INSERT INTO Musterbriefe VALUES (3002, 160, '', 'Die Steuerermäßigung nach § 35a EStG für [Handwerkerleistungen/haushaltsnahe Dienstleistungen] wurde nicht gewährt. Die Rechnung vom [Datum] haben wir unbar bezahlt; Rechnung und Zahlungsnachweis fügen wir bei.');
INSERT INTO MBriefe VALUES (3003, 20000, 0, 3, 'Spenden nicht berücksichtigt');
INSERT INTO Musterbriefe VALUES (3003, 150, '', 'Meine Spende an [Empfänger] in Höhe von [Betrag] &euro; wurde nicht als Sonderausgabe berücksichtigt. Die Zuwendungsbestätigung füge ich bei.');
INSERT INTO Musterbriefe VALUES (3003, 160, '', 'Unsere Spende an [Empfänger] in Höhe von [Betrag] &euro; wurde nicht als Sonderausgabe berücksichtigt. Die Zuwendungsbestätigung fügen wir bei.');
INSERT INTO MBriefe VALUES (3004, 20000, 0, 4, 'Kinderbetreuungskosten');
INSERT INTO Musterbriefe VALUES (3004, 150, '', 'Die Kinderbetreuungskosten für [Name des Kindes] in Höhe von [Betrag] &euro; wurden nicht berücksichtigt. Rechnung und Zahlungsnachweis füge ich bei.');
INSERT INTO Musterbriefe VALUES (3004, 160, '', 'Die Kinderbetreuungskosten für [Name des Kindes] in Höhe von [Betrag] &euro; wurden nicht berücksichtigt. Rechnung und Zahlungsnachweis fügen wir bei.');
INSERT INTO MBriefe VALUES (3005, 20000, 0, 5, 'Außergewöhnliche Belastungen');
INSERT INTO Musterbriefe VALUES (3005, 150, '', 'Die Aufwendungen für [Art der Belastung] in Höhe von [Betrag] &euro; sind als außergewöhnliche Belastung abzuziehen. Die Nachweise füge ich bei.');
INSERT INTO Musterbriefe VALUES (3005, 160, '', 'Die Aufwendungen für [Art der Belastung] in Höhe von [Betrag] &euro; sind als außergewöhnliche Belastung abzuziehen. Die Nachweise fügen wir bei.');
INSERT INTO MBriefe VALUES (3006, 20000, 0, 6, 'Allgemeine Begründung');
INSERT INTO Musterbriefe VALUES (3006, 150, '', 'Der Bescheid weicht in diesem Punkt von meiner Erklärung ab, ohne dass die Erläuterungen das begründen. Ich bitte, die erklärten Angaben zu berücksichtigen.');
INSERT INTO Musterbriefe VALUES (3006, 160, '', 'Der Bescheid weicht in diesem Punkt von unserer Erklärung ab, ohne dass die Erläuterungen das begründen. Wir bitten, die erklärten Angaben zu berücksichtigen.');
