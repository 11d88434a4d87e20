// Sample cases in the main window: the open road runs the generator when the
// sample page asked for it, a bad configuration is told and changes
// nothing, "Speichern" leaves a sample case alone and "Speichern unter"
// writes it as an ordinary case.
#include "casefixture.h"

#include <mainapp/commands/commandids.h>
#include <platform/casefile/samplecasegenerator.h>
#include <platform/core/globalinst.h>
#include <platform/services/interactiontest.h>
#include <tests/support/testmain.h>

#include <QDir>

using namespace KltServices::Interaction;

namespace {

// This record and field tell the tests which case is in memory: the ordinary cases are written
// with Olga or Carla, while the samples bring Thomas or Lukas.
const QString Stpfl = QStringLiteral("Aa_[M]\\Aa0001_");
const QString Vorname = QStringLiteral("aa1_Vorname");

QString shipped(const QString& name)
{
    return QuonTest::sourceDir() + QStringLiteral("/resources/samples/") + name;
}

// The sample page's request, in the income-tax mode of the configurations' year.
void requestSample()
{
    GlobalInst::instance().setSteuerjahr(2018);
    // The request is an option for the running program only. It stays set until an open uses it
    // up, which the tests check through generatorRequested().
    kxOptionsGlobal::updateOptionDataNotPersistent(DatenTyp(1), QStringLiteral("MusterfallGeneratorAktiv"),
                                                   QStringLiteral("Private"));
}

bool generatorRequested()
{
    return kxOptionsGlobal::getBoolOption(QStringLiteral("MusterfallGeneratorAktiv"), QStringLiteral("Private"));
}

// Sends the command straight to the window instead of through a menu, so its work is done when the
// result comes back. The event lives on the stack and is valid only during this call.
int run(kxQvkMainWindow& window, quint16 id)
{
    kxCommandEvt event(&window, id);
    return window.command(&event);
}

// The open case: saved as offen.quon.
QString openOrdinaryCase(CaseFixture& f)
{
    const QString file = f.writeCaseFile(QStringLiteral("offen.quon"), QStringLiteral("Olga"));
    // Loads directly into the active slot and not through the window's open road, so the window
    // doesn't learn the file name by itself; the next line has to set it.
    KLT::global::kx_ladenDB(file, ProjektIndex::activeIndex(), CaseFile::AlsFall, nullptr, 0);
    f.window->setFName(file);
    return file;
}

// The married sample, opened through the road.
void openSample(CaseFixture& f, const QString& name = QStringLiteral("konfigurator_verheiratet.conf2018"))
{
    requestSample();
    // Nothing is expected here, so a question or message while the sample is generated fails the
    // test.
    ScriptGuard script;
    // A failed QCOMPARE returns from this helper only. The calling test is marked as failed but
    // still runs on with whatever case is then open.
    QCOMPARE(f.window->openCaseFile(shipped(name), 0, false), 1);
    QVERIFY(script.verify());
}

} // namespace

class TestSampleCaseRoad : public QObject
{
    Q_OBJECT
private slots:
    void requestedOpenGeneratesTheSampleCase()
    {
        CaseFixture f;
        // An ordinary case with a file name is open first. The empty name checked below therefore
        // shows that the open dropped it, not that there was none.
        openOrdinaryCase(f);
        openSample(f);
        QCOMPARE(f.value(Stpfl, Vorname), QStringLiteral("Thomas"));
        QVERIFY(FallInfo::isMusterfall());
        // No file: nothing may be saved over the configuration.
        QCOMPARE(f.window->getFName(), QString());
        // One open uses the request up. If it stayed set, the next configuration would be
        // generated without the sample page having asked.
        QVERIFY(!generatorRequested());
        f.window->setMainCaption();
        QVERIFY2(f.window->titlebarText().startsWith(QStringLiteral("Musterfall - ")), qPrintable(f.window->titlebarText()));
    }

