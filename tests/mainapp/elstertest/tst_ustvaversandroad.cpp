// The ELSTER step of the calculation test on a cash-basis case, from the
// program's own start-up: quon in its test mode ("Calculation" with the
// sub-tests "ElsterCheckOhne", then "ElsterCheckVersand") on a case of 2018
// with bookings and two advance returns (the first quarter taken from the
// bookings, April entered) and a recapitulative statement, as a process of
// its own, against the local tax office. The check sends nothing; the
// submission sends each signed with the test certificate, and the office
// keeps all three.
#include <mainapp/filing/ustvaabgabe.h>
#include <platform/accounting/kontoglobal.h>
#include <platform/casefile/casefile.h>
#include <platform/core/datenbase.h>
#include <tests/mainapp/elstertest/elsterrun.h>
#include <tests/mainapp/eurcase.h>
#include <tests/mainapp/quonfixture.h>
#include <tests/support/testmain.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace {

bool writeCase(const QString& path)
{
    return EurCase::write(path, 2018,
                          {{QDate(2018, 1, 15), "8400", 119000, "Rechnung 2018-001"},
                           {QDate(2018, 2, 20), "1576", -3800, "Vorsteuer"},
                           {QDate(2018, 4, 15), "8400", 238000, "Rechnung 2018-002"}},
                          [](Steuer* steuer, KontoGlobal* book) {
                              auto va = [steuer](int n, int zeitraum) {
                                  DatenBase* r = steuer->GetDB(QStringLiteral("Va_[M]\\Va0010_{%1}").arg(n), true);
                                  r->getVar(QStringLiteral("va10_Zeitraum"), QString(), true)->setValue(DatenTyp(zeitraum));
                                  r->getVar(QStringLiteral("va10_Steuernummer"), QString(), true)
                                      ->setValue(DatenTyp(QStringLiteral("21/815/08150")));
                                  return r;
                              };
                              // The first quarter from the bookings, April entered.
                              DatenBase* quartal = va(1, 41);
                              va(2, 4)->getVar(QStringLiteral("va10_Kz81"), QString(), true)
                                  ->setValue(DatenTyp(EuroType::fromCents(200000)));
                              // A recapitulative statement of the first quarter.
                              DatenBase* zm = steuer->GetDB(QStringLiteral("Va_[M]\\Va0040_{1}"), true);
                              auto set = [zm](const char* name, const DatenTyp& v) {
                                  zm->getVar(QLatin1String(name), QString(), true)->setValue(v);
                              };
                              set("zm40_Zeitraum", DatenTyp(41));
                              set("zm40_UStIdNr", DatenTyp(QStringLiteral("DE123456789")));
                              set("zm40_UStIdNr1", DatenTyp(QStringLiteral("FR12345678901")));
                              set("zm40_Betrag1", DatenTyp(EuroType::fromCents(100000)));
                              return UStVAAbgabe::uebernahme(quartal, book) == 2;
                          });
}

// The log's lines that hold the text, for the failure message.
QString linesWith(const QString& log, const QString& text)
{
    return log.split(QLatin1Char('\n')).filter(text).join(QLatin1Char('\n'));
}

QList<QJsonObject> protocol(const QString& amtData)
{
    QList<QJsonObject> out;
    for (const QByteArray& line : ElsterRun::readAll(amtData + QStringLiteral("/protokoll.jsonl")).split('\n'))
        if (!line.trimmed().isEmpty())
            out << QJsonDocument::fromJson(line).object();
    return out;
}

} // namespace

class TestUStVAVersandRoad : public QObject
{
    Q_OBJECT
private slots:
    void advanceReturnsOfACashBasisCase()
    {
        if (QuonTest::sourceDir().isEmpty())
            QSKIP("QUON_SOURCE_DIR not set (run through ctest)");
        ElsterRun elster;
        QVERIFY(elster.base.isValid());
        QVERIFY(ElsterTestPki::make(elster.pki));
        QVERIFY(elster.startOffice());
        elster.writeTestConfiguration();
        QDir().mkpath(QFileInfo(elster.optionsFile).path());
        {
            QSettings options(elster.optionsFile, QSettings::IniFormat);
            options.setValue("Printer/ElsterSpool", elster.spool);
            options.setValue("Printer/ElsterAntwortZeit", 20000);
        }
        const QString fall = QDir(elster.faelle).filePath(QStringLiteral("Atelier 2018.quoneur"));
        {
            QuonFixture fixture;
            QVERIFY(writeCase(fall));
        }

        QString failed = elster.runQuon({"-TEST=IO:Calculation", "-IOTEST", "-SUBTEST=ElsterCheckOhne"}, fall, 180000);
        QVERIFY2(failed.isEmpty(), qPrintable(failed));
        QVERIFY2(!elster.logText.contains(QStringLiteral("wird noch nicht unterstützt")),
                 qPrintable(linesWith(elster.logText, QStringLiteral("unterstützt"))));
        QVERIFY2(!elster.logText.contains(QStringLiteral("fehlerhaft")), qPrintable(linesWith(elster.logText, QStringLiteral("fehlerhaft"))));
        QVERIFY(protocol(elster.amtData).isEmpty());

        failed = elster.runQuon({"-TEST=IO:Calculation", "-IOTEST", "-SUBTEST=ElsterCheckVersand"}, fall, 180000);
        QVERIFY2(failed.isEmpty(), qPrintable(failed));
        QVERIFY2(!elster.logText.contains(QStringLiteral("wird noch nicht unterstützt")),
                 qPrintable(linesWith(elster.logText, QStringLiteral("unterstützt"))));
        const QList<QJsonObject> seen = protocol(elster.amtData);
        QCOMPARE(seen.size(), 3);
        QCOMPARE(seen.value(0).value("zeitraum").toInt(), 41);
        // 19 % of 1.000 € less 38 € input tax; April: 19 % of 2.000 €.
        QCOMPARE(seen.value(0).value("kennzahlen").toObject().value("83").toDouble(), 15200.0);
        QCOMPARE(seen.value(1).value("zeitraum").toInt(), 4);
        QCOMPARE(seen.value(1).value("kennzahlen").toObject().value("83").toDouble(), 38000.0);
        QCOMPARE(seen.value(2).value("datenart").toInt(), 8);
        QCOMPARE(seen.value(2).value("zeitraum").toInt(), 41);
        QCOMPARE(seen.value(2).value("zeilen").toArray().size(), 1);
        for (const QJsonObject& s : seen) {
            QVERIFY(s.value("datenart").toInt() == 2 || s.value("datenart").toInt() == 8);
            QVERIFY(s.value("signiert").toBool());
            QCOMPARE(s.value("unterzeichner").toString(), QStringLiteral("Erika Musterfrau"));
        }
    }
};

QUON_TEST(TestUStVAVersandRoad)
#include "tst_ustvaversandroad.moc"
