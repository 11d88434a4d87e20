// The ledger of the income-tax pages of the form set: every field of
// resources/forms/forms.json is a computation input ("berechnung"), master
// data ("stammdaten") or a value the program knowingly does not consider
// ("ohne"), and a field of the transmission carries its number ("elster").
// The test walks the whole form set and holds each field against what the
// computation, the transmission's table and the README do with it.
#include <tests/support/testmain.h>

#include <platform/core/datenbase.h>
#include <platform/core/projektindex.h>
#include <platform/elster/elsterfelder.h>
#include <platform/taxcalc/tsteuer.h>
#include <platform/taxcalc/zeigesteuer.h>

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace {

const ProjektIndex kSlot(6);

struct Feld {
    QString record;  // record path of the form set ("Aa_[M]\Aa0001_")
    QString name;
    QString type;
    QString ledger;
    QString elster;
    QStringList choices;
};

// The income-tax pages: records with a form of 2001 to 2029 and 2032 to
// 2035, but the VAT page (2008) and the office's assessment (2009).
QList<Feld> felder()
{
    QList<Feld> out;
    QFile f(QuonTest::sourceDir() + QStringLiteral("/resources/forms/forms.json"));
    if (!f.open(QIODevice::ReadOnly))
        return out;
    const QJsonObject doc = QJsonDocument::fromJson(f.readAll()).object();
    for (const QJsonValue& rv : doc.value(QStringLiteral("records")).toArray()) {
        const QJsonObject r = rv.toObject();
        const int form = r.value(QStringLiteral("form")).toInt();
        if (form < 2001 || (form > 2029 && form < 2032) || form > 2035 || form == 2008 || form == 2009)
            continue;
        for (const QJsonValue& fv : r.value(QStringLiteral("fields")).toArray()) {
            const QJsonObject o = fv.toObject();
            Feld feld{r.value(QStringLiteral("path")).toString(), o.value(QStringLiteral("name")).toString(),
                      o.value(QStringLiteral("type")).toString(), o.value(QStringLiteral("ledger")).toString(),
                      o.value(QStringLiteral("elster")).toString(), {}};
            for (const QJsonValue& c : o.value(QStringLiteral("choices")).toArray())
                feld.choices << c.toObject().value(QStringLiteral("value")).toString();
            out << feld;
        }
    }
    return out;
}

void setze(Steuer* fall, const QString& path, const DatenTyp& value)
{
    QString record, field;
    Varlist::SeparatePath(path, record, field, QLatin1Char('\\'), true);
    fall->GetDB(record, true)->getVar(field, QString(), true)->setValue(value);
}

// A repeated record's first instance ("Ki_[M]\Ki0000_\Ki0001_{1}").
QString instanz(const QString& record)
{
    return record.endsWith(QLatin1String("Ki0001_")) ? record + QStringLiteral("{1}") : record;
}

// The cases the fields are tried on: a couple with wages, church, a child
// in childcare, capital income, a pension and burdens; a single parent; a
// couple of whom one has no wages and is insured with the other; a small
// income with capital income.
Steuer* grundfall(const QString& art)
{
    Steuer* fall = kx_neuesProjekt(kSlot);
    fall->setSteuerjahr(2018);
    const QString m = QStringLiteral("Ad_[M]\\Sts0000_\\Sts0003_\\");
    const QString f = QStringLiteral("Ad_[F]\\Sts0000_\\Sts0003_\\");
    const QString kind = QStringLiteral("Ki_[M]\\Ki0000_\\Ki0001_{1}\\");
    setze(fall, "Aa_[M]\\Aa0001_\\aa1_PLZ", QStringLiteral("50667"));
    setze(fall, "Aa_[M]\\Aa0001_\\aa1_Religion", QStringLiteral("rk"));
    if (art == QLatin1String("allein") || art == QLatin1String("alleinBeantragt") || art == QLatin1String("witwer")) {
        setze(fall, "Aa_[M]\\Aa0001_\\aa1_Familienstand", art == QLatin1String("witwer") ? 2 : 0);
        setze(fall, m + "Bruttoarbeitslohn", EuroType::fromCents(4000000));
        setze(fall, kind + "ki1_Vorname", QStringLiteral("Lina"));
        setze(fall, kind + "ki1_KindHaushaltzuhoerig", 1);
        // The relief claimed on the child's page: a "Nein" takes it away.
        if (art == QLatin1String("alleinBeantragt")) {
            setze(fall, kind + "ki1_istAlleinerziehender", 1);
            setze(fall, kind + "ki1_darfEntlastungsbetragAlleinerziehende", 1);
        }
        // Widowed the year before: splitting, which an earlier death ends.
        if (art == QLatin1String("witwer"))
            setze(fall, "Aa_[M]\\Aa0001_\\aa1_VerwitwetSeit", zDate(10, 11, 2017));
        return fall;
    }
    if (art == QLatin1String("niedrig")) {
        setze(fall, "Aa_[M]\\Aa0001_\\aa1_Familienstand", 0);
        setze(fall, m + "Bruttoarbeitslohn", EuroType::fromCents(1000000));
        setze(fall, "Kap_[M]\\Kap0001_\\Kapitalertraege", EuroType::fromCents(500000));
        return fall;
    }
    setze(fall, "Aa_[M]\\Aa0001_\\aa1_Familienstand", 1);
    setze(fall, "Aa_[M]\\Aa0006_\\aa6_Vorname", QStringLiteral("Max"));
    setze(fall, "Aa_[M]\\Aa0006_\\aa6_Religion", QStringLiteral("rk"));
    if (art == QLatin1String("mitversichert") || art == QLatin1String("mitversichertStpfl")) {
        setze(fall, (art == QLatin1String("mitversichert") ? m : f) + "Bruttoarbeitslohn", EuroType::fromCents(4000000));
        setze(fall, "Vs_[M]\\Vs0001_\\Haftpflichtversicherung", EuroType::fromCents(500000));
        return fall;
    }
    setze(fall, m + "Bruttoarbeitslohn", EuroType::fromCents(4000000));
    setze(fall, m + "Lohnsteuer", EuroType::fromCents(600000));
    setze(fall, m + "RentenversicherungAN", EuroType::fromCents(390600));
    setze(fall, m + "RentenversicherungAG", EuroType::fromCents(390600));
    setze(fall, m + "KrankenversicherungAN", EuroType::fromCents(348600));
    setze(fall, m + "Kirchensteuer", EuroType::fromCents(60000));
    setze(fall, f + "Bruttoarbeitslohn", EuroType::fromCents(3000000));
    setze(fall, "Wk_[M]\\Wk0001_\\Entfernungskm", 25);
    setze(fall, "Wk_[M]\\Wk0001_\\Arbeitstage", 220);
    setze(fall, kind + "ki1_Vorname", QStringLiteral("Lina"));
    setze(fall, kind + "ki1_Geburtsdatum", zDate(15, 3, 2012));
    setze(fall, kind + "ki1_Kinderbetreuungskosten", EuroType::fromCents(300000));
    setze(fall, "Kap_[M]\\Kap0001_\\Kapitalertraege", EuroType::fromCents(200000));
    setze(fall, "R_[M]\\R0001_\\Rentenbetrag", EuroType::fromCents(1000000));
    setze(fall, "R_[M]\\R0001_\\Rentenbeginn", 2015);
    setze(fall, "Ab_[M]\\Ab0001_\\Aufwendungen", EuroType::fromCents(600000));
    if (art == QLatin1String("gewerbe") || art == QLatin1String("gewerbesteuer")) {
        setze(fall, "Ge_[M]\\Ge0001_\\Gewinn", EuroType::fromCents(6000000));
        setze(fall, "Ge_[M]\\Ge0001_\\Messbetrag", EuroType::fromCents(124250));
    }
    if (art == QLatin1String("gewerbesteuer"))
        setze(fall, "Ge_[M]\\Ge0001_\\Gewerbesteuer", EuroType::fromCents(310625));
    // A civil-servant pension in the wages whose allowance stays below its
    // maximum, so that its base, start and months each move it.
    if (art == QLatin1String("versorgung")) {
        setze(fall, m + "Versorgungsbezuege", EuroType::fromCents(3000000));
        setze(fall, m + "VersorgungBemessungsgrundlage", EuroType::fromCents(500000));
        setze(fall, m + "VersorgungBeginn", 2010);
    }
    // A parent supported beyond the maximum: the months, the own income
    // and the contributions move the deduction.
    // Riester contributions whose deduction is taken and whose allowance
    // depends on the minimum contribution and the children.
    if (art == QLatin1String("riester")) {
        setze(fall, "Av_[M]\\Av0001_\\Beitraege", EuroType::fromCents(50000));
        setze(fall, "Av_[M]\\Av0001_\\EinnahmenVorjahr", EuroType::fromCents(4000000));
    }
    if (art == QLatin1String("dhh")) {
        setze(fall, "Dhh_[M]\\Dhh0001_\\Unterkunftskosten", EuroType::fromCents(1440000));
        setze(fall, "Dhh_[M]\\Dhh0001_\\EntfernungHeimfahrt", 300);
        setze(fall, "Dhh_[M]\\Dhh0001_\\Heimfahrten", 40);
    }
    if (art == QLatin1String("unterhalt")) {
        setze(fall, "Uh_[M]\\Uh0001_\\Unterhaltsleistungen", EuroType::fromCents(1200000));
        setze(fall, "Uh_[M]\\Uh0001_\\EigeneEinkuenfte", EuroType::fromCents(262400));
    }
    return fall;
}

// The case a field is tried on, where the couple's case would not show it.
QString grundfallFuer(const QString& record, const QString& name)
{
    if (record.startsWith(QLatin1String("Av_")) && name != QLatin1String("Beitraege"))
        return QStringLiteral("riester");
    // A double household whose second home costs more than the monthly
    // maximum and whose trips home count.
    if (record.startsWith(QLatin1String("Dhh_")) && (name == QLatin1String("Monate") || name == QLatin1String("EntfernungHeimfahrt")
                                                     || name == QLatin1String("Heimfahrten")))
        return QStringLiteral("dhh");
    if (name == QLatin1String("aa1_HaushaltsgemeinschaftVolljaehrige") || name == QLatin1String("ki1_KindHaushaltzuhoerig")
        || name == QLatin1String("ki1_EntlastungsbetragBeruecksichtigungsmonate"))
        return QStringLiteral("allein");
    if (name == QLatin1String("ki1_istAlleinerziehender") || name == QLatin1String("ki1_darfEntlastungsbetragAlleinerziehende"))
        return QStringLiteral("alleinBeantragt");
    if (name == QLatin1String("aa1_VerwitwetSeit"))
        return QStringLiteral("witwer");
    if (name == QLatin1String("MitversichertEhegatte"))
        return QStringLiteral("mitversichert");
    if (name == QLatin1String("MitversichertStpfl"))
        return QStringLiteral("mitversichertStpfl");
    if (name == QLatin1String("Guenstigerpruefung"))
        return QStringLiteral("niedrig");
    // The trade-tax credit's amounts count only beside a business's profit.
    if (name == QLatin1String("Messbetrag"))
        return QStringLiteral("gewerbe");
    if (name == QLatin1String("Gewerbesteuer"))
        return QStringLiteral("gewerbesteuer");
    if (name == QLatin1String("VersorgungBemessungsgrundlage") || name == QLatin1String("VersorgungBeginn")
        || name == QLatin1String("VersorgungMonate"))
        return QStringLiteral("versorgung");
    if (name == QLatin1String("Monate") || name == QLatin1String("EigeneEinkuenfte") || name == QLatin1String("KVPVBeitraege"))
        return QStringLiteral("unterhalt");
    return QStringLiteral("paar");
}

// A value different from the case's for the field.
DatenTyp probe(const Feld& f, const Variable* jetzt)
{
    if (f.name.endsWith(QLatin1String("_Geburtsdatum")))
        return DatenTyp(f.name.startsWith(QLatin1String("ki1_")) ? zDate(15, 3, 2000) : zDate(10, 5, 1950));
    if (f.name.endsWith(QLatin1String("_PLZ")))
        return DatenTyp(QStringLiteral("80331"));
    if (f.name.endsWith(QLatin1String("_Religion")))
        return DatenTyp(QStringLiteral("vd"));
    if (f.name.endsWith(QLatin1String("_Familienstand")))
        return DatenTyp(0);
    if (f.name.endsWith(QLatin1String("_GradBehinderung")))
        return DatenTyp(50);
    if (f.name == QLatin1String("Entfernungskm"))
        return DatenTyp(35);
    if (f.name == QLatin1String("Arbeitstage"))
        return DatenTyp(100);
    if (f.name == QLatin1String("Rentenbeginn"))
        return DatenTyp(2010);
    if (f.name == QLatin1String("ki1_EntlastungsbetragBeruecksichtigungsmonate"))
        return DatenTyp(6);
    if (f.type == QLatin1String("amount"))
        return EuroType::fromCents((jetzt ? jetzt->toEuro().cents() : 0) + 100000);
    if (f.type == QLatin1String("yesno"))
        return DatenTyp((jetzt && jetzt->toInt() == 1) ? 0 : 1);
    if (f.type == QLatin1String("integer"))
        return DatenTyp(7);
    if (f.type == QLatin1String("date"))
        return DatenTyp(zDate(1, 6, 2010));
    if (f.type == QLatin1String("choice")) {
        const QString alt = jetzt ? jetzt->toQString() : QString();
        for (const QString& c : f.choices)
            if (c != alt && c != f.choices.first())
                return c.toInt() || c == QLatin1String("0") ? DatenTyp(c.toInt()) : DatenTyp(c);
    }
    return DatenTyp(QStringLiteral("Probe"));
}

// What the computation makes of a case.
QStringList ergebnis(TSteuer* t)
{
    QStringList out;
    for (const char* name : {"SummeDerEinkuenfte", "GesamtbetragDerEinkuenfte", "Einkommen", "ZuVersteuerndesEinkommen",
                             "TariflicheEinkommensteuer", "FestzusetzendeEinkommensteuer", "Solidaritaetszuschlag",
                             "Kirchensteuer", "ZahlungErstattungAbschlusszahlung"})
        out << QString::number(t->euro(QString::fromLatin1(name)).cents());
    return out;
}

TSteuer* rechne()
{
    ZeigeSteuer* zs = ZeigeSteuer::fuerSlot(kSlot);
    zs->setBerechnungNoetig(true);
    return zs->SteuerBerechnung(true);
}

} // namespace