    // Opening a configuration without the sample page's request reads it as
    // what it is: no case file.
    void configurationWithoutRequestIsNoCase()
    {
        CaseFixture f;
        const QString open = openOrdinaryCase(f);
        // The pointer is kept to compare identity: the very same case object must still be in the
        // slot afterwards, not a reloaded one with equal content.
        Steuer* before = f.steuer();
        ScriptGuard script;
        script.expect(Kind::Message).title(QStringLiteral("Fehler")).text(QStringLiteral("keine Falldatei"))
            .answer(QStringLiteral("OK"));
        // openCaseFile answers 0 for a refused open and 1 for a successful one.
        QCOMPARE(f.window->openCaseFile(shipped(QStringLiteral("konfigurator_ledig.conf2018")), 0, false), 0);
        QVERIFY(script.verify());
        QCOMPARE(f.steuer(), before);
        QCOMPARE(f.window->getFName(), open);
        QVERIFY(!FallInfo::isMusterfall());
    }

    // The request is for a configuration only: a case file opens as always.
    void caseFileWithRequestOpensAsTheCase()
    {
        CaseFixture f;
        // The year has to be set here because the case file is written before requestSample() sets
        // the same year.
        GlobalInst::instance().setSteuerjahr(2018);
        const QString file = f.writeCaseFile(QStringLiteral("fall.quon"), QStringLiteral("Carla"));
        requestSample();
        ScriptGuard script;
        QCOMPARE(f.window->openCaseFile(file, 0, false), 1);
        QVERIFY(script.verify());
        QCOMPARE(f.value(Stpfl, Vorname), QStringLiteral("Carla"));
        // In contrast to a generated sample, the case keeps its file name, so a later save has a
        // target.
        QCOMPARE(f.window->getFName(), file);
        QVERIFY(!FallInfo::isMusterfall());
    }

