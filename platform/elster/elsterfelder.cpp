/*
 * Turns an open case into the JSON record of an ELSTER form, driven by one table that ties a field
 * number to a path in the case, a label, a person and the limits of the value. buildDatensatz
 * walks the table in its order, passes over rows of a person who takes no part, looks up the
 * instances of the row's record and adds one entry for each filled value. Problems with the values
 * go into the caller's error list and do not stop the build, so that list has to be looked at
 * before the record is used. getRecordInfo reads the same table.
 */
#include "elsterfelder.h"

#include <platform/core/datenbase.h>
#include <platform/core/kxformfield.h>

#include <QJsonArray>

#include <iterator>

// The static local is filled by the lambda on the first call; C++ guarantees that this happens
// once, even with several threads. The returned reference stays valid until the program ends. The
// order of the rows is also the order of the entries in the JSON record.
const QList<ElsterFeldInfo>& kltElsterCore::feldTabelle()
{
    static const QList<ElsterFeldInfo> table = [] {
        QList<ElsterFeldInfo> t;
        // Shorthand for the rows after the person loop. Labels are read as UTF-8 because they hold
        // umlauts. Without the last argument a row allows one filled value.
        auto add = [&t](const char* kz, const char* pfad, const char* label, int person, bool pflicht, int len,
                        int wdh = 1) {
            t.append({QString::fromLatin1(kz), QString::fromUtf8(pfad), QString::fromUtf8(label), person, pflicht, len,
                      wdh});
        };
        // Each pass adds the rows of one person. p is stored as the row's owner, and
        // personTakesPart later compares it with the number of the BesitzerType, so 1 and 2 must
        // keep matching that enum.
        for (int p = 1; p <= 2; ++p) {
            const bool m = p == 1;
            // The spouse's personal data are a record of their own (Aa0006_, aa6_ fields).
            const QString a = m ? QStringLiteral("Aa_[M]\\Aa0001_\\") : QStringLiteral("Aa_[M]\\Aa0006_\\");
            // From here on the spouse's data are in the same kinds of record under a parent with
            // the index [F], so the field names stay the same for both persons; only the personal
            // data need other names.
            const QString s = m ? QStringLiteral("Ad_[M]\\Sts0000_\\Sts0003_\\") : QStringLiteral("Ad_[F]\\Sts0000_\\Sts0003_\\");
            const QString w = m ? QStringLiteral("Wk_[M]\\Wk0001_\\") : QStringLiteral("Wk_[F]\\Wk0001_\\");
            const QString wer = m ? QStringLiteral(" (Steuerpflichtige Person)") : QStringLiteral(" (Ehegatte)");
            // The number arrays run parallel to the row arrays and are joined by index alone. The
            // loops count the rows, so a new row needs its number at the same place: without it
            // the loop would read past the end of the numbers, and a row put in the middle would
            // shift the numbers of those after it.
            const char* kzA[] = {"0100101", "0100201", "0100301", "0100401", "0100501", "0100601", "0100701",
                                 "0100801", "0100901", "0101001", "0101101", "0101201", "0101301"};
            // The certificate's lines: wages, the taxes withheld, the social
            // insurance shares and the wage-replacement benefits.
            const char* kzS[] = {"0200101", "0200201", "0200301", "0200401", "0200501",
                                 "0200601", "0200701", "0200801", "0200901", "0201001"};
            const char* kzW[] = {"0300101", "0300201", "0300301", "0300401", "0300501", "0300601", "0300701"};
            // Makes the spouse's number by setting the seventh digit to 2: 0100201 stays as it is
            // for the taxpayer and becomes 0100202 for the spouse. The base must therefore have
            // seven characters and end in the taxpayer's 1.
            auto kz = [m](const char* base) {
                QString k = QString::fromLatin1(base);
                if (!m)
                    k[6] = QLatin1Char('2');
                return k;
            };
            // The flag pflicht takes effect in personRows only: the loops over the other row
            // arrays pass a fixed false, so setting it there changes nothing. The owner and the
            // number of repeats are added by the loops too.
            struct Row { const char* feld; const char* label; bool pflicht; int len; };
            // The identification number as the form stores it: eleven digits.
            const Row personRows[] = {{"aa1_IdentifikationsnummerString", "Identifikationsnummer", false, 11},
                                      {"aa1_Name", "Name", true, 25},
                                      {"aa1_Vorname", "Vorname", true, 25},
                                      {"aa1_Geburtsdatum", "Geburtsdatum", true, 10},
                                      {"aa1_Strasse", "Straße", false, 25},
                                      {"aa1_PLZ", "Postleitzahl", false, 5},
                                      {"aa1_Ort", "Wohnort", false, 25},
                                      {"aa1_Familienstand", "Familienstand", false, 2},
                                      {"aa1_Religion", "Religion", false, 2},
                                      {"aa1_Hausnummer", "Hausnummer", false, 9},
                                      {"aa1_GradBehinderung", "Grad der Behinderung", false, 3},
                                      {"aa1_MerkzeichenH", "Merkzeichen H", false, 1},
                                      {"aa1_MerkzeichenBl", "Merkzeichen Bl", false, 1}};
            // A skipped row still uses up its index. For the spouse i = 7 is left out, so there is
            // no 0100802, while the religion at i = 8 keeps its 0100902.
            for (int i = 0; i < int(std::size(personRows)); ++i) {
                // The marital status is the couple's, on the taxpayer's page
                // only: the spouse's page has no such field to send.
                if (!m && qstrcmp(personRows[i].feld, "aa1_Familienstand") == 0)
                    continue;
                // The first four characters of the field name are the record's prefix and are
                // exchanged for the person's: "aa1_Name" becomes "Aa_[M]\Aa0001_\aa1_Name" for the
                // taxpayer and "Aa_[M]\Aa0006_\aa6_Name" for the spouse. A name in personRows must
                // therefore begin with a prefix of exactly four characters.
                t.append({kz(kzA[i]), a + QString::fromLatin1(personRows[i].feld).replace(0, 4, m ? QStringLiteral("aa1_") : QStringLiteral("aa6_")),
                          QString::fromUtf8(personRows[i].label) + wer, p, personRows[i].pflicht, personRows[i].len, 1});
            }
            const Row lohnRows[] = {{"Bruttoarbeitslohn", "Bruttoarbeitslohn", false, 12},
                                    {"Lohnsteuer", "Einbehaltene Lohnsteuer", false, 12},
                                    {"Solidaritaetszuschlag", "Einbehaltener Solidaritätszuschlag", false, 12},
                                    {"Kirchensteuer", "Einbehaltene Kirchensteuer", false, 12},
                                    {"RentenversicherungAN", "Arbeitnehmeranteil zur Rentenversicherung", false, 12},
                                    {"RentenversicherungAG", "Arbeitgeberanteil zur Rentenversicherung", false, 12},
                                    {"KrankenversicherungAN", "Arbeitnehmeranteil zur Krankenversicherung", false, 12},
                                    {"PflegeversicherungAN", "Arbeitnehmeranteil zur Pflegeversicherung", false, 12},
                                    {"ArbeitslosenversicherungAN", "Arbeitnehmeranteil zur Arbeitslosenversicherung", false, 12},
                                    {"Lohnersatzleistungen", "Kurzarbeitergeld und andere Lohnersatzleistungen", false, 12}};
            // Up to six wage certificates per person, each an instance of Sts0003_. The limit
            // applies to each field by itself, so a seventh certificate is reported once for every
            // field filled in all seven.
            for (int i = 0; i < int(std::size(lohnRows)); ++i)
                t.append({kz(kzS[i]), s + QString::fromLatin1(lohnRows[i].feld), QString::fromUtf8(lohnRows[i].label) + wer,
                          p, false, lohnRows[i].len, 6});
            // Civil-servant and company pensions on the certificate (§19(2) EStG).
            const Row versorgungRows[] = {{"Versorgungsbezuege", "Versorgungsbezüge", false, 12},
                                          {"VersorgungBemessungsgrundlage", "Bemessungsgrundlage für den Versorgungsfreibetrag",
                                           false, 12},
                                          {"VersorgungBeginn", "Kalenderjahr des Versorgungsbeginns", false, 4},
                                          {"VersorgungMonate", "Monate mit Versorgungsbezügen", false, 2}};
            const char* kzVB[] = {"0201101", "0201201", "0201301", "0201401"};
            // These rows use the path s of the wages, so a pension and the wages of one
            // certificate get the same instance number in the record.
            for (int i = 0; i < int(std::size(versorgungRows)); ++i)
                t.append({kz(kzVB[i]), s + QString::fromLatin1(versorgungRows[i].feld),
                          QString::fromUtf8(versorgungRows[i].label) + wer, p, false, versorgungRows[i].len, 6});
            const Row wkRows[] = {{"Entfernungskm", "Entfernung zur ersten Tätigkeitsstätte (km)", false, 4},
                                  {"Arbeitstage", "Arbeitstage", false, 3},
                                  {"Arbeitsmittel", "Arbeitsmittel", false, 12},
                                  {"Fortbildungskosten", "Fortbildungskosten", false, 12},
                                  {"Kontofuehrung", "Kontoführungsgebühren", false, 12},
                                  {"Berufsverbaende", "Beiträge zu Berufsverbänden", false, 12},
                                  {"WeitereWerbungskosten", "Sonstige Werbungskosten", false, 12}};
            // Only one filled instance is allowed here: the record holds a person's totals, and a
            // second one with the same field filled is reported as an error.
            for (int i = 0; i < int(std::size(wkRows)); ++i)
                t.append({kz(kzW[i]), w + QString::fromLatin1(wkRows[i].feld), QString::fromUtf8(wkRows[i].label) + wer, p,
                          false, wkRows[i].len, 1});
            // Anlage AV: Riester contributions and what the allowance depends on.
            const QString av = m ? QStringLiteral("Av_[M]\\Av0001_\\") : QStringLiteral("Av_[F]\\Av0001_\\");
            const Row avRows[] = {{"Beitraege", "Eigene Altersvorsorgebeiträge (Riester)", false, 12},
                                  {"EinnahmenVorjahr", "Beitragspflichtige Einnahmen des Vorjahres", false, 12},
                                  {"KinderVor2008", "Kinder mit Kinderzulage, geboren vor 2008", false, 2},
                                  {"KinderAb2008", "Kinder mit Kinderzulage, geboren ab 2008", false, 2}};
            const char* kzAV[] = {"0520101", "0520201", "0520301", "0520401"};
            for (int i = 0; i < int(std::size(avRows)); ++i)
                t.append({kz(kzAV[i]), av + QString::fromLatin1(avRows[i].feld), QString::fromUtf8(avRows[i].label) + wer, p,
                          false, avRows[i].len, 1});
            // Anlage N-Doppelte Haushaltsführung.
            const QString dh = m ? QStringLiteral("Dhh_[M]\\Dhh0001_\\") : QStringLiteral("Dhh_[F]\\Dhh0001_\\");
            // The length bounds the characters of a value, not its size: "Monate" with 2 takes any
            // number of two digits. A range such as 1 to 12 is not a matter of this table.
            const Row dhRows[] = {{"Beschaeftigungsort", "Beschäftigungsort der doppelten Haushaltsführung", false, 30},
                                  {"Monate", "Monate der doppelten Haushaltsführung", false, 2},
                                  {"Unterkunftskosten", "Aufwendungen für die Zweitwohnung", false, 12},
                                  {"EntfernungErsteLetzteFahrt", "Entfernung der ersten und der letzten Fahrt (km)", false, 4},
                                  {"EntfernungHeimfahrt", "Entfernung für die Familienheimfahrten (km)", false, 4},
                                  {"Heimfahrten", "Anzahl der Familienheimfahrten", false, 2},
                                  {"VerpflegungTage24", "Tage mit 24 Stunden Abwesenheit", false, 2},
                                  {"VerpflegungTage12", "An- und Abreisetage und Tage über 8 Stunden", false, 2}};
            const char* kzD[] = {"0320101", "0320201", "0320301", "0320401", "0320501", "0320601", "0320701", "0320801"};
            for (int i = 0; i < int(std::size(dhRows)); ++i)
                t.append({kz(kzD[i]), dh + QString::fromLatin1(dhRows[i].feld), QString::fromUtf8(dhRows[i].label) + wer, p,
                          false, dhRows[i].len, 1});
            // Pensions and capital income of the person.
            // A person may draw several pensions (each its own page).
            const QString r = m ? QStringLiteral("R_[M]\\R0001_\\") : QStringLiteral("R_[F]\\R0001_\\");
            // The place of a row is independent of its number: the kind of pension has 0900701 but
            // comes first, in the JSON too. The seven pension rows share the path r and the limit
            // of six, which keeps the values of one pension under one instance number.
            t.append({kz("0900701"), r + QStringLiteral("Rentenart"), QStringLiteral("Art der Rente") + wer, p, false, 1, 6});
            t.append({kz("0900101"), r + QStringLiteral("Rentenbetrag"), QStringLiteral("Rentenbetrag") + wer, p, false, 12, 6});
            t.append({kz("0900201"), r + QStringLiteral("Rentenbeginn"), QStringLiteral("Beginn der Rente") + wer, p, false, 4, 6});
            t.append({kz("0900301"), r + QStringLiteral("Rentenanpassungsbetrag"), QStringLiteral("Rentenanpassungsbetrag") + wer, p,
                      false, 12, 6});
            t.append({kz("0900401"), r + QStringLiteral("ErsterVollerJahresbetrag"),
                      QStringLiteral("Jahresbetrag der Rente im Jahr nach dem Rentenbeginn") + wer, p, false, 12, 6});
            t.append({kz("0900501"), r + QStringLiteral("Krankenversicherung"),
                      QStringLiteral("Beiträge zur Krankenversicherung aus der Rente") + wer, p, false, 12, 6});
            t.append({kz("0900601"), r + QStringLiteral("Pflegeversicherung"),
                      QStringLiteral("Beiträge zur Pflegeversicherung aus der Rente") + wer, p, false, 12, 6});
            const QString k = m ? QStringLiteral("Kap_[M]\\Kap0001_\\") : QStringLiteral("Kap_[F]\\Kap0001_\\");
            // "Solidaritaetszuschlag" and "Kirchensteuer" are field names in lohnRows as well. The
            // record's path and the number tell them apart (0200301 on the certificate, 1000301
            // here), so a field name alone does not identify a row.
            const Row kapRows[] = {{"Kapitalertraege", "Kapitalerträge", false, 12},
                                   {"Kapitalertragsteuer", "Einbehaltene Kapitalertragsteuer", false, 12},
                                   {"Solidaritaetszuschlag", "Solidaritätszuschlag auf Kapitalerträge", false, 12},
                                   {"Kirchensteuer", "Kirchensteuer auf Kapitalerträge", false, 12},
                                   {"Guenstigerpruefung", "Günstigerprüfung beantragt", false, 1}};
            const char* kzK[] = {"1000101", "1000201", "1000301", "1000401", "1000501"};
            for (int i = 0; i < int(std::size(kapRows)); ++i)
                t.append({kz(kzK[i]), k + QString::fromLatin1(kapRows[i].feld), QString::fromUtf8(kapRows[i].label) + wer, p,
                          false, kapRows[i].len, 6});
            // Wage-replacement benefits and treaty-exempt wages (under progression).
            const QString nn = m ? QStringLiteral("N_[M]\\N0001_\\") : QStringLiteral("N_[F]\\N0001_\\");
            const Row nRows[] = {{"Einkommensersatzleistungen", "Arbeitslosengeld, Elterngeld und andere Lohnersatzleistungen", false, 12},
                                 {"AndereLohnersatzleistungen", "Andere Lohnersatzleistungen", false, 12},
                                 {"ArbeitslohnAuslandDBA", "Arbeitslohn nach DBA im Ausland", false, 12}};
            const char* kzN[] = {"1200101", "1200201", "1200301"};
            for (int i = 0; i < int(std::size(nRows)); ++i)
                t.append({kz(kzN[i]), nn + QString::fromLatin1(nRows[i].feld), QString::fromUtf8(nRows[i].label) + wer, p,
                          false, nRows[i].len, 1});
            // Each let property: receipts, costs and the depreciation.
            const QString v = m ? QStringLiteral("V_[M]\\V0000_\\V0001_\\") : QStringLiteral("V_[F]\\V0000_\\V0001_\\");
            const Row vRows[] = {{"Einnahmen", "Mieteinnahmen", false, 12},
                                 {"Werbungskosten", "Werbungskosten ohne AfA (Vermietung)", false, 12},
                                 {"AfA", "Absetzung für Abnutzung (Vermietung)", false, 12}};
            const char* kzV[] = {"1100101", "1100201", "1100301"};
            // The properties are the V0001_ children below V0000_. Six per person are allowed,
            // counted by filled field: with seven properties of which five have depreciation, the
            // receipts can exceed the limit while the depreciation does not.
            for (int i = 0; i < int(std::size(vRows)); ++i)
                t.append({kz(kzV[i]), v + QString::fromLatin1(vRows[i].feld), QString::fromUtf8(vRows[i].label) + wer, p,
                          false, vRows[i].len, 6});
            // Anlage G: each business with its profit, its trade-tax base amount
            // and its trade tax actually payable (§35 EStG), a repeated record.
            const QString g = m ? QStringLiteral("Ge_[M]\\Ge0001_\\") : QStringLiteral("Ge_[F]\\Ge0001_\\");
            const Row gRows[] = {{"Gewinn", "Gewinn aus Gewerbebetrieb", false, 12},
                                 {"Messbetrag", "Gewerbesteuer-Messbetrag", false, 12},
                                 {"Gewerbesteuer", "Tatsächlich zu zahlende Gewerbesteuer", false, 12}};
            const char* kzG[] = {"1300101", "1300201", "1300301"};
            for (int i = 0; i < int(std::size(gRows)); ++i)
                t.append({kz(kzG[i]), g + QString::fromLatin1(gRows[i].feld), QString::fromUtf8(gRows[i].label) + wer, p,
                          false, gRows[i].len, 6});
            // Anlage S: each freelance activity with its profit.
            const QString fb = m ? QStringLiteral("Fb_[M]\\Fb0001_\\") : QStringLiteral("Fb_[F]\\Fb0001_\\");
            t.append({kz("1400101"), fb + QStringLiteral("Gewinn"), QStringLiteral("Gewinn aus selbständiger Arbeit") + wer, p, false,
                      12, 6});
            // The kind of activity stands in the same record as the profit, so the shared instance
            // number shows which profit belongs to which activity.
            t.append({kz("1400201"), fb + QStringLiteral("Taetigkeit"), QStringLiteral("Art der selbständigen Tätigkeit") + wer, p,
                      false, 40, 6});
        }
        // The tax number the case files under, and the account of a refund.
        add("0000101", "Ad_[M]\\Ad0031_\\ad31_Steuernummer.Beide", "Steuernummer", 1, false, 13);
        // The rows after the loop are owned by person 1 even where they concern the couple or the
        // children. They are in a record for the taxpayer or for both, and personTakesPart drops
        // them from one for the spouse alone. Up to three accounts are allowed, IBAN and holder
        // paired by their instance number.
        add("0800101", "Bk_[M]\\Bk0001_\\IBAN", "IBAN", 1, false, 34, 3);
        add("0800201", "Bk_[M]\\Bk0001_\\Kontoinhaber", "Kontoinhaber", 1, false, 70, 3);
        // Up to fifteen children, each an instance of Ki0001_. The later rows with this path need
        // the same limit of 15; with the default of 1 a second child would be reported as one
        // value too many.
        add("0400101", "Ki_[M]\\Ki0000_\\Ki0001_\\ki1_Vorname", "Vorname des Kindes", 1, false, 25, 15);
        add("0400201", "Ki_[M]\\Ki0000_\\Ki0001_\\ki1_Geburtsdatum", "Geburtsdatum des Kindes", 1, false, 10, 15);
        add("0500101", "So_[M]\\So0001_\\Spenden", "Spenden und Mitgliedsbeiträge", 1, false, 12);
        add("0500201", "So_[M]\\So0001_\\KirchensteuerGezahlt", "Gezahlte Kirchensteuer", 1, false, 12);
        add("0500301", "So_[M]\\So0001_\\Krankenversicherung", "Beiträge zur Krankenversicherung", 1, false, 12);
        add("0600101", "Hh_[M]\\Hh0001_\\Handwerkerleistungen", "Handwerkerleistungen", 1, false, 12);
        add("0600201", "Hh_[M]\\Hh0001_\\HaushaltsnaheDienste", "Haushaltsnahe Dienstleistungen", 1, false, 12);
        add("0700101", "Ab_[M]\\Ab0001_\\Aufwendungen", "Außergewöhnliche Belastungen", 1, false, 12);
        add("0700201", "Ab_[M]\\Ab0001_\\Erstattungen", "Erstattungen zu außergewöhnlichen Belastungen", 1, false, 12);
        add("0400501", "Ki_[M]\\Ki0000_\\Ki0001_\\ki1_KindHaushaltzuhoerig", "Kind im Haushalt", 1, false, 1, 15);
        add("0400601", "Ki_[M]\\Ki0000_\\Ki0001_\\ki1_EntlastungsbetragBeruecksichtigungsmonate",
            "Monate mit Entlastungsbetrag für Alleinerziehende", 1, false, 2, 15);
        // Continues the numbers of personRows, which end at 0101301, with values the case has
        // once. They do not pass through kz(), so there is no spouse's number such as 0101402.
        add("0101401", "Aa_[M]\\Aa0001_\\aa1_HaushaltsgemeinschaftVolljaehrige", "Haushaltsgemeinschaft mit Volljährigen", 1,
            false, 1);
        add("0101501", "Aa_[M]\\Aa0001_\\aa1_Veranlagungsart", "Veranlagungsart", 1, false, 1);
        add("0400301", "Ki_[M]\\Ki0000_\\Ki0001_\\ki1_Kinderbetreuungskosten", "Kinderbetreuungskosten", 1, false, 12, 15);
        add("0400401", "Ki_[M]\\Ki0000_\\Ki0001_\\ki1_Schulgeld", "Schulgeld", 1, false, 12, 15);
        add("0500401", "So_[M]\\So0001_\\Parteispenden", "Spenden an politische Parteien", 1, false, 12);
        add("0500501", "So_[M]\\So0001_\\KirchensteuerErstattet", "Erstattete Kirchensteuer", 1, false, 12);
        add("0500601", "So_[M]\\So0001_\\Altersvorsorgebeitraege", "Beiträge zu berufsständischen Versorgungseinrichtungen", 1,
            false, 12);
        add("0500701", "So_[M]\\So0001_\\WeitereVersicherungen", "Weitere sonstige Vorsorgeaufwendungen", 1, false, 12);
        add("0510101", "Vs_[M]\\Vs0001_\\Rentenversicherung", "Eigene Beiträge zur Rentenversicherung", 1, false, 12);
        add("0510201", "Vs_[M]\\Vs0001_\\Ruerup", "Beiträge zur Basisrente", 1, false, 12);
        add("0510301", "Vs_[M]\\Vs0001_\\Pflegeversicherung", "Beiträge zur Pflegeversicherung", 1, false, 12);
        add("0510401", "Vs_[M]\\Vs0001_\\Arbeitslosenversicherung", "Beiträge zur Arbeitslosenversicherung", 1, false, 12);
        add("0510501", "Vs_[M]\\Vs0001_\\Haftpflichtversicherung", "Beiträge zu Haftpflichtversicherungen", 1, false, 12);
        add("0510601", "Vs_[M]\\Vs0001_\\Unfallversicherung", "Beiträge zu Unfallversicherungen", 1, false, 12);
        add("0510701", "Vs_[M]\\Vs0001_\\Lebensversicherung", "Beiträge zu Lebensversicherungen", 1, false, 12);
        add("0510801", "Vs_[M]\\Vs0001_\\MitversichertStpfl", "Ohne eigene Beiträge mitversichert (Steuerpflichtige Person)", 1, false, 1);
        // The field name says who is meant, not the owner: this row belongs to person 1, so the
        // answer is still taken when personTakesPart leaves out the spouse's own rows because that
        // personal record is empty.
        add("0510901", "Vs_[M]\\Vs0001_\\MitversichertEhegatte", "Ohne eigene Beiträge mitversichert (Ehegatte)", 1, false, 1);
        add("0600301", "Hh_[M]\\Hh0001_\\MiniJobs", "Minijobs im Privathaushalt", 1, false, 12);
        // The date of a spouse's death (joint assessment in that year, the
        // widow's splitting in the next), the answers that claim the relief
        // for single parents, and the year's prepayments paid.
        add("0101601", "Aa_[M]\\Aa0001_\\aa1_VerwitwetSeit", "Verwitwet seit", 1, false, 10);
        add("0400701", "Ki_[M]\\Ki0000_\\Ki0001_\\ki1_istAlleinerziehender", "Alleinerziehend", 1, false, 1, 15);
        add("0400801", "Ki_[M]\\Ki0000_\\Ki0001_\\ki1_darfEntlastungsbetragAlleinerziehende",
            "Entlastungsbetrag für Alleinerziehende beantragt", 1, false, 1, 15);
        add("0101701", "Aa_[M]\\Aa0001_\\aa1_VorauszahlungenESt", "Geleistete Vorauszahlungen zur Einkommensteuer", 1, false, 12);
        add("0101801", "Aa_[M]\\Aa0001_\\aa1_VorauszahlungenSolZ", "Geleistete Vorauszahlungen zum Solidaritätszuschlag", 1,
            false, 12);
        add("0101901", "Aa_[M]\\Aa0001_\\aa1_VorauszahlungenKiSt", "Geleistete Vorauszahlungen zur Kirchensteuer", 1, false, 12);
        // Anlage Unterhalt: one entry per person supported.
        add("0710101", "Uh_[M]\\Uh0001_\\Monate", "Monate der Unterstützung", 1, false, 2, 6);
        // Up to six supported persons. The rows of this record need the same limit, as a person's
        // months, payments and own income are only brought together by the instance number.
        add("0710201", "Uh_[M]\\Uh0001_\\Unterhaltsleistungen", "Geleistete Unterhaltszahlungen", 1, false, 12, 6);
        add("0710301", "Uh_[M]\\Uh0001_\\KVPVBeitraege", "Für die unterstützte Person gezahlte Basis-Kranken- und Pflegeversicherung",
            1, false, 12, 6);
        add("0710401", "Uh_[M]\\Uh0001_\\EigeneEinkuenfte", "Eigene Einkünfte und Bezüge der unterstützten Person", 1, false, 12, 6);
        add("0710501", "Uh_[M]\\Uh0001_\\Name", "Name der unterstützten Person", 1, false, 50, 6);
        add("0710601", "Uh_[M]\\Uh0001_\\Verhaeltnis", "Verwandtschaftsverhältnis der unterstützten Person", 1, false, 30, 6);
        return t;
    }();
    return table;
}