class TestErfassungsliste : public QObject
{
    Q_OBJECT
private slots:
    void init()
    {
        QuonTest::skipWithoutSourceTree();
        ZeigeSteuer::install();
    }
    void cleanup() { kx_deleteAllSteuerPtr(); }

    // No field of the income-tax pages is left unclassified, and each
    // knowingly left aside is named in the README with its reason.
    void everyFieldIsClassified()
    {
        const QList<Feld> alle = felder();
        QVERIFY(alle.size() > 100);
        QFile readme(QuonTest::sourceDir() + QStringLiteral("/README.md"));
        QVERIFY(readme.open(QIODevice::ReadOnly));
        const QString text = QString::fromUtf8(readme.readAll());
        for (const Feld& f : alle) {
            const QString wo = f.record + QLatin1Char('\\') + f.name;
            QVERIFY2(QStringList({"berechnung", "stammdaten", "ohne"}).contains(f.ledger), qPrintable(wo));
            if (f.ledger == QLatin1String("ohne"))
                QVERIFY2(text.contains(f.name), qPrintable(wo + QStringLiteral(" fehlt in der README")));
        }
    }

    // A contribution is asked on one page only, so that it is counted once:
    // the basic pension is the provident-expense page's line, as on Anlage
    // Vorsorgeaufwand (line 8); no other field of the pages names it.
    void eachContributionIsAskedOnce()
    {
        QFile f(QuonTest::sourceDir() + QStringLiteral("/resources/forms/forms.json"));
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QJsonObject doc = QJsonDocument::fromJson(f.readAll()).object();
        QStringList fragen;
        for (const QJsonValue& rv : doc.value(QStringLiteral("records")).toArray()) {
            const QJsonObject r = rv.toObject();
            const int form = r.value(QStringLiteral("form")).toInt();
            if (form < 2001 || form > 2029)
                continue;
            for (const QJsonValue& fv : r.value(QStringLiteral("fields")).toArray()) {
                const QJsonObject o = fv.toObject();
                const QString label = o.value(QStringLiteral("label")).toString();
                const QString help = o.value(QStringLiteral("help")).toString();
                if (label.contains(QStringLiteral("Basisrente")) || help.contains(QStringLiteral("Eigene Beiträge zu einer Basisrente")))
                    fragen << r.value(QStringLiteral("path")).toString() + QLatin1Char('\\') + o.value(QStringLiteral("name")).toString();
            }
        }
        QCOMPARE(fragen, QStringList{QStringLiteral("Vs_[M]\\Vs0001_\\Ruerup")});
    }

