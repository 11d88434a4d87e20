// The ELSTER trials from the program's own start-up: with "TestFlags" 4 in
// the ini the "Entwickler" menu offers them; on an opened case its
// "Muster-Einspruch: Vorschau" shows the sample objection in the document
// window and "Muster-Einspruch: senden und drucken" sends it to the local
// tax office on the run's spool and prints the copy of the transmission.
#include <mainapp/window/kxqvkmainwindow.h>
#include <platform/casefile/casefile.h>
#include <platform/core/projektindex.h>
#include <platform/elster/abgabe.h>
#include <platform/elster/dokumentvorschau.h>
#include <platform/services/interactiontest.h>
#include <platform/system/testflags.h>
#include <tests/mainapp/developer/developermenu.h>
#include <tests/mainapp/developer/develstertest.h>
#include <tests/mainapp/programrun.h>
#include <tests/mainapp/quonfixture.h>
#include <tests/platform/elster/elstertestpki.h>
#include <tests/support/testmain.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QMenu>

namespace Interaction = KltServices::Interaction;
namespace Kind = Interaction::Kind;
using namespace QuonProgramRun;
using DevElsterTest::protocolLines;

namespace {

// Stores a small case for 2018 with just a first name and a name. A failed write is only logged
// and the path is returned all the same; the run would then stop at the step that waits for the
// opened case.
QString writeCase(const QString& path)
{
    Steuer fall;
    fall.setModi(0x1);
    fall.setSteuerjahr(2018);
    fall.getVar(QStringLiteral("aa1_Vorname"), QStringLiteral("Aa_[M]\\Aa0001_"), true)->setValue(DatenTyp(QStringLiteral("Erika")));
    fall.getVar(QStringLiteral("aa1_Name"), QStringLiteral("Aa_[M]\\Aa0001_"), true)->setValue(DatenTyp(QStringLiteral("Musterfrau")));
    QString error;
    if (CaseFile::writeCase(path, fall, FilePropertiesDict(), &error) != 0)
        qWarning() << error;
    return path;
}

// Finds a command by its object name, for example "menu_debug_123" for 123. findChild() searches
// below the submenus too, so it doesn't matter how the menu is divided. Null without a window,
// without the menu or without the entry.
QAction* developerAction(kxQvkMainWindow* w, int id)
{
    QMenu* menu = w ? w->findChild<QMenu*>(QStringLiteral("menuEntwickler")) : nullptr;
    return menu ? menu->findChild<QAction*>(QStringLiteral("menu_debug_%1").arg(id)) : nullptr;
}

// Goes the other way round: from the entry 123 to the menu that shows it. This way the submenu's
// own name needn't be known here.
QMenu* elsterMenu(kxQvkMainWindow* w)
{
    if (QAction* a = developerAction(w, 123))
        for (QWidget* m : a->associatedWidgets())
            if (auto* menu = qobject_cast<QMenu*>(m))
                return menu;
    return nullptr;
}

} // namespace

