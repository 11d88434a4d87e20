// The ledger of the income-tax pages of the form set: every field of
// resources/forms/forms.json is a computation input ("berechnung"), master
// data ("stammdaten") or a value the program knowingly does not consider
// ("ohne"), and a field of the transmission carries its number ("elster").
// The test walks the whole form set and holds each field against what the
// computation, the transmission's table and the README do with it.
#include <platform/core/datenbase.h>
#include <platform/core/projektindex.h>
#include <platform/elster/elsterfelder.h>
#include <platform/forms/formschema.h>
#include <platform/taxcalc/tsteuer.h>
#include <platform/taxcalc/zeigesteuer.h>
#include <tests/support/testmain.h>

#include <QFile>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace {

const ProjektIndex kSlot(6);

struct Feld {
    QString record;  // record kind of the form set ("Aa_[M]\Aa0001_", the spouse's "R_[F]\R0001_")
    QString name;
    QString type;
    QString ledger;
    QString elster;
    QStringList choices;
    QString quelle;  // the record's path in resources/forms/forms.json (the taxpayer's for both persons)
};

// The income-tax pages as the program's form reader reads them: records with
// a form of 2001 to 2039, but the VAT page, the office's assessment and the
// wage-tax calculator, both persons' kinds of a record of both. The ledger
// and the transmission's number are the resource's own notes on each field;
// a spouse's field carries the taxpayer's number with the person digit 2.
QList<Feld> felder()
{
    QList<Feld> out;
    QFile f(QuonTest::sourceDir() + QStringLiteral("/resources/forms/forms.json"));
    if (!f.open(QIODevice::ReadOnly))
        return out;
    const QByteArray json = f.readAll();
    const FormSchema::Result gelesen = FormSchema::fromJson(json);
    if (!gelesen.schema)
        return out;
    QHash<QString, QJsonObject> notizen;  // "record\field" -> the field's object
    for (const QJsonValue& rv : QJsonDocument::fromJson(json).object().value(QStringLiteral("records")).toArray()) {
        const QJsonObject r = rv.toObject();
        for (const QJsonValue& fv : r.value(QStringLiteral("fields")).toArray())
            notizen.insert(r.value(QStringLiteral("path")).toString() + QLatin1Char('\\')
                               + fv.toObject().value(QStringLiteral("name")).toString(),
                           fv.toObject());
    }
    for (const auto& r : gelesen.schema->records()) {
        if (r->formNr < 2001 || r->formNr > 2039)
            continue;
        if (r->path.startsWith(QLatin1String("Va")) || r->path.startsWith(QLatin1String("Losst_"))
            || r->path.startsWith(QLatin1String("Lst_")))
            continue;
        const bool ehegatte = r->path.contains(QLatin1String("_[F]"));
        QString quelle = r->path;
        quelle.replace(QStringLiteral("_[F]"), QStringLiteral("_[M]"));
        for (const kxFieldSchema& fs : r->fields) {
            const QJsonObject o = notizen.value(quelle + QLatin1Char('\\') + fs.name);
            Feld feld{r->path, fs.name, o.value(QStringLiteral("type")).toString(), o.value(QStringLiteral("ledger")).toString(),
                      o.value(QStringLiteral("elster")).toString(), {}, quelle};
            if (ehegatte && fs.name.endsWith(QLatin1String(".Beide")))
                feld.elster.clear();  // the couple's own fields ("Beide") are sent once
            if (ehegatte && !feld.elster.isEmpty())
                feld.elster[6] = QLatin1Char('2');
            for (const kxFieldChoice& c : fs.choices)
                feld.choices << c.value;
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
    // A couple of small wages, the capital income the spouse's.
    if (art == QLatin1String("niedrigPaar")) {
        setze(fall, "Aa_[M]\\Aa0001_\\aa1_Familienstand", 1);
        setze(fall, "Aa_[M]\\Aa0006_\\aa6_Vorname", QStringLiteral("Max"));
        setze(fall, m + "Bruttoarbeitslohn", EuroType::fromCents(1000000));
        setze(fall, "Kap_[F]\\Kap0001_\\Kapitalertraege", EuroType::fromCents(500000));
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
    setze(fall, "Wk_[F]\\Wk0001_\\Entfernungskm", 20);
    setze(fall, "Wk_[F]\\Wk0001_\\Arbeitstage", 200);
    setze(fall, kind + "ki1_Vorname", QStringLiteral("Lina"));
    setze(fall, kind + "ki1_Geburtsdatum", zDate(15, 3, 2012));
    setze(fall, kind + "ki1_Kinderbetreuungskosten", EuroType::fromCents(300000));
    setze(fall, "Kap_[M]\\Kap0001_\\Kapitalertraege", EuroType::fromCents(200000));
    setze(fall, "R_[M]\\R0001_\\Rentenbetrag", EuroType::fromCents(1000000));
    setze(fall, "R_[M]\\R0001_\\Rentenbeginn", 2015);
    setze(fall, "R_[F]\\R0001_\\Rentenbetrag", EuroType::fromCents(800000));
    setze(fall, "R_[F]\\R0001_\\Rentenbeginn", 2012);
    setze(fall, "Ab_[M]\\Ab0001_\\Aufwendungen", EuroType::fromCents(600000));
    if (art == QLatin1String("gewerbe") || art == QLatin1String("gewerbesteuer")) {
        setze(fall, "Ge_[M]\\Ge0001_\\Gewinn", EuroType::fromCents(6000000));
        setze(fall, "Ge_[M]\\Ge0001_\\Messbetrag", EuroType::fromCents(124250));
    }
    if (art == QLatin1String("gewerbesteuer"))
        setze(fall, "Ge_[M]\\Ge0001_\\Gewerbesteuer", EuroType::fromCents(310625));
    // The spouse's business: (50,000 - 24,500) x 3.5 %, at a rate of 250 %.
    if (art == QLatin1String("gewerbeF") || art == QLatin1String("gewerbesteuerF")) {
        setze(fall, "Ge_[F]\\Ge0001_\\Gewinn", EuroType::fromCents(5000000));
        setze(fall, "Ge_[F]\\Ge0001_\\Messbetrag", EuroType::fromCents(89250));
    }
    if (art == QLatin1String("gewerbesteuerF"))
        setze(fall, "Ge_[F]\\Ge0001_\\Gewerbesteuer", EuroType::fromCents(223125));
    // A civil-servant pension in the wages whose allowance stays below its
    // maximum, so that its base, start and months each move it.
    if (art == QLatin1String("versorgung")) {
        setze(fall, m + "Versorgungsbezuege", EuroType::fromCents(3000000));
        setze(fall, m + "VersorgungBemessungsgrundlage", EuroType::fromCents(500000));
        setze(fall, m + "VersorgungBeginn", 2010);
        setze(fall, f + "Versorgungsbezuege", EuroType::fromCents(2000000));
        setze(fall, f + "VersorgungBemessungsgrundlage", EuroType::fromCents(400000));
        setze(fall, f + "VersorgungBeginn", 2012);
    }
    // A parent supported beyond the maximum: the months, the own income
    // and the contributions move the deduction.
    // Riester contributions whose deduction is taken and whose allowance
    // depends on the minimum contribution and the children.
    if (art == QLatin1String("riester")) {
        setze(fall, "Av_[M]\\Av0001_\\Beitraege", EuroType::fromCents(50000));
        setze(fall, "Av_[M]\\Av0001_\\EinnahmenVorjahr", EuroType::fromCents(4000000));
        setze(fall, "Av_[F]\\Av0001_\\Beitraege", EuroType::fromCents(50000));
        setze(fall, "Av_[F]\\Av0001_\\EinnahmenVorjahr", EuroType::fromCents(3000000));
    }
    if (art == QLatin1String("dhh")) {
        setze(fall, "Dhh_[M]\\Dhh0001_\\Unterkunftskosten", EuroType::fromCents(1440000));
        setze(fall, "Dhh_[M]\\Dhh0001_\\EntfernungHeimfahrt", 300);
        setze(fall, "Dhh_[M]\\Dhh0001_\\Heimfahrten", 40);
        setze(fall, "Dhh_[F]\\Dhh0001_\\Unterkunftskosten", EuroType::fromCents(1440000));
        setze(fall, "Dhh_[F]\\Dhh0001_\\EntfernungHeimfahrt", 300);
        setze(fall, "Dhh_[F]\\Dhh0001_\\Heimfahrten", 40);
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
    const bool ehegatte = record.contains(QLatin1String("_[F]"));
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
        return ehegatte ? QStringLiteral("niedrigPaar") : QStringLiteral("niedrig");
    // The trade-tax credit's amounts count only beside a business's profit.
    if (name == QLatin1String("Messbetrag"))
        return ehegatte ? QStringLiteral("gewerbeF") : QStringLiteral("gewerbe");
    if (name == QLatin1String("Gewerbesteuer"))
        return ehegatte ? QStringLiteral("gewerbesteuerF") : QStringLiteral("gewerbesteuer");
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
        return DatenTyp(f.name.startsWith(QLatin1String("ki1_")) ? zDate(15, 3, 2003) : zDate(10, 5, 1950));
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
    if (f.name == QLatin1String("ki1_Kindschaftsverhaeltnis"))
        return DatenTyp(3);  // a grandchild or stepchild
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
            QVERIFY2(ledger.value(row.datenpfad) == row.kennzahl,
                     qPrintable(row.kennzahl + QStringLiteral(" ") + row.datenpfad + QStringLiteral(": nicht im Formular vermerkt")));
        }
    }

    // The census of the forms (docs/formcensus.md) has a row for every field
    // of the income-tax pages, named by its path in the form set: an input's
    // row names its transmission number, a value left aside says so.
    void censusHasARowForEveryField()
    {
        QFile doc(QuonTest::sourceDir() + QStringLiteral("/docs/formcensus.md"));
        QVERIFY(doc.open(QIODevice::ReadOnly));
        const QStringList zeilen = QString::fromUtf8(doc.readAll()).split(QLatin1Char('\n'));
        const QList<Feld> alle = felder();
        QVERIFY(alle.size() > 100);
        for (const Feld& f : alle) {
            const QString pfad = QLatin1Char('`') + f.quelle + QLatin1Char('\\') + f.name + QLatin1Char('`');
            QString zeile;
            for (const QString& z : zeilen)
                if (z.startsWith(QLatin1Char('|')) && z.contains(pfad))
                    zeile = z;
            QVERIFY2(!zeile.isEmpty(), qPrintable(pfad + QStringLiteral(" fehlt in der Formularübersicht")));
            if (f.ledger == QLatin1String("berechnung") && !f.record.contains(QLatin1String("_[F]")))
                QVERIFY2(zeile.contains(f.elster), qPrintable(pfad + QStringLiteral(": Kennzahl ") + f.elster + QStringLiteral(" fehlt")));
            if (f.ledger == QLatin1String("ohne"))
                QVERIFY2(zeile.contains(QStringLiteral("Nicht berücksichtigt")), qPrintable(pfad));
        }
    }

    // A case that suggests a line the pages do not offer, or a value the
    // computation does not follow, names it under "Nicht berücksichtigt"
    // with its reason; the same case without the hint names nothing of it.
    void hintOfALineNotOffered_data()
    {
        QTest::addColumn<QString>("art");
        QTest::addColumn<QStringList>("werte");  // "path=d:dd.MM.yyyy", "=e:euros", "=i:number"
        QTest::addColumn<QString>("genannt");    // the entry named, the reason's words after a "|"; empty: none
        const QString ge = QStringLiteral("Ge_[M]\\Ge0001_\\");
        const QString aa = QStringLiteral("Aa_[M]\\Aa0001_\\");
        QTest::newRow("business without its trade tax") << "gewerbe" << QStringList()
                                                        << ge + QStringLiteral("Gewerbesteuer|§ 35 EStG");
        QTest::newRow("business with its trade tax") << "gewerbesteuer" << QStringList() << QString();
        QTest::newRow("profit below the allowance, no base amount")
            << "paar" << QStringList{ge + QStringLiteral("Gewinn=e:20000")} << QString();
        QTest::newRow("base amount without the profit's trade tax")
            << "paar" << QStringList{ge + QStringLiteral("Gewinn=e:20000"), ge + QStringLiteral("Messbetrag=e:100")}
            << ge + QStringLiteral("Gewerbesteuer|Hebesatz");
        // Each business its own: the second one's missing trade tax is named
        // with its instance, the first one's entered trade tax is not.
        QTest::newRow("second business without its trade tax")
            << "gewerbesteuer" << QStringList{QStringLiteral("Ge_[M]\\Ge0001_[1]\\Gewinn=e:40000")}
            << QStringLiteral("Ge_[M]\\Ge0001_[1]\\Gewerbesteuer|§ 35 EStG");
        QTest::newRow("spouse's business without its trade tax")
            << "paar" << QStringList{QStringLiteral("Ge_[F]\\Ge0001_\\Gewinn=e:60000")}
            << QStringLiteral("Ge_[F]\\Ge0001_\\Gewerbesteuer|§ 35 EStG");
        QTest::newRow("married, separated before the year")
            << "paar" << QStringList{aa + QStringLiteral("aa1_dauerndGetrenntSeit=d:01.05.2016")}
            << aa + QStringLiteral("aa1_dauerndGetrenntSeit|§ 26 Abs. 1 EStG");
        QTest::newRow("married, separated in the year")
            << "paar" << QStringList{aa + QStringLiteral("aa1_dauerndGetrenntSeit=d:01.05.2018")} << QString();
        QTest::newRow("status separated, separated in the year")
            << "paar" << QStringList{aa + QStringLiteral("aa1_Familienstand=i:4"), aa + QStringLiteral("aa1_dauerndGetrenntSeit=d:01.05.2018")}
            << aa + QStringLiteral("aa1_dauerndGetrenntSeit|§ 26 Abs. 1 EStG");
        QTest::newRow("status separated, separated before the year")
            << "paar" << QStringList{aa + QStringLiteral("aa1_Familienstand=i:4"), aa + QStringLiteral("aa1_dauerndGetrenntSeit=d:01.05.2016")}
            << QString();
        QTest::newRow("married, separated before the year ticked")
            << "paar" << QStringList{aa + QStringLiteral("aa1_dauerndGetrenntVorher=i:1")}
            << aa + QStringLiteral("aa1_dauerndGetrenntVorher|§ 26 Abs. 1 EStG");
        // A divorce in the year: a joint assessment may still be open (§26(1)).
        QTest::newRow("divorced in the year")
            << "allein" << QStringList{aa + QStringLiteral("aa1_Familienstand=i:3"), aa + QStringLiteral("aa1_GeschiedenSeit=d:15.06.2018")}
            << aa + QStringLiteral("aa1_GeschiedenSeit|§ 26 Abs. 1 EStG");
        QTest::newRow("divorced in the year, status still married")
            << "paar" << QStringList{aa + QStringLiteral("aa1_GeschiedenSeit=d:15.06.2018")}
            << aa + QStringLiteral("aa1_GeschiedenSeit|§ 26 Abs. 1 EStG");
        QTest::newRow("divorced in the year, separated before it")
            << "allein"
            << QStringList{aa + QStringLiteral("aa1_Familienstand=i:3"), aa + QStringLiteral("aa1_GeschiedenSeit=d:15.06.2018"),
                           aa + QStringLiteral("aa1_dauerndGetrenntVorher=i:1")}
            << QString();
        QTest::newRow("divorced in the year, separation date before it")
            << "allein"
            << QStringList{aa + QStringLiteral("aa1_Familienstand=i:3"), aa + QStringLiteral("aa1_GeschiedenSeit=d:15.06.2018"),
                           aa + QStringLiteral("aa1_dauerndGetrenntSeit=d:01.03.2017")}
            << QString();
        QTest::newRow("divorced before the year")
            << "allein" << QStringList{aa + QStringLiteral("aa1_Familienstand=i:3"), aa + QStringLiteral("aa1_GeschiedenSeit=d:15.06.2016")}
            << QString();
        QTest::newRow("former spouse remarried")
            << "allein" << QStringList{aa + QStringLiteral("_aa1_EhefrauWiederVerheiratet=i:1")}
            << aa + QStringLiteral("_aa1_EhefrauWiederVerheiratet|§ 32a Abs. 6 Nr. 2 EStG");
        QTest::newRow("profit in the cash book's income-surplus account")
            << "paar" << QStringList{QStringLiteral("Kont_[M]\\Eur0001_\\eur_Gewinn=e:30000")}
            << QStringLiteral("Kont_[M]\\Eur0001_\\eur_Gewinn|Anlage G");
        QTest::newRow("gain of a private sale")
            << "paar" << QStringList{QStringLiteral("SO_[M]\\Sos0001_\\VeraeusserungGrundstuecke=e:5000")}
            << QStringLiteral("SO_[M]\\Sos0001_\\VeraeusserungGrundstuecke|§ 23 EStG");
        QTest::newRow("child of age")
            << "paar" << QStringList{QStringLiteral("Ki_[M]\\Ki0000_\\Ki0001_{1}\\ki1_Geburtsdatum=d:15.03.1995")}
            << QStringLiteral("Ki_[M]\\Ki0000_\\Ki0001_{1}\\ki1_Geburtsdatum|§ 32 Abs. 4 EStG");
        QTest::newRow("child of age in November")
            << "paar" << QStringList{QStringLiteral("Ki_[M]\\Ki0000_\\Ki0001_{1}\\ki1_Geburtsdatum=d:20.11.2000")}
            << QStringLiteral("Ki_[M]\\Ki0000_\\Ki0001_{1}\\ki1_Geburtsdatum|§ 32 Abs. 4 EStG");
        QTest::newRow("child of age in December")
            << "paar" << QStringList{QStringLiteral("Ki_[M]\\Ki0000_\\Ki0001_{1}\\ki1_Geburtsdatum=d:02.12.2000")}
            << QString();
        QTest::newRow("grandchild or stepchild")
            << "paar" << QStringList{QStringLiteral("Ki_[M]\\Ki0000_\\Ki0001_{1}\\ki1_Kindschaftsverhaeltnis=i:3")}
            << QStringLiteral("Ki_[M]\\Ki0000_\\Ki0001_{1}\\ki1_Kindschaftsverhaeltnis|§ 32 Abs. 6 Satz 10 EStG");
        QTest::newRow("foster child")
            << "paar" << QStringList{QStringLiteral("Ki_[M]\\Ki0000_\\Ki0001_{1}\\ki1_Kindschaftsverhaeltnis=i:2")} << QString();
        QTest::newRow("child away in education")
            << "paar" << QStringList{QStringLiteral("Ki_[M]\\Ki0000_\\Ki0001_{1}\\ki1_darfAusbildungsfreibetrag=i:1")}
            << QStringLiteral("Ki_[M]\\Ki0000_\\Ki0001_{1}\\ki1_darfAusbildungsfreibetrag|§ 33a Abs. 2 EStG");
    }
    void hintOfALineNotOffered()
    {
        QFETCH(QString, art);
        QFETCH(QStringList, werte);
        QFETCH(QString, genannt);
        Steuer* fall = grundfall(art);
        for (const QString& w : werte) {
            const QString pfad = w.section(QLatin1Char('='), 0, 0);
            const QString wert = w.section(QLatin1Char('='), 1).mid(2);
            const QChar typ = w.section(QLatin1Char('='), 1).at(0);
            if (typ == QLatin1Char('d')) {
                const QDate d = QDate::fromString(wert, QStringLiteral("dd.MM.yyyy"));
                setze(fall, pfad, zDate(d.day(), d.month(), d.year()));
            } else if (typ == QLatin1Char('e')) {
                setze(fall, pfad, EuroType::fromCents(wert.toLongLong() * 100));
            } else {
                setze(fall, pfad, wert.toInt());
            }
        }
        TSteuer* t = rechne();
        QVERIFY(t);
        // What the result page shows: the entries of the computation's sheet.
        const QStringList texte = kx_nichtBeruecksichtigtTexte(kSlot);
        const QString eintrag = genannt.section(QLatin1Char('|'), 0, 0);
        const QStringList offen = t->nichtBeruecksichtigt();
        for (const QString& w : werte)
            QVERIFY2(!offen.contains(w.section(QLatin1Char('='), 0, 0)) || w.section(QLatin1Char('='), 0, 0) == eintrag,
                     qPrintable(offen.join(QLatin1Char(','))));
        for (const char* feld : {"Gewerbesteuer", "aa1_dauerndGetrenntSeit", "aa1_dauerndGetrenntVorher", "ki1_Geburtsdatum",
                                 "ki1_Kindschaftsverhaeltnis", "aa1_GeschiedenSeit"})
            for (const QString& o : offen)
                if (o.endsWith(QLatin1String(feld)))
                    QVERIFY2(o == eintrag, qPrintable(o));
        if (eintrag.isEmpty())
            return;
        QVERIFY2(offen.contains(eintrag), qPrintable(offen.join(QLatin1Char(','))));
        bool gezeigt = false;
        for (const QString& text : texte)
            gezeigt = gezeigt || (text.startsWith(eintrag) && text.contains(genannt.section(QLatin1Char('|'), 1)));
        QVERIFY2(gezeigt, qPrintable(texte.join(QLatin1Char('\n'))));
        // The hint changes no figure: the case computes as without it.
        const QStringList mit = ergebnis(t);
        for (const QString& w : werte)
            if (w.section(QLatin1Char('='), 0, 0) == eintrag) {
                QString record, field;
                Varlist::SeparatePath(eintrag, record, field, QLatin1Char('\\'), true);
                fall->GetDB(record)->getVar(field)->setValue(DatenTyp());
                QCOMPARE(ergebnis(rechne()), mit);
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

    // The businesses likewise: the second business's trade tax stays the
    // second's where the first has none, and each caps its own credit.
    void repeatedBusinessesKeepTheirInstance()
    {
        Steuer* fall = kx_neuesProjekt(kSlot);
        fall->setSteuerjahr(2018);
        setze(fall, "Aa_[M]\\Aa0001_\\aa1_Familienstand", 0);
        setze(fall, "Ge_[M]\\Ge0001_\\Gewinn", EuroType::fromCents(6000000));
        setze(fall, "Ge_[M]\\Ge0001_\\Messbetrag", EuroType::fromCents(124250));
        setze(fall, "Ge_[M]\\Ge0001_[1]\\Gewinn", EuroType::fromCents(4000000));
        setze(fall, "Ge_[M]\\Ge0001_[1]\\Messbetrag", EuroType::fromCents(54250));
        setze(fall, "Ge_[M]\\Ge0001_[1]\\Gewerbesteuer", EuroType::fromCents(162750));
        ElsterErrorList fehler;
        const QJsonObject satz = kltElsterCore::buildDatensatz(kSlot, BESITZER_STPFL, 1, 2018, fehler);
        QMultiMap<QString, int> nr;
        for (const QJsonValue& v : satz.value(QStringLiteral("felder")).toArray())
            nr.insert(v.toObject().value(QStringLiteral("kz")).toString(), v.toObject().value(QStringLiteral("nr")).toInt());
        QCOMPARE(nr.values(QStringLiteral("1300301")), QList<int>{1});
        QCOMPARE(nr.values(QStringLiteral("1300101")).size(), 2);
        TSteuer* t = rechne();
        QVERIFY(t);
        // docs/taxcalc.md (a trader with two businesses): the first taken
        // as 3.8 × 1,242.50, the second capped by its 1,627.50.
        QCOMPARE(t->euro(QStringLiteral("Par35.Betrieb[0].Anrechenbar")).cents(), qint64(472150));
        QCOMPARE(t->euro(QStringLiteral("Par35.Betrieb[1].Anrechenbar")).cents(), qint64(162750));
        QCOMPARE(t->euro(QStringLiteral("Par35.Ermaessigung")).cents(), qint64(634900));
        QCOMPARE(t->nichtBeruecksichtigt(), QStringList{QStringLiteral("Ge_[M]\\Ge0001_\\Gewerbesteuer")});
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
