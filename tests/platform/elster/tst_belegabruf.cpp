// The certificate retrieval: the data set's form, the takeover into the
// employer's record with its hints, and the signed request answered by the
// local tax office with the signer's certificates only.
#include "elsterfixture.h"
#include "elstertestpki.h"

#include <platform/core/incomekindrecords.h>
#include <platform/core/kxformfield.h>
#include <platform/elster/belegabruf.h>
#include <tests/support/testmain.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QTemporaryDir>

namespace {

// Builds a certificate for 2018 with the wage first and the tax second. Amounts are in cents:
// 4312000 is 43,120.00 euros. Tests that need other values overwrite them afterwards.
kltVaStDaten lohnsteuer(const QString& id, const QString& arbeitgeber, qint64 brutto, qint64 lohnsteuer)
{
    kltVaStDaten d;
    d.id = id;
    d.art = QStringLiteral("Lohnsteuerbescheinigung");
    d.datenuebermittler = arbeitgeber;
    d.uebermittelt = QDate(2019, 2, 21);
    d.jahr = 2018;
    d.werte = {{QStringLiteral("Bruttoarbeitslohn"), brutto}, {QStringLiteral("Lohnsteuer"), lohnsteuer}};
    return d;
}

// Gives -1 for a missing record as well as for a missing variable, so neither can pass for an
// amount of zero.
qint64 cents(const DatenBase* r, const char* name)
{
    const Variable* v = r ? r->getVar(QString::fromLatin1(name)) : nullptr;
    return v ? v->toEuro().cents() : -1;
}

// Keeps the order of the child list, since the takeover test addresses employers by their index.
// Children of other classes are skipped, and a case without the parent record gives an empty list.
QList<DatenBase*> employers(Steuer* s)
{
    QList<DatenBase*> list;
    if (DatenBase* p = s->GetDB(QStringLiteral("Ad_[M]\\Sts0000_")))
        for (DatenBase* c : p->GetChildlist())
            if (c->getClassName() == QLatin1String("Sts0003_"))
                list << c;
    return list;
}

// True only if the file opened and at least one byte was written. The file is closed on return, so
// a process started later reads it whole.
bool writeJson(const QString& path, const QJsonObject& o)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(QJsonDocument(o).toJson()) > 0;
}

} // namespace

// Follows a certificate from its JSON form into the case and from the local tax office back to the
// caller. The takeover tests build a certificate by hand, pass it to uebernehmen and then read
// both the employer's record and the list of certificates the case keeps; uebernehmen also writes
// its hints into the certificate it is given. The request tests run abrufen through a spool
// folder, with an office process behind it or with none. Tests that need a case fill the sample
// case themselves, as there is no common init.
class TestBelegabruf : public QObject
{
    Q_OBJECT
private slots:
    void dataSetReadsBack_data()
    {
        QTest::addColumn<QString>("betrag");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<qint64>("cents");
        QTest::newRow("euros and cents") << "43120.50" << true << qint64(4312050);
        QTest::newRow("whole euros") << "812" << true << qint64(81200);
        QTest::newRow("negative") << "-12.30" << true << qint64(-1230);
        // An amount takes a dot and either no decimals or two. A comma or a single decimal makes
        // the whole data set unreadable, rather than being read as 12 or 12.30.
        QTest::newRow("comma") << "12,30" << false << qint64(0);
        QTest::newRow("one decimal") << "12.3" << false << qint64(0);
        QTest::newRow("text") << "viel" << false << qint64(0);
    }
    void dataSetReadsBack()
    {
        QFETCH(QString, betrag);
        QFETCH(bool, ok);
        QFETCH(qint64, cents);
        // Starts from a valid object and replaces nothing but its values, so the amount is the
        // only possible reason for a refusal.
        QJsonObject o = lohnsteuer(QStringLiteral("L1"), QStringLiteral("Hafen GmbH"), 1, 1).toJsonObject();
        o.insert(QStringLiteral("werte"), QJsonArray{QJsonObject{{QStringLiteral("feld"), QStringLiteral("Bruttoarbeitslohn")},
                                                                 {QStringLiteral("betrag"), betrag}}});
        bool read = false;
        const kltVaStDaten d = kltVaStDaten::fromJsonObject(o, &read);
        QCOMPARE(read, ok);
        if (ok) {
            QCOMPARE(d.wert(QStringLiteral("Bruttoarbeitslohn")), cents);
            // A refused data set has no content worth comparing, so the way back to JSON is
            // checked for accepted ones only.
            QCOMPARE(kltVaStDaten::fromJsonObject(d.toJsonObject()), d);
        }
    }