// Goes through the whole path in one run: start with flags, open the case, preview, then the real
// send. What the office received and what was printed is checked after the program's loop has
// ended.
class TestDevElsterTrialsRoad : public QObject
{
    Q_OBJECT
private slots:
    void sampleObjectionThroughTheDeveloperMenu()
    {
        if (QuonTest::sourceDir().isEmpty())
            QSKIP("QUON_SOURCE_DIR not set (run through ctest)");
        // Cleared first, so that the flags can come only from the ini the program reads at its
        // start.
        KLT::global::kx_setTestFlags(0);
        QuonFixture fixture;
        const QDir d(fixture.dir.path());
        // The office gets the CA and the user the certificate from the same set of keys, so it
        // must exist before either is used.
        QVERIFY(d.mkpath("pki") && ElsterTestPki::make(d.filePath("pki")));
        ElsterTestPki::FinanzamtProcess amt;
        QVERIFY(amt.start(d.filePath("spool"), d.filePath("pki/ca.pem"), d.filePath("finanzamt")));
        // From here on the settings for the run are written. They have to be complete before
        // run.run(), where the program starts up with them.
        DeveloperMenu::flagsInIni();
        kxOptionsGlobal::updateOptionData(DatenTyp(d.filePath("spool")), QStringLiteral("ElsterSpool"), QStringLiteral("Printer"));
        kxOptionsGlobal::updateOptionData(DatenTyp(20000), QStringLiteral("ElsterAntwortZeit"), QStringLiteral("Printer"));
        // The user's certificate: the office takes only signed transmissions.
        kxOptionsGlobal::updateOptionData(DatenTyp(d.filePath("pki/user.pfx")), QStringLiteral("ElsterSigPath"), QStringLiteral("Printer"));
        const QString druck = d.filePath("druck.pdf");
        kxOptionsGlobal::updateOptionData(DatenTyp(druck), QStringLiteral("DruckDatei"), QStringLiteral("Printer"));
        const QString file = writeCase(d.filePath("Erika Musterfrau 2018.quon"));

        QStringList entries;
        QString previewText;
        // The questions in the order the run brings them: the note at start-up, the file dialog of
        // command 3061, the certificate for 123 and its success message. The preview by 122 must
        // ask nothing, so it has no entry.
        Interaction::ScriptGuard script;
        script.expect(Kind::Message).title(QStringLiteral("Hinweis")).text(QStringLiteral("\"TestFlags\""));
        script.expect(Kind::FileOpen).answerValue(file);
        script.expect(Kind::Login).title(QStringLiteral("ELSTER-Zertifikat")).answerLogin(QStringLiteral("user.pfx"), QStringLiteral("123456"));
        script.expect(Kind::Message).title(QStringLiteral("ELSTER")).text(QStringLiteral("erfolgreich an das Finanzamt"));
        ProgramRun run;
        run.then([&] {
               kxQvkMainWindow* w = mainWindow();
               // The texts are gathered without the mnemonic marker. An entry that is missing is
               // simply left out, and the count of 8 after the run then fails.
               for (int id : {122, 123, 124, 125, 126, 127, 128, 150})
                   if (QAction* a = developerAction(w, id))
                       entries << a->text().remove(QLatin1Char('&'));
               kxCommandEvt open(w, 3061);
               w->command(&open);
           })
            .thenWhen([] { return GetSteuerPtr(ProjektIndex::activeIndex()) != nullptr; }, QStringLiteral("Fall geöffnet"),
                      [&] {
                          mainWindow()->resize(1100, 700);
                          QAction* a = developerAction(mainWindow(), 122);
                          // check() notes a problem with the run instead of leaving the lambda, so
                          // the pointer still has to be tested before it is triggered.
                          run.check(a != nullptr, QStringLiteral("Eintrag 122"));
                          if (a)
                              a->trigger();
                      })
            .thenWhen([] { return !kxDokumentVorschau::openPreviews().isEmpty(); }, QStringLiteral("Vorschau"),
                      [&] {
                          // The step runs only once a preview is open, so first() has something to
                          // return. The text is taken before close(), as the window may not be
                          // used after it.
                          kxDokumentVorschau* preview = kxDokumentVorschau::openPreviews().first();
                          previewText = preview->pageTexts().join(QLatin1Char('\n')).simplified();
                          DeveloperMenu::keep(preview, QStringLiteral("elster-muster-einspruch-vorschau.png"));
                          preview->close();
                          if (QMenu* menu = elsterMenu(mainWindow())) {
                              // popup() doesn't wait for the menu to close, so the picture can be
                              // taken in the same step.
                              menu->popup(mainWindow()->mapToGlobal(QPoint(200, 30)));
                              DeveloperMenu::keep(menu, QStringLiteral("entwickler-elster-menue.png"));
                              menu->hide();
                          }
                          QAction* a = developerAction(mainWindow(), 123);
                          run.check(a != nullptr, QStringLiteral("Eintrag 123"));
                          if (a)
                              a->trigger();
                      });
        QCOMPARE(run.run(), StillRunning);
        QVERIFY2(run.problems.isEmpty(), qPrintable(run.problems.join('\n')));
        QVERIFY(script.verify());
        KLT::global::kx_setTestFlags(0);

        QCOMPARE(entries.size(), 8);
        QVERIFY(entries.contains(QStringLiteral("Muster-Einspruch: senden und drucken")));
        // The third number is looked for because it belongs to the last reason; a preview cut off
        // after the first or second would not contain it.
        QVERIFY2(previewText.contains(QStringLiteral("3. Lorem ipsum dolor sit amet")), qPrintable(previewText));
        // The office got the objection with its three reasons, signed.
        QTRY_COMPARE(protocolLines(d.filePath("finanzamt")).size(), 1);
        const QJsonObject eingang = QJsonDocument::fromJson(protocolLines(d.filePath("finanzamt")).first().toUtf8()).object();
        QCOMPARE(eingang.value("datenart").toInt(), 20);
        QVERIFY(eingang.value("signiert").toBool());
        // The sample objection carries the day of the run as the date of the assessment.
        QCOMPARE(eingang.value("bescheiddatum").toString(), QDate::currentDate().toString(Qt::ISODate));
        const QJsonArray gruende = eingang.value("gruende").toArray();
        QCOMPARE(gruende.size(), 3);
        // Index 2 is the third reason. Its title of 75 characters includes the "3. " in front, so
        // it shows that title and text arrived uncut.
        QCOMPARE(gruende.at(2).toObject().value("titel").toString().size(), 75);
        QCOMPARE(gruende.at(2).toObject().value("text").toString().size(), 477);
        // The copy of the transmission went to the program's printer.
        QFile pdf(druck);
        QVERIFY(pdf.open(QIODevice::ReadOnly));
        // A PDF file starts with these five characters, so an empty or foreign file is noticed.
        QVERIFY(pdf.read(5) == "%PDF-");
        // Kept beside the window pictures, to be looked at as printed.
        const QString shots = qEnvironmentVariable("QUON_SCREENSHOT_DIR");
        // Done only when a folder for pictures is given. QFile::copy() doesn't overwrite, so a
        // file already there under this name stays as it is.
        if (!shots.isEmpty())
            QFile::copy(druck, QDir(shots).filePath(QStringLiteral("elster-muster-einspruch-druck.pdf")));
    }
};

QUON_TEST(TestDevElsterTrialsRoad)
#include "tst_develstertrialsroad.moc"
