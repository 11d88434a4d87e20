// Every address the program's own texts name (its sources, its resources and
// its translation table) leads to a page this computer has: a help page
// compiled into the program or a page the online service serves. A page that
// cannot be opened is said to the user, with the address to open by hand.
#include <mainapp/window/help.h>
#include <mainapp/window/startup.h>
#include <platform/core/project.h>
#include <platform/core/translation.h>
#include <platform/gui/kxquonhelp.h>
#include <platform/gui/webpages.h>
#include <platform/services/desktop.h>
#include <platform/services/interactiontest.h>
#include <tests/mainapp/quonfixture.h>
#include <tests/mainapp/servicepages.h>
#include <tests/support/testmain.h>

#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>
#include <QSet>

using namespace KltServices::Interaction;

namespace {

// The translation table as the program reads it.
QHash<QString, QString> translationTable()
{
    QFile file(QStringLiteral(":/platform/core/translations/texte.tsv"));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return KLT::Translation::parse(file.readAll());
}

// The addresses of one kind ("help:///", "dienst:///") in the program's
// sources and resources and in its translation table, each with where it
// stands.
QMap<QString, QString> addressesOf(const QString& scheme)
{
    QMap<QString, QString> found;
    const QRegularExpression pattern(QRegularExpression::escape(scheme) + QStringLiteral("[A-Za-z0-9_./;-]+"));
    auto collect = [&](const QString& text, const QString& where) {
        for (auto it = pattern.globalMatch(text); it.hasNext();) {
            QString address = it.next().captured(0);
            while (address.endsWith(QLatin1Char('.')))
                address.chop(1);
            if (address != scheme && !found.contains(address))
                found.insert(address, where);
        }
    };
    const QHash<QString, QString> table = translationTable();
    for (auto it = table.cbegin(); it != table.cend(); ++it)
        collect(it.value(), QStringLiteral("Übersetzung ") + it.key());
    const QString root = qEnvironmentVariable("QUON_SOURCE_DIR");
    const QStringList folders{"mainapp", "services", "platform", "resources", "datenuebernahme", "mandverw",
                              "steuer", "inc", "ztools", "autocategorization"};
    const QStringList names{"*.cpp", "*.h", "*.json", "*.xml", "*.html", "*.tsv", "*.txt"};
    for (const QString& folder : folders) {
        QDirIterator files(root + QLatin1Char('/') + folder, names, QDir::Files, QDirIterator::Subdirectories);
        while (files.hasNext()) {
            const QString path = files.next();
            QFile file(path);
            if (file.open(QIODevice::ReadOnly))
                collect(QString::fromUtf8(file.readAll()), path.mid(root.size() + 1));
        }
    }
    return found;
}

} // namespace