    // Where a wage-tax certificate goes: the employer named like the
    // sender, else the only unnamed employer, else a new one.
    void takeoverFindsTheEmployer_data()
    {
        QTest::addColumn<QStringList>("names");   // employers before; "" unnamed
        QTest::addColumn<int>("target");          // index of the record filled
        QTest::addColumn<int>("count");           // employers after
        QTest::newRow("the only unnamed one") << QStringList{""} << 0 << 1;
        QTest::newRow("named like the sender") << QStringList{"Bäckerei Korn", "Hafen GmbH"} << 1 << 2;
        QTest::newRow("name case ignored") << QStringList{"HAFEN GMBH"} << 0 << 1;
        QTest::newRow("two unnamed: a new one") << QStringList{"", ""} << 2 << 3;
        QTest::newRow("another employer: a new one") << QStringList{"Bäckerei Korn"} << 1 << 2;
        QTest::newRow("none yet") << QStringList{} << 0 << 1;
    }
    void takeoverFindsTheEmployer()
    {
        QFETCH(QStringList, names);
        QFETCH(int, target);
        QFETCH(int, count);
        Steuer* s = ElsterTest::fillSampleCase();
        // The parent record is fetched before the sample's own wage record is released, so the new
        // employers have a place to go. After the release the names of the row are the only
        // employers in the case.
        DatenBase* p = s->GetDB(QStringLiteral("Ad_[M]\\Sts0000_"), true);
        DatenBase* first = s->GetDB(QStringLiteral("Ad_[M]\\Sts0000_\\Sts0003_"));
        DatenBase::release(first);
        for (int i = 0; i < names.size(); ++i) {
            DatenBase* r = p->GetDB(QStringLiteral("Sts0003_[%1]").arg(i), true);
            // Every employer starts with a wage of its own, 1,000.00 then 2,000.00 euros, so
            // filling an existing record replaces an amount and has to leave a hint.
            r->getVar(QStringLiteral("Bruttoarbeitslohn"), QString(), true)->setValue(EuroType::fromCents(100000 * (i + 1)));
            // An unnamed employer gets no name variable at all, rather than one with an empty
            // text.
            if (!names.at(i).isEmpty())
                r->getVar(QStringLiteral("Arbeitgeber"), QString(), true)->setValue(names.at(i));
        }
        kltVaStDaten d = lohnsteuer(QStringLiteral("L1"), QStringLiteral("Hafen GmbH"), 4312000, 635000);
        QString why;
        // The call changes d: the hints checked below are written into it, so the same object must
        // be used afterwards.
        QVERIFY2(Prt_().uebernehmen(d, &why), qPrintable(why));
        const QList<DatenBase*> after = employers(s);
        // With two unnamed employers the choice is ambiguous, so neither is touched: the new
        // record gets index 2 and the count rises to 3.
        QCOMPARE(after.size(), count);
        DatenBase* filled = after.at(target);
        QCOMPARE(cents(filled, "Bruttoarbeitslohn"), qint64(4312000));
        QCOMPARE(cents(filled, "Lohnsteuer"), qint64(635000));
        QCOMPARE(filled->getVar(QStringLiteral("Arbeitgeber"))->toQString(), QStringLiteral("Hafen GmbH"));
        // The filled record carries the certificate's hash, which ties its amounts to the
        // certificate they came from.
        QVERIFY(filled->getVaStBelegHashList().contains(d.hash()));
        // The certificate is marked as the tax office's; the others are not.
        for (DatenBase* e : after) {
            auto* certificate = dynamic_cast<Sts0003_*>(e);
            QVERIFY(certificate);
            QCOMPARE(certificate->isAusVorausgefuellterErklaerung(), e == filled);
        }
        // A replaced amount leaves a hint; a new record none.
        QCOMPARE(d.hinweise.size(), target < names.size() ? 1 : 0);
        // The case keeps the certificate as taken over.
        const QList<kltVaStDaten> kept = Prt_().getVaStDaten();
        // Read through a new object, so the list comes from the case and not from the one that did
        // the takeover.
        QCOMPARE(kept.size(), 1);
        QVERIFY(kept.first().uebernommen);
        QCOMPARE(Prt_().getVastDUEHintInfoList(QStringList()), d.hinweise);
    }