    // Every number of a field is a row of the transmission's table for that
    // field, every row of the table is a field that names it, and every
    // computation input is transmitted (the office computes from them).
    void transmissionTableMatchesTheLedger()
    {
        QMap<QString, QString> ledger;  // data path -> number
        for (const Feld& f : felder()) {
            const QString pfad = f.record + QLatin1Char('\\') + f.name;
            if (f.ledger == QLatin1String("berechnung"))
                QVERIFY2(!f.elster.isEmpty(), qPrintable(pfad + QStringLiteral(": Eingabe ohne Kennzahl")));
            if (f.elster.isEmpty())
                continue;
            const ElsterFeldInfo info = kltElsterCore::getRecordInfo(f.elster);
            QVERIFY2(info.isValid(), qPrintable(pfad + QStringLiteral(": Kennzahl fehlt in der Tabelle: ") + f.elster));
            QCOMPARE(info.datenpfad, pfad);
            ledger.insert(pfad, f.elster);
        }
        for (const ElsterFeldInfo& row : kltElsterCore::feldTabelle()) {
            if (row.besitzer == 2)
                continue;  // the spouse's rows are the taxpayer's fields of the spouse
            QVERIFY2(ledger.value(row.datenpfad) == row.kennzahl,
                     qPrintable(row.kennzahl + QStringLiteral(" ") + row.datenpfad + QStringLiteral(": nicht im Formular vermerkt")));
        }
    }

