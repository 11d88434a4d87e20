// The takeover wizard as the user sees it: started on a loaded source, it
// shows the scope page; a cancel answers 2 and leaves the source as it was,
// the full scope finished answers 1 with the case of the program's year.
#include <datenuebernahme/duwizzarddata.h>
#include <datenuebernahme/duwizzarddialog.h>
#include <platform/core/globalinst.h>
#include <platform/core/optionsglobal.h>
#include <platform/core/project.h>
#include <platform/gui/kxtestrun.h>
#include <platform/services/interactiontest.h>
#include <tests/support/testmain.h>

#include <QDialog>
#include <QTemporaryDir>

namespace Ia = KltServices::Interaction;

class TestDuWizzard : public QObject
{
    Q_OBJECT
private slots:
    void init()
    {
        GlobalInst::reset();
        KLT::Project::setCurrentModi(PROGRAM_MODE(1));
        KLT::testrun::set(true);
        kxOptionsGlobal::setStorePath(m_dir.filePath(QStringLiteral("o.ini")));
        // Runs before each test, so the registration is repeated within one process.
        DUWizzardDialog::registerAtStartup();
        Steuer* s = kx_neuesProjekt(ProjektIndex());
        s->setSteuerjahr(GlobalInst::instance().getSteuerjahr() - 1);
        s->setVorjahresdaten(true);
        // The first name contains tag-like text and a $TR(...) sequence, so both tests run the
        // wizard on a value that could be mistaken for markup.
        s->GetDB(QStringLiteral("Aa_[M]\\Aa0001_"), true)->getVar(QStringLiteral("aa1_Vorname"), QString(), true)
            ->setValue(DatenTyp(QStringLiteral("Erika <b>$TR(x)")));
    }
    void cleanup()
    {
        kx_deleteAllSteuerPtr();
        KLT::testrun::set(false);
        kxOptionsGlobal::setStorePath(QString());
    }

    void cancelKeepsTheSource()
    {
        Ia::ScriptGuard script;
        QString shown;
        // The handler runs while start() is still waiting in the dialog, and the result it returns
        // ends that wait. The variable it fills is captured by reference and read once start() is
        // back.
        script.expect(Ia::Kind::Dialog).title(QStringLiteral("Datenübernahme")).onDialog([&](QDialog* host) {
            host->resize(760, 600);
            // If this environment variable holds a file path, a picture of the dialog is saved
            // there. The test result does not depend on it.
            const QString png = qEnvironmentVariable("QUON_WIZARD_SHOT");
            if (!png.isEmpty())
                host->grab().save(png);
            auto* wizard = host->findChild<DUWizzardDialog*>();
            shown = wizard && wizard->currentPage() ? wizard->currentPage()->getOrgCaption() : QString();
            wizard->cancel();
            return host->result();
        });
        QCOMPARE(DUWizzardDialog::start(nullptr, m_dir.filePath(QStringLiteral("quelle.quon"))), 2);
        QVERIFY(script.verify());
        // Compared here and not in the handler, because a failing QCOMPARE leaves its function
        // with a plain return, which a handler that returns a result cannot contain.
        QCOMPARE(shown, QStringLiteral("Umfang der Datenübernahme"));
        QVERIFY(GetSteuerPtr(ProjektIndex())->isVorjahresdaten());
    }

    void fullScopeFinishes()
    {
        Ia::ScriptGuard script;
        script.expect(Ia::Kind::Dialog).onDialog([&](QDialog* host) {
            auto* wizard = host->findChild<DUWizzardDialog*>();
            // Finishes from the first page without touching the scope or calling next(), so this
            // is the path of a user who accepts the preset.
            wizard->finish();
            return host->result();
        });
        QCOMPARE(DUWizzardDialog::start(nullptr, m_dir.filePath(QStringLiteral("quelle.quon"))), 1);
        QVERIFY(script.verify());
        Steuer* s = GetSteuerPtr(ProjektIndex());
        QVERIFY(!s->isVorjahresdaten());
        QCOMPARE(s->getSteuerjahr(), GlobalInst::instance().getSteuerjahr());
        QVERIFY(s->protokoll().contains(802));
        // The direct run in tst_dudirect.cpp, called with 1, leaves 1 in this property. The 0
        // tells a takeover by the wizard apart from it.
        QCOMPARE(kxOptionsGlobal::getOptionData(QStringLiteral("FallDatenuebernahmeArt"), QStringLiteral("FileProperties")).toInt(), 0);
        // The path handed to start() is recorded as the storage place. The test does not create
        // that file, since the source is already loaded in the default slot.
        QCOMPARE(kxOptionsGlobal::getOptionData(QStringLiteral("FallSpeicherort"), QStringLiteral("FileProperties")).toQString(),
                 m_dir.filePath(QStringLiteral("quelle.quon")));
    }

private:
    QTemporaryDir m_dir;
};

QUON_TEST(TestDuWizzard)
#include "tst_duwizzard.moc"