    // The office's values are checked as typed ones: a wage tax above the
    // wage and a negative share stay out and are told with the reason; the
    // record keeps what it held.
    void refusedValuesAreToldNotStored()
    {
        kxRecordSchema lohn;
        lohn.path = QStringLiteral("Ad_[M]\\Sts0000_\\Sts0003_");
        lohn.title = QStringLiteral("Lohnsteuerbescheinigung");
        // Builds the schema of one amount field. A bounded one must be at least 0 and at most the
        // value of the wage field, which is named here and not given as a number.
        const auto amount = [](const char* name, const char* label, bool bounded) {
            kxFieldSchema f;
            f.name = QString::fromLatin1(name);
            f.type = kxFieldType::Amount;
            f.label = QString::fromUtf8(label);
            if (bounded) {
                f.minimum = 0;
                f.notAbove = QStringLiteral("Bruttoarbeitslohn");
            }
            return f;
        };
        // The wage has no bound of its own because the other three are measured against it.
        lohn.fields = {amount("Bruttoarbeitslohn", "Bruttoarbeitslohn", false),
                       amount("Lohnsteuer", "Einbehaltene Lohnsteuer", true),
                       amount("KrankenversicherungAN", "Arbeitnehmeranteil Krankenversicherung", true),
                       amount("RentenversicherungAN", "Arbeitnehmeranteil Rentenversicherung", true)};
        // The hook holds a reference to the local schema, so it must be taken out before this
        // function returns; a later lookup would otherwise read a destroyed object.
        kxFormSchemas::setRecordSchemaHook([&lohn](const QString& path) -> const kxRecordSchema* {
            return path.contains(QLatin1String("Sts0003_")) ? &lohn : nullptr;
        });
        Steuer* s = ElsterTest::fillSampleCase();
        DatenBase* record = s->GetDB(QStringLiteral("Ad_[M]\\Sts0000_\\Sts0003_"));
        record->getVar(QStringLiteral("Arbeitgeber"), QString(), true)->setValue(DatenTyp(QStringLiteral("Hafen GmbH")));
        // A tax of 300.00 euros is in the record beforehand, so a refusal can be seen to leave the
        // old value and not an empty one.
        record->getVar(QStringLiteral("Lohnsteuer"), QString(), true)->setValue(DatenTyp(EuroType::fromCents(30000)));
        // The wage comes last in the office's list: it is still taken first.
        kltVaStDaten d = lohnsteuer(QStringLiteral("L1"), QStringLiteral("Hafen GmbH"), 100000, 150000);
        // The tax of 1,500.00 exceeds the new wage of 1,000.00 but not the sample's 42,350.00.
        // Checked in list order it would be compared with the old wage and accepted, which is why
        // the wage has to go in first.
        d.werte = {{QStringLiteral("Lohnsteuer"), 150000}, {QStringLiteral("KrankenversicherungAN"), -1000},
                   {QStringLiteral("RentenversicherungAN"), 9300}, {QStringLiteral("Bruttoarbeitslohn"), 100000}};
        // The result is kept and checked after the hook is gone, since a failing check returns at
        // once and would leave the hook in place for later tests.
        const bool taken = Prt_().uebernehmen(d);
        kxFormSchemas::setRecordSchemaHook(nullptr);
        QVERIFY(taken);
        QCOMPARE(cents(record, "Bruttoarbeitslohn"), qint64(100000));
        QCOMPARE(cents(record, "RentenversicherungAN"), qint64(9300));
        QCOMPARE(cents(record, "Lohnsteuer"), qint64(30000));
        // A refused value may leave no variable or an empty one; both mean that nothing was
        // stored.
        QVERIFY(!record->getVar(QStringLiteral("KrankenversicherungAN"))
                || record->getVar(QStringLiteral("KrankenversicherungAN"))->isEmptyValue());
        QCOMPARE(d.hinweise.size(), 3);  // the wage replaced, two refused
        QVERIFY2(d.hinweise.contains(QStringLiteral(
                     "Hafen GmbH, Einbehaltene Lohnsteuer: 1.500,00 € laut Bescheinigung wurde nicht übernommen. "
                     "1.500,00 € ist mehr als Bruttoarbeitslohn (1.000,00 €); das kann nicht sein. Bitte prüfen Sie die Beträge.")),
                 qPrintable(d.hinweise.join('\n')));
        QVERIFY2(d.hinweise.join('\n').contains(QStringLiteral(
                     "Hafen GmbH, Arbeitnehmeranteil Krankenversicherung: -10,00 € laut Bescheinigung wurde nicht übernommen. "
                     "Bitte geben Sie einen Betrag ab 0 € ein")),
                 qPrintable(d.hinweise.join('\n')));
    }

