// A user's road from the program's start-up into a new cash-basis case: in
// the start center the mode "Einnahmen-Überschuss-Rechnung" and
// "Datenübernahme", the start wizard answered; the program switches into the
// cash-basis mode with the answers in the opened case, without an error, and
// the temporary case file it went through is gone. Two temporary names an
// earlier run left behind are skipped and kept.
#include <mainapp/modes/eurstartassi.h>
#include <mainapp/startcenterwindow/klt_startcenter.h>
#include <platform/casefile/casefile.h>
#include <platform/core/datenbase.h>
#include <platform/core/projektindex.h>
#include <platform/core/quonini.h>
#include <platform/core/varlist.h>
#include <platform/resources/resourcemodule.h>
#include <platform/services/interactiontest.h>
#include <tests/mainapp/programrun.h>
#include <tests/mainapp/quonfixture.h>
#include <tests/support/testmain.h>

#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>

namespace Interaction = KltServices::Interaction;
namespace Kind = Interaction::Kind;

namespace {

// Works the wizard as a user does: each step's field, then Weiter; Fertigstellen at the
// end. The year step is left as offered; offered holds the years its field lets the user choose.
int fillWizard(QDialog* dialog, const QString& shot, QList<int>* offered)
{
    auto* wizard = dialog->findChild<KLT::Wizard*>(QStringLiteral("EurStartWizard"));
    if (!wizard)
        return QDialog::Rejected;
    dialog->findChild<QWidget*>(QStringLiteral("name"))->findChild<QLineEdit*>()->setText(QStringLiteral("Erika Beispiel"));
    wizard->showNextStep();
    dialog->findChild<QWidget*>(QStringLiteral("betrieb"))->findChild<QLineEdit*>()->setText(QStringLiteral("Fotostudio"));
    wizard->showNextStep();
    const QSpinBox* year = dialog->findChild<QWidget*>(QStringLiteral("jahr"))->findChild<QSpinBox*>();
    for (int y = year->minimum(); y <= year->maximum(); ++y)
        *offered << y;
    *offered << year->value();
    dialog->findChild<QWidget*>(QStringLiteral("jahr"))->grab().save(QString(shot).replace(QStringLiteral(".png"), QStringLiteral("-jahr.png")));
    wizard->showNextStep();
    dialog->findChild<QWidget*>(QStringLiteral("kontenrahmen"))->findChild<QComboBox*>()->setCurrentIndex(1);
    wizard->showNextStep();
    dialog->findChild<QWidget*>(QStringLiteral("umsatzsteuer"))->findChild<QComboBox*>()->setCurrentIndex(1);
    dialog->adjustSize();
    dialog->grab().save(shot);
    return wizard->finish() ? QDialog::Accepted : QDialog::Rejected;
}

QString master(const char* variable)
{
    Steuer* s = GetSteuerPtr(ProjektIndex::activeIndex());
    const DatenBase* r = s ? s->findDB(EurStart::masterRecordPath()) : nullptr;
    const Variable* v = r ? r->getVar(QString::fromLatin1(variable)) : nullptr;
    return v ? v->value().toQString() : QString();
}

} // namespace

class TestEurStartRun : public QObject
{
    Q_OBJECT
private slots:
    void init() { QuonTest::skipWithoutSourceTree(); }

    void wizardAnswersLandInTheOpenedCase()
    {
        QuonFixture fixture;
        const QDir home(KLT_ApplicationDirectories::getWriteableHomeDir());
        for (const QString& f : home.entryList({QStringLiteral("eurtmp*")}))
            QFile::remove(home.filePath(f));
        // Left behind by earlier runs: the new case takes the next free name.
        const QStringList taken{home.filePath(QStringLiteral("eurtmp.quoneur")),
                                home.filePath(QStringLiteral("eurtmp1.quoneur"))};
        for (const QString& f : taken) {
            QFile file(f);
            QVERIFY(file.open(QIODevice::WriteOnly));
        }
        const QString shot = QDir(QuonTest::executableDir()).filePath(QStringLiteral("eurstart.png"));

        QStringList unexpected;
        Interaction::ScriptGuard script([&unexpected](const QString& m) { unexpected << m; });
        QList<int> offered;
        script.expect(Kind::Dialog).onDialog([&](QDialog* d) {
            return fillWizard(d, QString(shot).replace(QStringLiteral(".png"), QStringLiteral("-assistent.png")), &offered);
        });
        // The case has no name of the user's yet: the program offers to save it.
        script.expect(Kind::Selection).title(QStringLiteral("Jetzt speichern?")).answer(QStringLiteral("Weiter (später speichern)"));
        // Closing the program, the user gives the case a name of their own.
        const QString target = fixture.dir.filePath(QStringLiteral("Fotostudio 2018.quoneur"));
        expectSaveAs(script, target);

        ProgramRun run;
        QString lastProject;
        QString fileName = QStringLiteral("unset");
        quint32 mode = 0;
        QStringList answers;
        run.thenPickMode(QStringLiteral("Einnahmen"))
            .thenPressCenterButton(QStringLiteral("Datenübernahme"))
            .then([] {}) // queued work after the switch
            .then([&] {
                kxQvkMainWindow* w = mainWindow();
                mode = KLT::Project::getCurrentModi();
                fileName = w->getFName(0);
                lastProject = QuonIni().getString(QStringLiteral("LastProject"));
                answers << master("Name") << master("Betrieb") << master("Jahr") << master("Kontenrahmen")
                        << master("UStPflicht");
                w->grab().save(shot);
                w->close();
            });
        const int ended = run.run();
        QVERIFY2(run.problems.isEmpty(), qPrintable(run.problems.join('\n')));
        QVERIFY2(unexpected.isEmpty(), qPrintable(unexpected.join('\n')));
        QCOMPARE(ended, 0);
        QVERIFY(script.verify());

        QCOMPARE(mode, 0x200u);
        // The program's tax year is 2018: the assistant offers it, and only it
        // (a book of another year could not be opened in the mode again).
        QCOMPARE(offered, (QList<int>{2018, 2018}));
        QCOMPARE(answers, (QStringList{"Erika Beispiel", "Fotostudio", "2018", "SKR04", "1"}));
        // The case went through a temporary name, which is gone again and was
        // never kept among the recent files; the case waits for a name of the user's.
        QVERIFY2(!lastProject.contains(QStringLiteral("eurtmp")), qPrintable(lastProject));
        QVERIFY2(!QFile::exists(home.filePath(QStringLiteral("eurtmp2.quoneur"))), "temporary case left behind");
        QVERIFY2(fileName.isEmpty(), qPrintable(fileName));
        for (const QString& f : taken)
            QVERIFY2(QFile::exists(f), qPrintable(f));
        QCOMPARE(home.entryList({QStringLiteral("eurtmp*")}).size(), 2);
        for (const QString& f : taken)
            QFile::remove(f);

        // The file the user saved is a cash-basis case with the answers.
        CaseFile::LoadResult saved = CaseFile::readCase(target);
        QCOMPARE(saved.error, DB_ERROR(0));
        QCOMPARE(saved.steuer->getModi(), 0x200u);
        QCOMPARE(saved.header.steuerjahr, 2018);
        QCOMPARE(saved.steuer->getSteuerjahr(), 2018);
        const DatenBase* record = saved.steuer->findDB(EurStart::masterRecordPath());
        const Variable* name = record ? record->getVar(QStringLiteral("Name")) : nullptr;
        QVERIFY(name);
        QCOMPARE(name->value().toQString(), QStringLiteral("Erika Beispiel"));
    }
};

QUON_TEST(TestEurStartRun)
#include "tst_eurstartrun.moc"