    // A repeated record's fields carry the instance they stand in: the
    // second pension's adjustment amount stays the second's where the first
    // pension has none, and the computation takes each pension's own.
    void repeatedFieldsKeepTheirInstance()
    {
        Steuer* fall = kx_neuesProjekt(kSlot);
        fall->setSteuerjahr(2018);
        setze(fall, "Aa_[M]\\Aa0001_\\aa1_Familienstand", 0);
        setze(fall, "R_[M]\\R0001_\\Rentenbetrag", EuroType::fromCents(1440000));
        setze(fall, "R_[M]\\R0001_\\Rentenbeginn", 2016);
        setze(fall, "R_[M]\\R0001_[1]\\Rentenbetrag", EuroType::fromCents(1080000));
        setze(fall, "R_[M]\\R0001_[1]\\Rentenbeginn", 2014);
        setze(fall, "R_[M]\\R0001_[1]\\Rentenanpassungsbetrag", EuroType::fromCents(60000));
        ElsterErrorList fehler;
        const QJsonObject satz = kltElsterCore::buildDatensatz(kSlot, BESITZER_STPFL, 1, 2018, fehler);
        QMultiMap<QString, int> nr;
        for (const QJsonValue& v : satz.value(QStringLiteral("felder")).toArray())
            nr.insert(v.toObject().value(QStringLiteral("kz")).toString(), v.toObject().value(QStringLiteral("nr")).toInt());
        QCOMPARE(nr.values(QStringLiteral("0900301")), QList<int>{1});
        QCOMPARE(nr.values(QStringLiteral("0900101")).size(), 2);
        TSteuer* t = rechne();
        QVERIFY(t);
        // 2016 (72 %) without an adjustment amount: this year's pension stands for the base, exempt 28 %.
        QCOMPARE(t->euro(QStringLiteral("SonstigeEinkuenfte[0].Renten.Rente[0].Freibetrag")).cents(), qint64(403200));
        // 2014 (68 %): base 10,200, exempt 3,264.
        QCOMPARE(t->euro(QStringLiteral("SonstigeEinkuenfte[0].Renten.Rente[1].Freibetrag")).cents(), qint64(326400));
    }