    void unknownKindIsKeptWithAHint()
    {
        Steuer* s = ElsterTest::fillSampleCase();
        kltVaStDaten d;
        d.id = QStringLiteral("KV1");
        d.art = QStringLiteral("Beiträge zur Kranken- und Pflegeversicherung");
        d.datenuebermittler = QStringLiteral("Krankenkasse");
        d.jahr = 2018;
        // Uses a field name the wage record has too, with 99 cents, so a takeover that ignored the
        // kind would show up as a changed wage below.
        d.werte = {{QStringLiteral("Bruttoarbeitslohn"), 99}};
        // The takeover succeeds although no field is filled: keeping the certificate counts, and
        // the hint tells the user that the rest is manual work.
        QVERIFY(Prt_().uebernehmen(d));
        // Nothing of it reached the wage records.
        QCOMPARE(cents(s->GetDB(QStringLiteral("Ad_[M]\\Sts0000_\\Sts0003_")), "Bruttoarbeitslohn"), qint64(4235000));
        QCOMPARE(d.hinweise.size(), 1);
        QVERIFY(d.hinweise.first().contains(QStringLiteral("nicht automatisch")));
        // Taking it over again replaces it instead of adding a second.
        QVERIFY(Prt_().uebernehmen(d));
        QCOMPARE(Prt_().getVaStDaten().size(), 1);
    }

