/*
 * Checks how the main window and the link handler react to backstage commands that reach them as
 * plain strings. Each test builds a QuonFixture and a kxQvkMainWindow of its own, sends a command
 * through doLinkAction or a window method, and looks at what is left behind: the entry in the
 * recent-file list, the signals sent, the open dialog or the start centre. Where a message box is
 * due, its answer is scripted before the command runs. The fixture is declared before the window,
 * so it is destroyed after it.
 */
#include <mainapp/opendialog/opendialog.h>
#include <mainapp/startcenterwindow/klt_startcenter.h>
#include <mainapp/startcenterwindow/kxlinkaction.h>
#include <mainapp/window/kxqvkmainwindow.h>
#include <platform/casefile/kltdateixml.h>
#include <platform/core/optionsglobal.h>
#include <platform/services/interactiontest.h>
#include <tests/mainapp/quonfixture.h>
#include <tests/support/testmain.h>

#include <QApplication>
#include <QSignalSpy>

namespace Interaction = KltServices::Interaction;

class TestBackstageAction : public QObject
{
    Q_OBJECT
private slots:
    void deletefileAsksFirst_data()
    {
        QTest::addColumn<QString>("answer");
        QTest::addColumn<bool>("kept");
        QTest::newRow("yes removes") << "Ja" << false;
        QTest::newRow("no keeps") << "Nein" << true;
    }
    // The entry is put into the list first and the key is derived from the same path, so the link
    // names an entry that exists. With "Ja" it is gone afterwards, with "Nein" it is still valid;
    // the link reports Done in both cases.
    void deletefileAsksFirst()
    {
        QFETCH(QString, answer);
        QFETCH(bool, kept);
        QuonFixture fixture;
        kxQvkMainWindow window(nullptr, Qt::WindowFlags());
        kltDateiXml::instance()->touchFile(QStringLiteral("/f/a.quon"), 1);
        const QString key = kltDateiXmlEntry::hashOf(QStringLiteral("/f/a.quon"));
        Interaction::ScriptGuard script;
        script.expect(Interaction::Kind::Message).title(QStringLiteral("Zuletzt verwendete Dateien")).answer(answer);
        // The link of the recent-file menu; its mode part is not a mode number.
        QCOMPARE(kxLinkAction::getSingleInstanz()->doLinkAction(
                     QStringLiteral("slot:///main/backstageAction(QString=backstage.egal.deletefile(%1))").arg(key)),
                 kxLinkAction::Result::Done);
        QVERIFY(script.verify());
        QCOMPARE(kltDateiXml::instance()->getEntryByFilepathHash(key).isValid(), kept);
    }

    // Three outcomes are told apart: backstageAction is refused when the link comes from
    // OutsideText, closeBackStage is refused even with the default origin, and specialAction with
    // an unknown argument still counts as Done.
    void slotLinksOnlyForAllowedSlotsAndOwnTexts()
    {
        QuonFixture fixture;
        kxQvkMainWindow window(nullptr, Qt::WindowFlags());
        kltDateiXml::instance()->touchFile(QStringLiteral("/f/a.quon"), 1);
        const QString key = kltDateiXmlEntry::hashOf(QStringLiteral("/f/a.quon"));
        const QString link = QStringLiteral("slot:///main/backstageAction(QString=backstage.modi(1).deletefile(%1))").arg(key);
        kxLinkAction* links = kxLinkAction::getSingleInstanz();
        QCOMPARE(links->doLinkAction(link, kxLinkAction::Origin::OutsideText), kxLinkAction::Result::Refused);
        QVERIFY(kltDateiXml::instance()->getEntryByFilepathHash(key).isValid());
        QSignalSpy closed(&window, &kxCommonMainWindow::backstageClosed);
        QCOMPARE(links->doLinkAction(QStringLiteral("slot:///main/closeBackStage(QString=)")), kxLinkAction::Result::Refused);
        // The spy shows that the refused slot was not run, beyond what the return value says.
        QCOMPARE(closed.count(), 0);
        QCOMPARE(links->doLinkAction(QStringLiteral("slot:///main/specialAction(QString=gibtesnicht)")),
                 kxLinkAction::Result::Done);
    }

