// A user's road from the start center to a takeover source, through the
// program's own start-up: "Öffnen", "Computer durchsuchen" with last year's
// case is refused and names the file; "Datenübernahme" with the same file
// hands it to the mode switch as the takeover source.
#include <platform/casefile/casefile.h>
#include <platform/core/globalinst.h>
#include <platform/core/optiongroup.h>
#include <platform/core/optionsglobal.h>
#include <platform/core/project.h>
#include <platform/gui/overlaywizard.h>
#include <platform/services/interactiontest.h>
#include <tests/mainapp/programrun.h>
#include <tests/mainapp/quonfixture.h>
#include <tests/support/testmain.h>

#include <QAbstractButton>
#include <QDir>
#include <QFileInfo>

namespace Interaction = KltServices::Interaction;
namespace Kind = Interaction::Kind;
using namespace QuonProgramRun;

namespace {

// Last year's case of the income-tax mode, written before the program starts.
QString writePreviousYearCase(const QString& path)
{
    Steuer* s = kx_neuesProjekt(9);
    s->setModi(EST);
    s->setSteuerjahr(2017);
    s->GetDB(QStringLiteral("Aa_[M]\\Aa0001_"), true)
        ->getVar(QStringLiteral("aa1_Vorname"), QString(), true)
        ->setValue(DatenTyp(QStringLiteral("Erika")));
    const DB_ERROR r = KLT::global::kx_sichernDB(path, 9);
    DeleteSteuerPtr(true, 9);
    return r == 0 ? path : QString();
}

QString privateText(const QString& key)
{
    return kxOptionsGlobal::getOptionData(key, QStringLiteral("Private")).toQString();
}

} // namespace

class TestTakeoverStartRoad : public QObject
{
    Q_OBJECT
private slots:
    void init() { QuonTest::skipWithoutSourceTree(); }

    void previousYearCaseRefusedThenTakenOver()
    {
        QuonFixture fixture;
        QDir().mkpath(fixture.dir.filePath(QStringLiteral("Fälle 2017")));
        const QString file =
            writePreviousYearCase(fixture.dir.filePath(QStringLiteral("Fälle 2017/Erika 2017.quon")));
        QVERIFY(!file.isEmpty());
        const QString native = QDir::toNativeSeparators(QFileInfo(file).absoluteFilePath());

        Interaction::ScriptGuard script;
        script.expect(Kind::FileOpen).answerValue(file);
        script.expect(Kind::Message).title(QStringLiteral("Fehler")).text(native + QStringLiteral(" kann nicht geladen werden, da es sich um eine Vorjahresdatei"))
            .answer(QStringLiteral("OK"));
        script.expect(Kind::FileOpen).answerValue(file);
        // The takeover wizard shows for the loaded source; the user cancels it.
        script.expect(Kind::Dialog).title(QStringLiteral("Datenübernahme")).onDialog([](QDialog* host) {
            if (auto* wizard = host->findChild<kltOverlayWizzardDialog*>())
                wizard->cancel();
            return host->result();
        });

        ProgramRun run;
        quint32 modesBefore = 0;
        quint32 availableBefore = 0;
        run.then([&] {
               modesBefore = KLT::Project::getCurrentModi();
               availableBefore = KLT::Project::getAvailibleModi();
               run.check(startCenterShown(), QStringLiteral("Startcenter zu Beginn"));
               run.check(clickChild(startCenter(), QStringLiteral("Öffnen")), QStringLiteral("Knopf Öffnen"));
           })
            .then([&] {
                run.check(clickChild(openDialog(), QStringLiteral("Computer durchsuchen")),
                          QStringLiteral("Computer durchsuchen im Öffnen-Dialog"));
            })
            .then([] {})
            .then([&] {
                run.check(startCenterShown(), QStringLiteral("Startcenter nach der Ablehnung"));
                run.check(KLT::Project::getCurrentModi() == modesBefore
                              && KLT::Project::getAvailibleModi() == availableBefore,
                          QStringLiteral("Programmarten wiederhergestellt"));
                run.check(mainWindow()->getFName().isEmpty(), QStringLiteral("keine Datei geöffnet"));
                // The takeover wizards renew the caption by the slot's name.
                run.check(QMetaObject::invokeMethod(mainWindow(), "setMainCaption", Qt::DirectConnection),
                          QStringLiteral("Titelleiste über den Namen setMainCaption erneuerbar"));
                if (openDialog())
                    openDialog()->close();
                run.check(clickChild(startCenter(), QStringLiteral("Datenübernahme")),
                          QStringLiteral("Knopf Datenübernahme"));
            })
            .then([&] {
                run.check(openDialog() && openDialog()->type() == OpenDialog::Takeover,
                          QStringLiteral("Datenübernahme-Dialog"));
                run.check(clickChild(openDialog(), QStringLiteral("Computer durchsuchen")),
                          QStringLiteral("Computer durchsuchen im Übernahme-Dialog"));
            })
            .then([] {})
            .then([] {})
            .then([&] {
                run.check(kxOptionsGlobal::getOptionData(QStringLiteral("DatenuebernahmeAusProgrammAuswahl"),
                                                         QStringLiteral("Private"))
                                  .toInt()
                              == 8,
                          QStringLiteral("Übernahme aus der Programmauswahl (8)"));
                run.check(QDir::fromNativeSeparators(privateText(QStringLiteral("DatenuebernahmeDateiAusProgrammAuswahl")))
                              == QDir::fromNativeSeparators(native),
                          QStringLiteral("Quelldatei in der Option: ")
                              + privateText(QStringLiteral("DatenuebernahmeDateiAusProgrammAuswahl")));
                kxOptionGroup folders(QStringLiteral("LastDueDirectoriesList"));
                run.check(folders.arraySize() >= 1
                              && QDir(folders.getOptionData(QStringLiteral("LastDueDirectoriesListDir"), 1).toQString())
                                     == QDir(QFileInfo(file).absolutePath())
                              && folders.getOptionData(QStringLiteral("LastDueDirectoriesListModi"), 1).toInt() == 1,
                          QStringLiteral("Ordner als Eintrag 1 mit Programmart 1"));
                run.check(mainWindow()->getFName().isEmpty(), QStringLiteral("die Vorjahresdatei wurde nicht der Fall"));
            });
        QCOMPARE(run.run(), StillRunning);
        QVERIFY2(run.problems.isEmpty(), qPrintable(run.problems.join('\n')));
        QVERIFY(script.verify());
    }
};

QUON_TEST(TestTakeoverStartRoad)
#include "tst_takeoverstartroad.moc"
