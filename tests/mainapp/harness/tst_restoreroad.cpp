// "-RESTORE" from the program's own start-up: a "-TEST" run over a case
// reopens the dialog the case was left on (the case's "LetzterDialog") and
// the program stays open on it; without the option the run just ends.
#include <platform/casefile/casefile.h>
#include <platform/gui/kxmainwidgetfactory.h>
#include <platform/system/log.h>
#include <tests/mainapp/programrun.h>
#include <tests/mainapp/quonfixture.h>
#include <tests/support/testmain.h>

#include <QTimer>

namespace {

const QString Dialog = QStringLiteral("AA[M]\\AA0001");

QString writeCase(const QString& path)
{
    Steuer fall;
    fall.setModi(0x1);
    fall.setSteuerjahr(2018);
    fall.getVar(QStringLiteral("aa1_Vorname"), QStringLiteral("Aa_[M]\\Aa0001_"), true)->setValue(DatenTyp(QStringLiteral("Erika")));
    FilePropertiesDict properties;
    properties.insert(QStringLiteral("LetzterDialog"), DatenTyp(Dialog));
    if (CaseFile::writeCase(path, fall, properties) != CaseFile::Ok)
        qWarning("nicht geschrieben: %s", qPrintable(path));
    return path;
}

} // namespace

class TestRestoreRoad : public QObject
{
    Q_OBJECT
private slots:
    void init() { QuonTest::skipWithoutSourceTree(); }

    void reopensTheLastDialog_data()
    {
        QTest::addColumn<bool>("restore");
        QTest::newRow("with -RESTORE") << true;
        QTest::newRow("without") << false;
    }
    void reopensTheLastDialog()
    {
        QFETCH(bool, restore);
        QuonFixture fixture;
        const QString fall = writeCase(fixture.dir.filePath(QStringLiteral("fall.quon")));
        QString opened;
        QObject context;
        // Looked at while the program runs: the dialog on top, then the end.
        QTimer probe;
        probe.setInterval(50);
        QObject::connect(&probe, &QTimer::timeout, &context, [&] {
            kxMainWidgetFactory* factory = kxMainWidgetFactory::getMainWidgetFactory();
            auto* dialog = mainWindow() ? mainWindow()->findChild<kxDlgPathDialog*>() : nullptr;
            if (factory && dialog && dialog->isVisible()) {
                opened = dialog->dlgPath();
                QCoreApplication::exit(StillRunning);
            }
        });
        probe.start();
        QStringList args{QStringLiteral("-TEST=IO"), fall};
        if (restore)
            args.append(QStringLiteral("-RESTORE"));
        const int result = runTestMode(args, 30000);
        if (restore) {
            QVERIFY2(result == StillRunning, qPrintable((KltPlatformApi::LogCapture::texts(KltPlatformApi::LogLevel::Warning) + KltPlatformApi::LogCapture::texts(KltPlatformApi::LogLevel::Error)).join('\n').right(3000)));
            QCOMPARE(opened, Dialog);
        } else {
            QVERIFY(result != StillRunning && result != 98);
            QVERIFY(opened.isEmpty());
        }
    }
};

QUON_TEST(TestRestoreRoad)
#include "tst_restoreroad.moc"