    // Each field does what the ledger says: an input changes the result and
    // is not listed as left aside; master data change nothing and are not
    // listed; a value left aside changes nothing and is listed with its
    // reason.
    void ledgerMatchesTheComputation_data()
    {
        QTest::addColumn<QString>("record");
        QTest::addColumn<QString>("name");
        for (const Feld& f : felder())
            QTest::newRow(qPrintable(f.record + QLatin1Char('\\') + f.name)) << f.record << f.name;
    }
    void ledgerMatchesTheComputation()
    {
        QFETCH(QString, record);
        QFETCH(QString, name);
        Feld feld;
        for (const Feld& f : felder())
            if (f.record == record && f.name == name)
                feld = f;
        QVERIFY(!feld.ledger.isEmpty());
        Steuer* fall = grundfall(grundfallFuer(record, name));
        TSteuer* vorher = rechne();
        QVERIFY(vorher);
        const QStringList erwartetVorher = ergebnis(vorher);
        const QString pfad = instanz(record) + QLatin1Char('\\') + name;
        const DatenBase* db = fall->GetDB(instanz(record));
        const Variable* jetzt = db ? db->getVar(name) : nullptr;
        setze(fall, pfad, probe(feld, jetzt));
        TSteuer* nachher = rechne();
        QVERIFY(nachher);
        const QStringList offen = nachher->nichtBeruecksichtigt();
        if (feld.ledger == QLatin1String("berechnung")) {
            QVERIFY2(!offen.contains(pfad), qPrintable(offen.join(QLatin1Char(','))));
            QVERIFY2(ergebnis(nachher) != erwartetVorher, qPrintable(pfad + QStringLiteral(": von der Berechnung nicht gelesen")));
        } else if (feld.ledger == QLatin1String("stammdaten")) {
            QVERIFY2(!offen.contains(pfad), qPrintable(pfad));
            QCOMPARE(ergebnis(nachher), erwartetVorher);
        } else {
            QVERIFY2(offen.contains(pfad), qPrintable(pfad + QStringLiteral(" nicht aufgeführt: ") + offen.join(QLatin1Char(','))));
            QVERIFY(kx_nichtBeruecksichtigtGrund(pfad) != QStringLiteral("Diese Angabe berechnet das Programm nicht."));
            QCOMPARE(ergebnis(nachher), erwartetVorher);
        }
    }
};

QUON_TEST(TestErfassungsliste)
#include "tst_erfassungsliste.moc"