// Searches the table from the start and returns a copy of the first row with this number; the
// spouse's numbers are found too. An unknown number, for example 0100802, gives a
// default-constructed entry instead of an error, so the caller has to check the result.
ElsterFeldInfo kltElsterCore::getRecordInfo(const QString& kennzahl)
{
    for (const ElsterFeldInfo& f : feldTabelle())
        if (f.kennzahl == kennzahl)
            return f;
    return ElsterFeldInfo();
}

namespace {

// The instances of a record path: the last segment names the kind, every
// child of that kind under the parent counts (repeated records).
QList<const DatenBase*> instances(Steuer* steuer, const QString& recordPath)
{
    // The pointers belong to the case and are not to be deleted; they are good only as long as its
    // records are not changed. Their order is that of the child list, and buildDatensatz derives
    // the instance numbers from it.
    QList<const DatenBase*> out;
    QString parent, last;
    // "Ad_[M]\Sts0000_\Sts0003_" gives the parent "Ad_[M]\Sts0000_" and the kind "Sts0003_".
    Varlist::SeparatePath(recordPath, parent, last, QLatin1Char('\\'), true);
    // A path of one segment is looked for directly under the case. A missing parent gives an empty
    // list and no error: a page that does not exist counts like one without values, and only a
    // required field is reported for it later.
    const DatenBase* base = parent.isEmpty() ? steuer : steuer->GetDB(parent);
    if (!base)
        return out;
    // Compared by bare name, so that all repeats match. The last record segment of a table path
    // must therefore stand without an index in brackets, while the segments before it may have
    // one.
    for (const DatenBase* child : base->GetChildlist())
        if (child->getName() == last)
            out << child;
    return out;
}

// Decides for a table row whether its owner belongs in the record: first by the persons asked for,
// then, for the spouse, by whether the case has any data of one.
bool personTakesPart(Steuer* steuer, int person, BesitzerType besitzer)
{
    // With BESITZER_BEIDE nobody is ruled out here; otherwise the enum's number has to equal the
    // row's owner.
    if (besitzer != BESITZER_BEIDE && int(besitzer) != person)
        return false;
    // The taxpayer takes part even with an empty record, so that the missing required fields are
    // reported and do not go unnoticed.
    if (person == 1)
        return true;
    // Without this test a single person's case built for both would get three errors for the
    // spouse's required name, first name and date of birth. It also holds for a record of the
    // spouse alone: with an empty personal record it has no fields and reports no missing ones.
    const DatenBase* spouse = steuer->GetDB(QStringLiteral("Aa_[M]\\Aa0006_"));
    return spouse && !spouse->isAllEmpty();
}

} // namespace