    // The office answers a signed request with the signer's certificates of
    // the year only, and refuses a certificate of a foreign CA.
    void officeAnswersTheSigner_data()
    {
        QTest::addColumn<QString>("pfx");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<QStringList>("ids");
        QTest::newRow("own certificate") << "user.pfx" << true << QStringList{"L-2018"};
        QTest::newRow("foreign CA") << "foreign.pfx" << false << QStringList{};
        QTest::newRow("expired") << "expired.pfx" << false << QStringList{};
    }
    void officeAnswersTheSigner()
    {
        QFETCH(QString, pfx);
        QFETCH(bool, ok);
        QFETCH(QStringList, ids);
        QTemporaryDir dir;
        const QString pki = dir.filePath(QStringLiteral("pki"));
        const QString amtData = dir.filePath(QStringLiteral("amt"));
        // The office's data folder needs its subfolder before the files are written, as opening a
        // file does not create folders.
        QVERIFY(QDir().mkpath(pki) && QDir().mkpath(amtData + QStringLiteral("/bescheinigungen")));
        QVERIFY(ElsterTestPki::make(pki));
        QJsonObject own = lohnsteuer(QStringLiteral("L-2018"), QStringLiteral("Hafen GmbH"), 4312000, 635000).toJsonObject();
        // The holder is added to the JSON by hand because the certificate built above does not set
        // it; the office compares it with the signer.
        own.insert(QStringLiteral("inhaber"), QStringLiteral("Erika Musterfrau"));
        QJsonObject older = lohnsteuer(QStringLiteral("L-2017"), QStringLiteral("Hafen GmbH"), 1, 1).toJsonObject();
        older.insert(QStringLiteral("inhaber"), QStringLiteral("Erika Musterfrau"));
        // Replaces the year 2018 set by the helper, so this certificate has the right holder and
        // differs by its year.
        older.insert(QStringLiteral("jahr"), 2017);
        QJsonObject other = lohnsteuer(QStringLiteral("X-2018"), QStringLiteral("Werft AG"), 1, 1).toJsonObject();
        // Right year but another holder. Together with the previous one it shows that both
        // conditions are applied.
        other.insert(QStringLiteral("inhaber"), QStringLiteral("Otto Nachbar"));
        QVERIFY(writeJson(amtData + QStringLiteral("/bescheinigungen/a.json"), own));
        QVERIFY(writeJson(amtData + QStringLiteral("/bescheinigungen/b.json"), older));
        QVERIFY(writeJson(amtData + QStringLiteral("/bescheinigungen/c.json"), other));
        ElsterTestPki::FinanzamtProcess amt;
        const QString spool = dir.filePath(QStringLiteral("spool"));
        // The office gets this one CA to check signatures against, so a certificate issued by
        // another CA fails there.
        QVERIFY(amt.start(spool, QDir(pki).filePath(QStringLiteral("ca.pem")), amtData));
        ElsterTest::fillSampleCase();
        // Must be the folder the office was started with, since requests and answers pass through
        // it.
        ElsterTest::setSpool(spool);

        kltElsterCertificate cert;
        cert.setConfiguration(ElsterAPI::CertificateConfiguration(
            ElsterAPI::CertificateMedium(QDir(pki).filePath(pfx)), QStringLiteral("123456")));
        kltBelegabrufCore core;
        QList<kltVaStDaten> belege;
        // In the refused rows the list must stay empty as well, which the comparison of the ids
        // below checks.
        QCOMPARE(core.abrufen(BESITZER_STPFL, 2018, cert, belege), ok);
        QStringList got;
        for (const kltVaStDaten& b : belege)
            got << b.id;
        QCOMPARE(got, ids);
        QCOMPARE(core.getErrorList().isEmpty(), ok);
        // The PIN is gone from the certificate after the call, in the refused rows too, so another
        // request needs it set again.
        QVERIFY(!cert.configuration().hasPin());
        // The refused rows leave the list empty, and first() must not be called on an empty list.
        if (ok)
            QCOMPARE(belege.first().wert(QStringLiteral("Lohnsteuer")), qint64(635000));
    }

    void requestWithoutCertificateIsNotSent()
    {
        QTemporaryDir dir;
        ElsterTest::fillSampleCase();
        // No office runs here: the call has to fail by itself before anything is put into the
        // spool.
        ElsterTest::setSpool(dir.filePath(QStringLiteral("spool")));
        kltElsterCertificate none;
        kltBelegabrufCore core;
        QList<kltVaStDaten> belege;
        QVERIFY(!core.abrufen(BESITZER_STPFL, 2018, none, belege));
        QVERIFY(core.getErrorList().first().getFehlertext().contains(QStringLiteral("Zertifikat")));
        // A folder that was not created counts as empty too, so this holds whether or not the
        // outgoing folder exists.
        QVERIFY(QDir(dir.filePath(QStringLiteral("spool/ausgang"))).isEmpty());
    }
};

QUON_TEST(TestBelegabruf)
#include "tst_belegabruf.moc"