    void badConfigurationIsToldAndKeepsTheOpenCase_data()
    {
        QTest::addColumn<QByteArray>("bytes");   // null: the file is missing
        QTest::addColumn<QString>("fragment");
        QTest::newRow("missing") << QByteArray() << "wurde nicht gefunden";
        // The text breaks off inside a key, so it can't be parsed at all. The next row is valid
        // JSON whose title is the number 7, and there the message has to name the field.
        QTest::newRow("damaged") << QByteArray("{\"format\": \"quon-musterfall\", \"version\": 1, \"ti")
                                 << "ist beschädigt";
        QTest::newRow("wrong type") << QByteArray("{\"format\": \"quon-musterfall\", \"version\": 1, \"title\": 7}")
                                    << "title: ein Text";
    }
    void badConfigurationIsToldAndKeepsTheOpenCase()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, fragment);
        CaseFixture f;
        const QString open = openOrdinaryCase(f);
        Steuer* before = f.steuer();
        const QString config = f.path(QStringLiteral("konfigurator_ledig.conf2018"));
        // A null array means that no file is written, which gives the "missing" row. The test is
        // isNull() and not isEmpty(), so a row with an empty but existing file could be added.
        if (!bytes.isNull())
            CaseFixture::writeBytes(config, bytes);
        requestSample();
        ScriptGuard script;
        script.expect(Kind::Message).title(QStringLiteral("Fehler")).text(fragment).answer(QStringLiteral("OK"));
        QCOMPARE(f.window->openCaseFile(config, 0, false), 0);
        QVERIFY(script.verify());
        // The script matched only the row's fragment. This checks that the same message also says
        // that it is about a sample case.
        QVERIFY(script.asked().first().text.contains(QStringLiteral("Musterfalls")));
        QCOMPARE(f.steuer(), before);
        // The same pointer alone would not show a case that was changed in place, so its content
        // is checked too.
        QCOMPARE(f.value(Stpfl, Vorname), QStringLiteral("Olga"));
        QCOMPARE(f.window->getFName(), open);
        QVERIFY(!FallInfo::isMusterfall());
        // The request was for that one open.
        QVERIFY(!generatorRequested());
    }

    void saveLeavesTheSampleCaseAlone()
    {
        CaseFixture f;
        openSample(f);
        // Gives the save something to write; without a change, an untouched folder would prove
        // less.
        f.setValue(Stpfl, Vorname, QStringLiteral("Geändert"));
        ScriptGuard script;   // no question, no message
        // The command answers 1 although no file is written.
        QCOMPARE(run(*f.window, cmd::Save), 1);
        QVERIFY(script.verify());
        QVERIFY(QDir(f.folder).entryList(QDir::Files).isEmpty());
        QCOMPARE(f.window->getFName(), QString());
        QVERIFY(FallInfo::isMusterfall());
    }

    void saveAsWritesAnOrdinaryCase()
    {
        CaseFixture f;
        openSample(f, QStringLiteral("konfigurator_banking.conf2018"));
        const QString chosen = f.path(QStringLiteral("Meier.quon"));
        ScriptGuard script;
        script.expect(Kind::FileSave).answerValue(chosen);
        // The order matters: the file is chosen first, then the password protection is offered.
        // "Nein" keeps the file readable by the plain load further down.
        script.expect(Kind::Message).title("Kennwortschutz").answer("Nein");
        QCOMPARE(run(*f.window, cmd::FirstSave), 1);
        QVERIFY(script.verify());

        QCOMPARE(f.window->getFName(), chosen);
        QVERIFY(!FallInfo::isMusterfall());
        QVERIFY(!FallInfo::activeProperties().contains(QStringLiteral("BankingFall")));
        const CaseFile::HeaderResult head = CaseFile::readHeader(chosen);
        QCOMPARE(head.error, int(CaseFile::Ok));
        // The marks must be gone from the written header as well as from memory, or the file would
        // come back as a sample when it is opened.
        for (const QString& key : SampleCaseGenerator::sampleMarkKeys())
            QVERIFY2(!head.fileProperties.contains(key), qPrintable(key));
        // The stored name is the bare file name without its folder.
        QCOMPARE(head.fileProperties.value(QLatin1String(FallInfo::KeyName)).toQString(), QStringLiteral("Meier.quon"));

        // It loads back as an ordinary case with the sample's data.
        kx_neuesProjekt(ProjektIndex::activeIndex());
        // The slot and the file properties are emptied first, so that what is checked below can
        // only come from the file.
        kxOptionsGlobal::clearFileProperties();
        // This load answers 0 for success, unlike openCaseFile with its 1.
        QCOMPARE(KLT::global::kx_ladenDB(chosen, ProjektIndex::activeIndex(), CaseFile::AlsFall, nullptr, 0), 0);
        QCOMPARE(f.value(Stpfl, Vorname), QStringLiteral("Lukas"));
        QCOMPARE(f.value(QStringLiteral("Ad_[M]\\Sks0001_\\Buchung{1}"), QStringLiteral("Gegenpartei")),
                 QStringLiteral("Wohnungsbau Frankfurt eG"));
        QVERIFY(!FallInfo::isMusterfall());
    }

    void cancelledSaveAsKeepsTheSample()
    {
        CaseFixture f;
        openSample(f);
        ScriptGuard script;
        script.expect(Kind::FileSave).cancel();
        // A cancelled file choice still answers 1, so the result can't tell whether a file was
        // written; the checks below do that.
        QCOMPARE(run(*f.window, cmd::FirstSave), 1);
        QVERIFY(script.verify());
        QCOMPARE(f.window->getFName(), QString());
        QVERIFY(FallInfo::isMusterfall());
        QVERIFY(QDir(f.folder).entryList(QDir::Files).isEmpty());
    }

    // A save-as that cannot write leaves the case a sample without a file.
    void failedSaveAsKeepsTheSample()
    {
        CaseFixture f;
        openSample(f);
        // The folder "fehlt" is never created, so the write must fail after the file was chosen.
        const QString chosen = f.path(QStringLiteral("fehlt/Becker.quon"));
        ScriptGuard script;
        script.expect(Kind::FileSave).answerValue(chosen);
        script.expect(Kind::Message).title("Kennwortschutz").answer("Nein");
        script.expect(Kind::Message).title(QStringLiteral("Fehler")).text(QStringLiteral("existiert nicht"))
            .answer(QStringLiteral("OK"));
        // After the error the file choice comes up again. The whole sequence is choice, password
        // question, error, choice; the cancel ends it.
        script.expect(Kind::FileSave).cancel();
        run(*f.window, cmd::FirstSave);
        QVERIFY(script.verify());
        QCOMPARE(f.window->getFName(), QString());
        QVERIFY(FallInfo::isMusterfall());
    }
};

QUON_TEST(TestSampleCaseRoad)
#include "tst_samplecaseroad.moc"