    void importKasseWithOpenCaseWarns()
    {
        QuonFixture fixture;
        kxQvkMainWindow window(nullptr, Qt::WindowFlags());
        window.setFName(fixture.dir.filePath(QStringLiteral("offen.quon")));
        kxOptionsGlobal::updateOptionData(0, QStringLiteral("KeinFallAngelegt"), QStringLiteral("Private"));
        // Created after the case has been arranged, so signals sent during that set-up are not
        // counted. The command names mode 512, and the warning has to come without any mode change
        // being announced.
        QSignalSpy switches(&window, &kxQvkMainWindow::modeAboutToChanged);
        Interaction::ScriptGuard script;
        script.expect(Interaction::Kind::Message)
            .title(QStringLiteral("Achtung"))
            .text(QStringLiteral("Bitte schließen Sie erst die aktuelle Datei"))
            .answer(QStringLiteral("OK"));
        window.backstageAction(QStringLiteral("Backstage.Modi(512).ImportKasse"));
        QVERIFY(script.verify());
        QCOMPARE(switches.count(), 0);
    }

    void openDialogCommandsRetireThePreviousDialog()
    {
        QuonFixture fixture;
        kxQvkMainWindow window(nullptr, Qt::WindowFlags());
        window.backstageAction(QStringLiteral("Backstage.Modi(1).OeffneMusterfallDialog"));
        QPointer<QDialog> first = window.startCenterOpenDialog();
        QVERIFY(first);
        QCOMPARE(first->windowTitle(), QStringLiteral("Musterfall öffnen"));
        QCOMPARE(first->windowModality(), Qt::WindowModal);
        window.backstageAction(QStringLiteral("backstage.modi(1).oeffneopendialog"));
        auto* second = qobject_cast<OpenDialog*>(window.startCenterOpenDialog());
        QVERIFY(second && second != first);
        QCOMPARE(second->type(), OpenDialog::Open);
        // The old dialog may be deleted only once events are processed, so this check retries. The
        // QPointer turns null at the moment of deletion.
        QTRY_VERIFY(first.isNull());
        // Deleted by hand, so that a dialog found after the mode 0 command could only be a new
        // one.
        delete second;
        // Mode 0: nothing.
        window.backstageAction(QStringLiteral("Backstage.Modi(0).OeffneOpenDialog"));
        QVERIFY(!window.startCenterOpenDialog());
    }

    void ownStartCenterExistsOnce()
    {
        QuonFixture fixture;
        kxOptionsGlobal::updateOptionData(1, QStringLiteral("UseStartcenter"), QStringLiteral("Private"));
        kxQvkMainWindow window(nullptr, Qt::WindowFlags());
        window.showBackStage();
        window.showBackStage();
        int count = 0;
        // topLevelWidgets also returns hidden windows, so a second start centre would be counted
        // even if it were not shown. Each match adds 1 to the sum.
        for (QWidget* w : QApplication::topLevelWidgets())
            count += w->objectName() == QLatin1String("KLT_StartCenter");
        QCOMPARE(count, 1);
        QVERIFY(!window.isVisible());
        // Closing has to undo both effects of showBackStage: the start centre goes away and the
        // hidden main window comes back.
        window.closeBackStage(QString());
        QVERIFY(!window.startCenter());
        QVERIFY(window.isVisible());
    }

    void withoutOwnStartCenterOnlyTheMainWindowShows()
    {
        QuonFixture fixture;
        kxOptionsGlobal::updateOptionData(0, QStringLiteral("UseStartcenter"), QStringLiteral("Private"));
        kxQvkMainWindow window(nullptr, Qt::WindowFlags());
        window.showBackStage();
        QVERIFY(window.isVisible());
        QVERIFY(!window.startCenter());
    }
};

QUON_TEST(TestBackstageAction)
#include "tst_backstageaction.moc"
