#include <tests/support/testmain.h>

#include <platform/core/quonini.h>
#include <platform/system/log.h>

#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>

using KltPlatformApi::LogCapture;

class TestQuonIni : public QObject {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> m_dir;

private slots:
    void init()
    {
        m_dir = std::make_unique<QTemporaryDir>();
        QVERIFY(m_dir->isValid());
        QuonIni::resetDefaults();
        QuonIni::setIniFolder(m_dir->path());
        LogCapture::clear();
    }

    void cleanupTestCase()
    {
        QuonIni::resetDefaults();
    }

    void valuesLastAcrossObjects()
    {
        {
            QuonIni ini;
            QCOMPARE(ini.getString(QStringLiteral("LastProject"), QStringLiteral("keins")), QStringLiteral("keins"));
            ini.writeString(QStringLiteral("LastProject"), QStringLiteral("/home/u/Fall, 2019.qst"));
            ini.writeInt(QStringLiteral("TestFlags"), 0x4000, true);
        }
        QuonIni ini;
        QCOMPARE(ini.fileName(), m_dir->filePath(QStringLiteral("quon.ini")));
        QCOMPARE(ini.getString(QStringLiteral("LastProject")), QStringLiteral("/home/u/Fall, 2019.qst"));
        QCOMPARE(ini.getInt(QStringLiteral("TestFlags")), 0x4000);
        QCOMPARE(ini.getInt(QStringLiteral("LastProject"), -1), -1); // not a number
        QVERIFY(!LogCapture::errorWritten());
    }

    void mainSectionHoldsTheKeys()
    {
        QuonIni::setDefaultMainSection(QStringLiteral("quon 2018"), true);
        {
            QuonIni ini;
            QVERIFY(!ini.existsLastYear());
            ini.writeString(QStringLiteral("INSTCOUNT"), QStringLiteral("1"));
        }
        QuonIni::setDefaultMainSection(QStringLiteral("quon 2019"));
        QuonIni ini;
        QVERIFY(ini.getString(QStringLiteral("INSTCOUNT")).isEmpty());
        ini.writeString(QStringLiteral("INSTCOUNT"), QStringLiteral("2"));
        QCOMPARE(QuonIni().getString(QStringLiteral("INSTCOUNT")), QStringLiteral("2"));

        QuonIni::setDefaultMainSection(QStringLiteral("quon 2018"));
        QuonIni::setDefaultMainSection(QStringLiteral("quon 2019"), true);
        QCOMPARE(QuonIni().getString(QStringLiteral("INSTCOUNT")), QString()); // top level was not a section
        QVERIFY(QuonIni().existsLastYear());
    }

    void namedAndFileInis()
    {
        QuonIni dev(QStringLiteral("DevCmdWin"), QString(), QSettings::NativeFormat);
        QCOMPARE(dev.fileName(), m_dir->filePath(QStringLiteral("DevCmdWin.ini")));
        QCOMPARE(dev.getInt(QStringLiteral("visible")), 0);

        const QString patch = m_dir->filePath(QStringLiteral("patch.ini"));
        QFile f(patch);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("DoPatch=EKV,STD\n");
        f.close();
        QuonIni ini(QStringLiteral("KLT-Patch"), patch, QSettings::IniFormat);
        QCOMPARE(ini.getString(QStringLiteral("DoPatch")), QStringLiteral("EKV,STD"));
    }

    void testRunsKeepToThemselves()
    {
        QuonIni::resetDefaults();
        const QString folder = QuonIni::iniFolder();
        QVERIFY(QDir(folder).exists());
        QVERIFY(folder != QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation));
        QCOMPARE(QuonIni::getDefaultIniPath(), folder + QStringLiteral("/quon.ini"));
    }

    void malformedIniIsKept()
    {
        const QString path = QuonIni::getDefaultIniPath();
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("[quon 2019\nLastProject=/x\n");
        f.close();

        QuonIni ini;
        QVERIFY(!ini.isValid());
        QVERIFY(LogCapture::errorWritten());
        QCOMPARE(ini.getString(QStringLiteral("LastProject"), QStringLiteral("leer")), QStringLiteral("leer"));
        QVERIFY(QFile::exists(path + QStringLiteral(".defekt")));
        ini.writeString(QStringLiteral("LastProject"), QStringLiteral("/y"));
        QCOMPARE(QuonIni().getString(QStringLiteral("LastProject")), QStringLiteral("/y"));
    }
};

QUON_TEST(TestQuonIni)
#include "tst_quonini.moc"
