/*
 * Checks that LazyModule::symbol loads a module only when a function of it is first asked for,
 * returns the same address again, and gives a readable reason when module or function is missing.
 * What is loaded is read from the process's own memory map.
 */
#include <platform/system/lazymodule.h>
#include <platform/system/log.h>
#include <tests/support/testmain.h>

#include <QFile>

namespace {

// Whether a library whose file name contains name is mapped into the process.
bool mapped(const char* name)
{
    // Linux lists each mapped file with its path here; a map that cannot be opened counts as "not
    // mapped".
    QFile maps(QStringLiteral("/proc/self/maps"));
    return maps.open(QIODevice::ReadOnly) && maps.readAll().contains(name);
}

} // namespace

class TestLazyModule : public QObject {
    Q_OBJECT
private slots:
    // Poppler is loaded with its module at the first call, not before.
    void loadsTheModuleAtFirstUse()
    {
        // Holds only while nothing in this process has loaded the module. Slots run in the order
        // declared, so this test must stay ahead of saysWhatIsMissing, whose second row uses
        // libquon_pdf.so too.
        QVERIFY(!mapped("libpoppler"));
        QString error;
        void* open = LazyModule::symbol("libquon_pdf.so", "quon_pdf_open", &error);
        QVERIFY2(open, qPrintable(error));
        QVERIFY(error.isEmpty());
        QVERIFY(mapped("libquon_pdf.so"));
        QVERIFY(mapped("libpoppler"));
        QCOMPARE(LazyModule::symbol("libquon_pdf.so", "quon_pdf_open"), open);
    }

    void saysWhatIsMissing_data()
    {
        QTest::addColumn<QByteArray>("module");
        QTest::addColumn<QByteArray>("function");
        QTest::addColumn<QString>("reason");
        QTest::newRow("module") << QByteArray("libquon_fehlt.so") << QByteArray("quon_pdf_open")
                                << QStringLiteral("Das Programmmodul libquon_fehlt.so fehlt");
        QTest::newRow("function") << QByteArray("libquon_pdf.so") << QByteArray("quon_fehlt")
                                  << QStringLiteral("Dem Programmmodul libquon_pdf.so fehlt die Funktion quon_fehlt.");
    }

    void saysWhatIsMissing()
    {
        QFETCH(QByteArray, module);
        QFETCH(QByteArray, function);
        QFETCH(QString, reason);
        QString error;
        QCOMPARE(LazyModule::symbol(module.constData(), function.constData(), &error), nullptr);
        QVERIFY2(error.startsWith(reason), qPrintable(error));
        bool logged = false;
        // The reason must reach the log as well as the caller's string.
        for (const QString& line : KltPlatformApi::LogCapture::texts(KltPlatformApi::LogLevel::Error))
            logged = logged || line.startsWith(reason);
        QVERIFY(logged);
    }
};

QUON_TEST(TestLazyModule)
#include "tst_lazymodule.moc"
