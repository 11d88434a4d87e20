/*
 * Builds in memory the tax case that the assessment tests start from, and writes the SQLite file
 * of check texts beside it. A test calls neu or koelnerFall to fill slot 0, makes an assessment
 * with bescheid or koelnerBescheid, and hangs it on the case with mitBescheid. The values go in
 * through setze, which addresses a record and a field by one path. The slot, the active index, the
 * file properties and the resource file are shared by the whole process, so neu and texte reset
 * them before they write.
 */
#pragma once
// A case in slot 0 with an ELSTER assessment of the taxpayer, and a check-text
// resource file written for the test into the data folder's copy.
#include <platform/core/datenbase.h>
#include <platform/core/optionsglobal.h>
#include <platform/core/projektindex.h>
#include <platform/elster/elsterbds.h>
#include <platform/resources/resourcemodule.h>

#include <QDir>
#include <QFile>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QStringList>
#include <QtTest>

namespace BescheidFall {

inline void setze(DatenBase* fall, const QString& path, const DatenTyp& value)
{
    QString record, field;
    Varlist::SeparatePath(path, record, field, QLatin1Char('\\'), true);
    fall->GetDB(record, true)->getVar(field, QString(), true)->setValue(value);
}

// An assessment of 2018 dated 2.9.2019; records as key, cents.
inline ElsterAPI::SteuerbescheidData bescheid(const QList<QPair<QString, QString>>& werte)
{
    ElsterAPI::SteuerbescheidData d;
    d.steuernummer = QStringLiteral("21/815/08150");
    d.finanzamt = QStringLiteral("Finanzamt Mitte");
    d.jahr = 2018;
    d.bescheiddatum = QDate(2019, 9, 2);
    d.ticket = QStringLiteral("FA1");
    // Amounts stay text in cents: "65036" means 650.36 euros.
    d.werte = werte;
    return d;
}

// A new case in slot 0 (active), the taxpayer Erika Musterfrau.
inline Steuer* neu()
{
    // The file properties are global and not part of the case, so a new case alone would not clear
    // them.
    kxOptionsGlobal::clearFileProperties();
    // Tests fetch the case again through ProjektIndex::activeIndex(), which must therefore name
    // slot 0.
    ProjektIndex::setActiveIndex(0);
    Steuer* fall = kx_neuesProjekt(0);
    fall->setSteuerjahr(2018);
    setze(fall, QStringLiteral("Aa_[M]\\Aa0001_\\aa1_Vorname"), QStringLiteral("Erika"));
    setze(fall, QStringLiteral("Aa_[M]\\Aa0001_\\aa1_Name"), QStringLiteral("Musterfrau"));
    setze(fall, QStringLiteral("Aa_[M]\\Aa0001_\\aa1_Ort"), QStringLiteral("Berlin"));
    return fall;
}

// The single employee in Cologne (docs/taxcalc.md, "what the wage
// certificate and the further pages carry"): refund 650.36, incomes 40,000,
// taxable income 32,400.
inline Steuer* koelnerFall()
{
    Steuer* fall = neu();
    const QString lst = QStringLiteral("Ad_[M]\\Sts0000_\\Sts0003_\\");
    // The deductions follow from the gross wage and the wage tax: pension is 9.3 percent of
    // 42,000.00, so 3,906.00; church tax is 9 percent of 6,673.00, so 600.57.
    const struct { const char* feld; qint64 cents; } lohn[] = {
        {"Bruttoarbeitslohn", 4200000}, {"Lohnsteuer", 667300}, {"Solidaritaetszuschlag", 36701},
        {"Kirchensteuer", 60057}, {"RentenversicherungAN", 390600}, {"RentenversicherungAG", 390600},
        {"KrankenversicherungAN", 348600}, {"PflegeversicherungAN", 64050}, {"ArbeitslosenversicherungAN", 63000}};
    for (const auto& l : lohn)
        setze(fall, lst + QString::fromLatin1(l.feld), EuroType::fromCents(l.cents));
    // Distance and days are plain numbers, not cents. 25 km x 220 days x 0.30 euros is 1,650.00;
    // with 350.00 of work equipment that makes 2,000.00, which leaves incomes of 40,000.00 from
    // the wage.
    setze(fall, QStringLiteral("Wk_[M]\\Wk0001_\\Entfernungskm"), DatenTyp(25));
    setze(fall, QStringLiteral("Wk_[M]\\Wk0001_\\Arbeitstage"), DatenTyp(220));
    setze(fall, QStringLiteral("Wk_[M]\\Wk0001_\\Arbeitsmittel"), EuroType::fromCents(35000));
    setze(fall, QStringLiteral("So_[M]\\So0001_\\Spenden"), EuroType::fromCents(20000));
    setze(fall, QStringLiteral("Aa_[M]\\Aa0001_\\aa1_PLZ"), QStringLiteral("50667"));
    // Overwrites the Berlin that neu entered.
    setze(fall, QStringLiteral("Aa_[M]\\Aa0001_\\aa1_Ort"), QStringLiteral("Köln"));
    setze(fall, QStringLiteral("Aa_[M]\\Aa0001_\\aa1_Religion"), QStringLiteral("rk"));
    return fall;
}

// The office's assessment of the Cologne employee as filed.
inline ElsterAPI::SteuerbescheidData koelnerBescheid()
{
    // The refund is the tax withheld less the tax assessed: 6,673.00 + 367.01 + 600.57 = 7,640.58,
    // less 6,105.00 + 335.77 + 549.45 = 6,990.22, gives 650.36.
    return bescheid({{QStringLiteral("SummeDerEinkuenfte"), QStringLiteral("4000000")},
                     {QStringLiteral("ZuVersteuerndesEinkommen"), QStringLiteral("3240000")},
                     {QStringLiteral("FestzusetzendeEinkommensteuer"), QStringLiteral("610500")},
                     {QStringLiteral("Solidaritaetszuschlag"), QStringLiteral("33577")},
                     {QStringLiteral("Kirchensteuer"), QStringLiteral("54945")},
                     {QStringLiteral("ZahlungErstattungAbschlusszahlung"), QStringLiteral("65036")}});
}

inline void mitBescheid(Steuer* fall, const ElsterAPI::SteuerbescheidData& d)
{
    ElsterBDSListe_ liste(*fall, 0, true);
    QVERIFY(liste.append(ElsterBDS(ElsterAPI::Steuerbescheid(d))));
}

// Writes the data folder's copy of qanl19.rsc with the given statements.
inline void texte(const QStringList& statements)
{
    const QString file = QDir(KLT_ApplicationDirectories::getWriteableHomeDir()).filePath(QStringLiteral("resources/qanl19.rsc"));
    QDir().mkpath(QFileInfo(file).absolutePath());
    // CREATE TABLE fails on a table that exists, so a second call needs the old file gone.
    QFile::remove(file);
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("bescheidfall"));
        db.setDatabaseName(file);
        QVERIFY(db.open());
        QSqlQuery q(db);
        QVERIFY(q.exec(QStringLiteral("CREATE TABLE Bescheidpruefungstexte (var TEXT, condition TEXT, text TEXT, "
                                      "schlagwort TEXT, mbid TEXT)")));
        // The accordion test inserts rows without column names, so the order of these columns
        // matters.
        QVERIFY(q.exec(QStringLiteral("CREATE TABLE DialogEinsprung_Steuerbescheid (condition TEXT, "
                                      "steuervariable TEXT, pfad TEXT, titel TEXT)")));
        for (const QString& s : statements)
            QVERIFY2(q.exec(s), qPrintable(s));
        db.close();
    }
    // Qt wants no QSqlDatabase or QSqlQuery alive on a connection being removed; the block above
    // ends their lives first.
    QSqlDatabase::removeDatabase(QStringLiteral("bescheidfall"));
}

} // namespace BescheidFall