// Adds to errors without clearing it, so a caller who wants only this run's messages has to pass
// an empty list. The year and datenart are passed through into the result and do not influence
// which fields are chosen.
QJsonObject kltElsterCore::buildDatensatz(ProjektIndex caseIndex, BesitzerType besitzer, int datenart, int jahr,
                                          ElsterErrorList& errors)
{
    Steuer* steuer = GetSteuerPtr(caseIndex);
    // The only case that ends the build early. The error has no field name, as it concerns the
    // whole case, and the returned object is empty, without even the year.
    if (!steuer) {
        errors << ElsterErrorZeile(-1, QStringLiteral("Es ist kein Fall geöffnet."));
        return {};
    }
    QJsonArray felder;
    for (const ElsterFeldInfo& f : feldTabelle()) {
        if (!personTakesPart(steuer, f.besitzer, besitzer))
            continue;
        QString record, field;
        // "Aa_[M]\Aa0001_\aa1_Name" gives the record "Aa_[M]\Aa0001_" and the field "aa1_Name".
        // Only the backslash separates, so the dot in "ad31_Steuernummer.Beide" stays part of the
        // field name.
        Varlist::SeparatePath(f.datenpfad, record, field, QLatin1Char('\\'), true);
        // Both texts go into one arg() call, which fills the places in a single pass, so a percent
        // sign in a label cannot be taken for a place.
        const QString feldName = QStringLiteral("%1 (Kennzahl %2)").arg(f.bezeichnung, f.kennzahl);
        // Counts the filled values only, for the checks after the loop; nr below counts the
        // instances, filled or not.
        int given = 0;
        // A repeated record's field carries the instance it stands in, so
        // that the fields of one pension or person stay together where an
        // instance leaves a field empty.
        int nr = -1;
        for (const DatenBase* inst : instances(steuer, record)) {
            // Must come before the skip of empty values. With three pensions of which the second
            // has no start year, 0900201 gets the entries nr 0 and 2 with given = 2, while 0900101
            // has nr 0, 1 and 2. Counted after the skip, the third pension's start year would end
            // up with the second pension.
            ++nr;
            const Variable* v = inst->getVar(field);
            if (!v || v->isEmptyValue())
                continue;
            ++given;
            // A choice is printed and shown in its words ("ledig"), not its code.
            QString text = v->toQString();
            // The schema is looked up by the instance's own path. If the record or the field has
            // none, or it is of another type, the plain text from above is kept.
            if (const kxRecordSchema* schema = kxFormSchemas::schemaFor(inst->GetPath()))
                if (const kxFieldSchema* fs = schema->field(field))
                    if (fs->type == kxFieldType::Choice || fs->type == kxFieldType::YesNo)
                        text = kxFieldCheck::format(*fs, v->value());
            // Measured on the plain value, not on the words in text: a marital status shown as
            // "ledig" would have five characters against the limit of 2. A limit of 0 turns the
            // check off. The value is added below in spite of the error, uncut.
            if (f.maxLaenge > 0 && v->toQString().size() > f.maxLaenge)
                errors << ElsterErrorZeile(10, QStringLiteral("Der Wert ist länger als %1 Zeichen.").arg(f.maxLaenge),
                                           feldName);
            // "wert" is the stored form of the value and "text" the one for people to read; for a
            // choice the two differ, so they must not be exchanged.
            felder.append(QJsonObject{{QStringLiteral("kz"), f.kennzahl},
                                      {QStringLiteral("pfad"), f.datenpfad},
                                      {QStringLiteral("nr"), nr},
                                      {QStringLiteral("wert"), v->value().toStorageText()},
                                      {QStringLiteral("text"), text}});
        }
        // Reported once per field and after the loop, when the total is known: seven filled
        // pension amounts give one error "7-mal ... höchstens 6", and all seven stay in the
        // record.
        if (given > f.maxWiederholungen)
            errors << ElsterErrorZeile(
                11, QStringLiteral("Das Feld ist %1-mal angegeben; erlaubt sind höchstens %2.").arg(given).arg(f.maxWiederholungen),
                feldName);
        // One filled instance is enough for a required field; further instances that leave it
        // empty are not reported.
        if (given == 0 && f.pflicht)
            errors << ElsterErrorZeile(12, QStringLiteral("Das Pflichtfeld ist nicht ausgefüllt."), feldName);
    }
    // Returned even when errors were added, with whatever values were found, so a filled object is
    // no sign that the data are complete.
    return QJsonObject{{QStringLiteral("datenart"), datenart},
                       {QStringLiteral("jahr"), jahr},
                       {QStringLiteral("besitzer"), int(besitzer)},
                       {QStringLiteral("felder"), felder}};
}