class TestWebLinks : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { QVERIFY2(!qEnvironmentVariable("QUON_SOURCE_DIR").isEmpty(), "QUON_SOURCE_DIR fehlt"); }

    // Each help link opens a page compiled into the program.
    void helpLinksOpenShippedPages()
    {
        QuonFixture fixture;
        QuonStartup::registerHelp();
        setupHelpFiles(KLT::Project::getCurrentModi());
        const QMap<QString, QString> links = addressesOf(QStringLiteral("help:///"));
        QVERIFY(links.contains(QStringLiteral("help:///tech/steuerschieber.html")));
        QVERIFY(links.contains(QStringLiteral("help:///workshop/elster-zertifikat.html")));
        QStringList missing;
        for (auto it = links.cbegin(); it != links.cend(); ++it) {
            QString link = it.key().mid(8);
            const QuonHelpLink::Target target = QuonHelpLink::resolve(link);
            if (KLT::QuonHelp::pageFile(target.helpFile, target.page).isEmpty())
                missing << it.key() + QStringLiteral(" (") + it.value() + QLatin1Char(')');
        }
        QVERIFY2(missing.isEmpty(), qPrintable(QStringLiteral("ohne Hilfeseite: ") + missing.join(QStringLiteral(", "))));
    }

    // Each page of the online service the texts name is served by the service,
    // at the address the program opens in the browser.
    void servicePagesAreServed()
    {
        QuonFixture fixture;
        ServicePages pages;
        QVERIFY(pages.start());
        const QMap<QString, QString> links = addressesOf(QStringLiteral("dienst:///"));
        QVERIFY(links.contains(QStringLiteral("dienst:///pelmora")));
        QVERIFY(links.contains(QStringLiteral("dienst:///kavello")));
        QStringList failed;
        for (auto it = links.cbegin(); it != links.cend(); ++it) {
            QString why;
            const QUrl url = WebPages::browserAddress(it.key(), &why);
            QByteArray body;
            if (url.isEmpty() || url.host() != QLatin1String("127.0.0.1") || ServicePages::fetch(url, &body) != 200
                || !body.contains("<h1>"))
                failed << it.key() + QStringLiteral(" (") + it.value() + QStringLiteral("): ") + why;
        }
        QVERIFY2(failed.isEmpty(), qPrintable(failed.join(QStringLiteral(", "))));
    }

    // The translation table names no address of the web: the pages it names
    // are the program's help or the service's.
    void translationsNameNoOutsideAddress()
    {
        const QHash<QString, QString> table = translationTable();
        QVERIFY(!table.isEmpty());
        static const QRegularExpression web(QStringLiteral("https?://"));
        QStringList outside;
        for (auto it = table.cbegin(); it != table.cend(); ++it)
            if (web.match(it.value()).hasMatch())
                outside << it.key();
        QVERIFY2(outside.isEmpty(), qPrintable(outside.join(QStringLiteral(", "))));
    }

    // A page that cannot be opened is said, with the address to open by hand
    // where there is one.
    void aPageThatCannotBeOpenedIsSaid_data()
    {
        QTest::addColumn<QString>("address");
        QTest::addColumn<bool>("serviceRuns");
        QTest::addColumn<bool>("browserOpens");
        QTest::addColumn<QString>("said");
        QTest::newRow("kein Dienst") << "dienst:///pelmora" << false << true << "Der Onlinedienst ist nicht eingerichtet.";
        QTest::newRow("unbekannte Seite") << "dienst:///gibtesnicht" << true << true << "Diese Seite gibt es beim Dienst nicht.";
        QTest::newRow("Dienstseite, kein Browser") << "dienst:///kavello" << true << false << "/seiten/kavello";
        QTest::newRow("Webseite, kein Browser") << "https://steuer.example.org/a" << false << false
                                                << "https://steuer.example.org/a";
    }
    void aPageThatCannotBeOpenedIsSaid()
    {
        QFETCH(QString, address);
        QFETCH(bool, serviceRuns);
        QFETCH(bool, browserOpens);
        QFETCH(QString, said);
        QuonFixture fixture;
        ServicePages pages;
        if (serviceRuns)
            QVERIFY(pages.start());
        KltServices::Desktop::Recorder desktop;
        desktop.setOpenResult(browserOpens);
        ScriptGuard script;
        script.expect(Kind::Message).title(QStringLiteral("Seite nicht geöffnet")).text(said).answer(QStringLiteral("OK"));
        QVERIFY(!WebPages::open(nullptr, address));
        QVERIFY(script.verify());
        QVERIFY2(script.asked().value(0).text.contains(QStringLiteral("Die Seite ließ sich nicht öffnen")),
                 qPrintable(script.asked().value(0).text));
    }

    // A page that opens says nothing.
    void aPageThatOpensSaysNothing()
    {
        QuonFixture fixture;
        ServicePages pages;
        QVERIFY(pages.start());
        KltServices::Desktop::Recorder desktop;
        ScriptGuard script;
        QVERIFY(WebPages::open(nullptr, QStringLiteral("dienst:///zorvane")));
        QVERIFY(script.verify());
        QVERIFY(script.asked().isEmpty());
        QCOMPARE(desktop.openedUrls(), QList<QUrl>{pages.page(QStringLiteral("zorvane"))});
    }
};

QUON_TEST(TestWebLinks)
#include "tst_weblinks.moc"
