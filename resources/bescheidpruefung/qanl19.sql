-- The assessment check's resource file "qanl19.rsc": an SQLite database the
-- build makes from this file (sqlite3), installed beside the program and
-- copied into the user's data folder when the installed one is newer.
-- Our own texts. Format: docs/formats.md, "Assessment-check resource file".
--
-- Bescheidpruefungstexte: the explanation of a checked value.
--   var        the check record's name, or a text group ("Default_...")
--   condition  expression; the row applies only when it is nonzero (empty: always)
--   text       the text (HTML with report macros), or the key of other rows
--   schlagwort keyword of the text
--   mbid       sample-letter ids (table MBriefe of the sample-letter database), comma-separated
CREATE TABLE Bescheidpruefungstexte (var TEXT NOT NULL, condition TEXT, text TEXT, schlagwort TEXT, mbid TEXT);

INSERT INTO Bescheidpruefungstexte VALUES ('Default_ZuGunsten', '', '<p>Das Finanzamt hat zu Ihren Gunsten abweichend von Ihrer Erklärung entschieden. Prüfen Sie, ob Sie die Angaben richtig erklärt haben.</p>', 'Abweichung zu Ihren Gunsten', '');
INSERT INTO Bescheidpruefungstexte VALUES ('Default_ZuUnGunsten', '', '<p>Das Finanzamt ist zu Ihren Ungunsten von Ihrer Erklärung abgewichen. Lesen Sie die Erläuterungen im Bescheid und prüfen Sie, ob ein Einspruch lohnt.</p>', 'Abweichung zu Ihren Ungunsten', '');
INSERT INTO Bescheidpruefungstexte VALUES ('Default_ZuGunstenGering', '', '<p>Die Abweichung zu Ihren Gunsten ist gering.</p>', 'Geringe Abweichung zu Ihren Gunsten', '');
INSERT INTO Bescheidpruefungstexte VALUES ('Default_ZuUnGunstenGering', '', '<p>Die Abweichung zu Ihren Ungunsten ist gering. Oft beruht sie auf Rundungen.</p>', 'Geringe Abweichung zu Ihren Ungunsten', '');
INSERT INTO Bescheidpruefungstexte VALUES ('Default_Musterbriefe', '', '', 'Musterbriefe', '3006');

INSERT INTO Bescheidpruefungstexte VALUES ('SummeDerEinkuenfte', '', '<p>Die Summe der Einkünfte fasst alle Einkunftsarten zusammen. Weicht sie ab, hat das Finanzamt meist Werbungskosten oder Betriebsausgaben nicht anerkannt.</p>', 'Einkünfte', '3001');
INSERT INTO Bescheidpruefungstexte VALUES ('ZuVersteuerndesEinkommen', '', '<p>Das zu versteuernde Einkommen ergibt sich aus den Einkünften nach Abzug der Sonderausgaben und außergewöhnlichen Belastungen.</p>', 'Zu versteuerndes Einkommen', '3003,3004,3005');
INSERT INTO Bescheidpruefungstexte VALUES ('ZuVersteuerndesEinkommen', 'getPN(anzahlKinder) > 0', '<p>Prüfen Sie auch die Kinderbetreuungskosten und die Freibeträge für Ihre Kinder.</p>', 'Zu versteuerndes Einkommen mit Kindern', '3004');
INSERT INTO Bescheidpruefungstexte VALUES ('FestzusetzendeEinkommensteuer', '', '<p>Die festgesetzte Einkommensteuer ist die Steuer auf das zu versteuernde Einkommen, gemindert um Steuerermäßigungen, etwa für Handwerkerleistungen und haushaltsnahe Dienstleistungen.</p>', 'Einkommensteuer', '3002');
INSERT INTO Bescheidpruefungstexte VALUES ('Solidaritaetszuschlag', '', 'Zuschlagsteuern', 'Solidaritätszuschlag', '');
INSERT INTO Bescheidpruefungstexte VALUES ('Kirchensteuer', '', 'Zuschlagsteuern', 'Kirchensteuer', '');
INSERT INTO Bescheidpruefungstexte VALUES ('Zuschlagsteuern', '', '<p>Zuschlagsteuern folgen der Einkommensteuer. Weicht die Einkommensteuer ab, weichen sie in der Regel mit ab.</p>', 'Zuschlagsteuern', '');
INSERT INTO Bescheidpruefungstexte VALUES ('ZahlungErstattungAbschlusszahlung', '', '<p>Erstattung oder Nachzahlung ergeben sich aus der festgesetzten Steuer und den bereits gezahlten Steuerabzügen.</p>', 'Erstattung oder Nachzahlung', '');
INSERT INTO Bescheidpruefungstexte VALUES ('Steuerjahr_INT', '', '<p>Der Bescheid betrifft ein anderes Jahr als diese Steuererklärung.</p>', 'Steuerjahr', '');

-- DialogEinsprung_Steuerbescheid: the input dialogs that belong to a value.
--   condition      expression; the row is taken only when it is nonzero (empty: always)
--   steuervariable the check record's name
--   pfad           navigation path of the dialog ("\$FOCUS" at the end: no field focus)
--   titel          the entry's title (text macros allowed)
CREATE TABLE DialogEinsprung_Steuerbescheid (condition TEXT, steuervariable TEXT NOT NULL, pfad TEXT, titel TEXT);

INSERT INTO DialogEinsprung_Steuerbescheid VALUES ('', 'SummeDerEinkuenfte', 'AN[M]\STS0003', 'Lohnsteuerbescheinigung');
INSERT INTO DialogEinsprung_Steuerbescheid VALUES ('', 'SummeDerEinkuenfte', 'AN[M]\WK0001\$FOCUS', 'Werbungskosten');
INSERT INTO DialogEinsprung_Steuerbescheid VALUES ('', 'SummeDerEinkuenfte', 'KAP[M]\KAP0001', 'Kapitalerträge');
INSERT INTO DialogEinsprung_Steuerbescheid VALUES ('', 'ZuVersteuerndesEinkommen', 'SA[M]\VS0001', 'Vorsorgeaufwand');
INSERT INTO DialogEinsprung_Steuerbescheid VALUES ('', 'ZuVersteuerndesEinkommen', 'SA[M]\SO0001', 'Sonderausgaben');
INSERT INTO DialogEinsprung_Steuerbescheid VALUES ('', 'ZuVersteuerndesEinkommen', 'AB[M]\AB0001', 'Außergewöhnliche Belastungen');
INSERT INTO DialogEinsprung_Steuerbescheid VALUES ('', 'FestzusetzendeEinkommensteuer', 'AB[M]\HH0001', 'Haushaltsnahe Aufwendungen');
INSERT INTO DialogEinsprung_Steuerbescheid VALUES ('', 'ZahlungErstattungAbschlusszahlung', 'STEUER[M]\Y500', 'Erstattung oder Nachzahlung');
