/*
 * Checks the global option store against a real ini file in a temporary folder. The tests write
 * values through kxOptionsGlobal or put raw bytes into the file, then call reload(), which stands
 * for a new program run, and look at what is left. Declared defaults, run-only values, stored
 * values and file properties react differently to that reload, and that difference is what the
 * tests pin down. The store, the edition and the log capture are global state, so init() resets
 * them before a test function or data row starts. The closing tests cover component switches and
 * the wildcard match of the edition name.
 */
#include <platform/core/optionsglobal.h>
#include <platform/core/quonini.h>
#include <platform/system/log.h>
#include <tests/support/testmain.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

using KltPlatformApi::LogCapture;
using KltPlatformApi::LogLevel;

namespace {

// Reduces a value to its storage text, so that QCOMPARE compares two strings and prints both of
// them when a row fails.
QString storage(const DatenTyp& v)
{
    return v.toStorageText();
}

// Replaces the whole file, since WriteOnly truncates. The QVERIFY leaves this helper alone when it
// fails: the test is marked as failed, but its caller runs on. The QFile closes on return, so the
// bytes are on disk before the caller reloads.
void writeFile(const QString& path, const QByteArray& content)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(content);
}

// A file that can't be opened gives an empty array, the same result as an empty file. A comparison
// with expected content therefore fails in both cases.
QByteArray readFile(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

// Qt Test runs the private slots in the order of their declaration, and a slot named like a test
// with _data appended supplies its rows.
class TestOptions : public QObject {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> m_dir;
    // Path inside m_dir, so it is usable just as long as that folder object lives. init() sets the
    // two together.
    QString m_ini;

private slots:
    // Qt calls this before each test function and each data row. Assigning a new QTemporaryDir
    // removes the folder of the previous row, so no ini content or .defekt file carries over.
    void init()
    {
        m_dir = std::make_unique<QTemporaryDir>();
        QVERIFY(m_dir->isValid());
        m_ini = m_dir->filePath(QStringLiteral("options.ini"));
        // File properties survive reload(), as filePropertiesStayOutOfTheIni() shows, so they have
        // to be dropped explicitly or they would leak into the next test.
        kxOptionsGlobal::clearFileProperties();
        kxOptionsGlobal::setStorePath(m_ini);
        // isProg() changes the edition from row to row; this puts a fixed one back for the tests
        // that don't set their own.
        kxOptionsGlobal::setEdition(QStringLiteral("VK_STD"));
        LogCapture::clear();
    }

    // Runs once after the last test and takes the global store off the ini path, because the
    // temporary folder disappears together with this object.
    void cleanupTestCase()
    {
        kxOptionsGlobal::setStorePath(QString());
    }

    // What a reload of the store (a new run) keeps: stored values, in their
    // type; a run-only value shadows only until then.
    void persistentAndRunOnlyAcrossReload_data()
    {
        // A null value in the persistent or runOnly column means that the write is skipped. A null
        // in the after column means that the option must be gone altogether.
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("section");
        QTest::addColumn<DatenTyp>("persistent");
        QTest::addColumn<DatenTyp>("runOnly");
        QTest::addColumn<bool>("runOnlyFirst");
        QTest::addColumn<DatenTyp>("before");
        QTest::addColumn<DatenTyp>("after");

        const DatenTyp none;
        QTest::newRow("int persistent") << "enableIndoRedo" << "Private" << DatenTyp(1) << none << false
                                        << DatenTyp(1) << DatenTyp(1);
        // Stored 1, then run-only 0: reads give 0 until the reload, and the stored 1 comes back
        // afterwards.
        QTest::newRow("run-only shadows persistent") << "validateDataABAactive" << "Printer" << DatenTyp(1)
                                                     << DatenTyp(0) << false << DatenTyp(0) << DatenTyp(1);
        QTest::newRow("run-only alone is gone") << "PlausiDoneInSession" << "Private" << none << DatenTyp(1)
                                                << false << DatenTyp(1) << none;
        // The reverse order: run-only 1 comes first, then 0 is stored. The later write displaces
        // the run-only value at once, so 0 is expected even before the reload.
        QTest::newRow("persistent after run-only wins") << "Lotse" << "" << DatenTyp(0) << DatenTyp(1) << true
                                                        << DatenTyp(0) << DatenTyp(0);
        // Comma, semicolon and equals sign have a meaning in many ini dialects, and the umlaut
        // depends on the encoding. The text has to come back unchanged.
        QTest::newRow("text with comma, umlaut, equals")
            << "DatenuebernahmeDateiAusProgrammAuswahl" << "Private" << DatenTyp(QStringLiteral("Ä,b; c=d"))
            << none << false << DatenTyp(QStringLiteral("Ä,b; c=d")) << DatenTyp(QStringLiteral("Ä,b; c=d"));
        QTest::newRow("date") << "LastupdatecheckProgram" << "Private" << DatenTyp(zDate(31, 12, 2019)) << none
                              << false << DatenTyp(zDate(31, 12, 2019)) << DatenTyp(zDate(31, 12, 2019));
        // 100501 cents are 1005.01, an amount whose last cent would show a rounding on the way
        // through the file.
        QTest::newRow("money") << "Betrag" << "Private" << DatenTyp(EuroType::fromCents(100501)) << none << false
                               << DatenTyp(EuroType::fromCents(100501)) << DatenTyp(EuroType::fromCents(100501));
        QTest::newRow("key with colons") << "KLT::Font::Delta-1920" << "Private" << DatenTyp(-2) << none << false
                                         << DatenTyp(-2) << DatenTyp(-2);
        // The key itself contains "%2F", which looks like an escaped slash. If the percent sign
        // were not escaped as well, reading would turn it into a second "/" and the key would no
        // longer be found.
        QTest::newRow("key with slash and percent") << "Pfad/Teil%2F" << "Private" << DatenTyp(3) << none << false
                                                    << DatenTyp(3) << DatenTyp(3);
    }

    void persistentAndRunOnlyAcrossReload()
    {
        QFETCH(QString, key);
        QFETCH(QString, section);
        QFETCH(DatenTyp, persistent);
        QFETCH(DatenTyp, runOnly);
        QFETCH(bool, runOnlyFirst);
        QFETCH(DatenTyp, before);
        QFETCH(DatenTyp, after);

        // The two guarded run-only calls are alternatives around the stored write; runOnlyFirst
        // decides which of them runs.
        if (runOnlyFirst && !runOnly.isNull())
            kxOptionsGlobal::updateOptionDataNotPersistent(runOnly, key, section);
        if (!persistent.isNull())
            QVERIFY(kxOptionsGlobal::updateOptionData(persistent, key, section));
        if (!runOnlyFirst && !runOnly.isNull())
            kxOptionsGlobal::updateOptionDataNotPersistent(runOnly, key, section);

        QCOMPARE(storage(kxOptionsGlobal::getOptionData(key, section)), storage(before));
        // Asks the same question through the comparing call, so that getOptionData() and
        // isOptionData() can't drift apart.
        QVERIFY(kxOptionsGlobal::isOptionData(before, key, section));

        kxOptionsGlobal::reload();
        QCOMPARE(storage(kxOptionsGlobal::getOptionData(key, section)), storage(after));
        // After a reload a run-only option must not linger as an object with a null value:
        // getOption() has to return nullptr exactly when nothing was stored.
        QCOMPARE(kxOptionsGlobal::getOption(key, section) != nullptr, !after.isNull());
        QVERIFY(!LogCapture::errorWritten());
    }

    // The same key holds 1 without a section and 2 in "Private". Leaving out the section argument
    // on reading means the same place as the QString() used for writing.
    void sectionsAreSeparate()
    {
        QVERIFY(kxOptionsGlobal::updateOptionData(DatenTyp(1), QStringLiteral("Flag"), QString()));
        QVERIFY(kxOptionsGlobal::updateOptionData(DatenTyp(2), QStringLiteral("Flag"), QStringLiteral("Private")));
        kxOptionsGlobal::reload();
        QCOMPARE(kxOptionsGlobal::getOptionData(QStringLiteral("Flag")).toInt(), 1);
        QCOMPARE(kxOptionsGlobal::getOptionData(QStringLiteral("Flag"), QStringLiteral("Private")).toInt(), 2);
        // A lookup in a section without that key doesn't fall back to the entry without a section.
        QVERIFY(!kxOptionsGlobal::getOption(QStringLiteral("Flag"), QStringLiteral("Printer")));
    }

    void getBoolOption_data()
    {
        QTest::addColumn<DatenTyp>("value");
        QTest::addColumn<bool>("expected");
        // The null value is not written by the test, so this row asks for an option that was not
        // stored.
        QTest::newRow("missing") << DatenTyp() << false;
        // Truth is read from texts, integers and booleans alike. The text "false" matters most
        // here, as a check for a non-empty text alone would call it true.
        QTest::newRow("text true") << DatenTyp(QStringLiteral("true")) << true;
        QTest::newRow("text 1") << DatenTyp(QStringLiteral("1")) << true;
        QTest::newRow("text false") << DatenTyp(QStringLiteral("false")) << false;
        QTest::newRow("int 0") << DatenTyp(0) << false;
        QTest::newRow("int 1") << DatenTyp(1) << true;
        QTest::newRow("bool true") << DatenTyp(true) << true;
    }

    void getBoolOption()
    {
        QFETCH(DatenTyp, value);
        QFETCH(bool, expected);
        const QString key = QStringLiteral("Themefilter");
        if (!value.isNull())
            kxOptionsGlobal::updateOptionData(value, key);
        QCOMPARE(kxOptionsGlobal::getBoolOption(key), expected);
        kxOptionsGlobal::reload();
        // Asked a second time after the reload, because the value now comes from the file instead
        // of from memory.
        QCOMPARE(kxOptionsGlobal::getBoolOption(key), expected);
    }

    // A file edited by hand holds plain values: numbers are read as numbers,
    // the rest as text.
    void readsPlainValues()
    {
        // "Lotse" stands before the first header and so belongs to the options without a section.
        // 12 differs from the built-in default 1 of UseStartcenter, so finding it proves that the
        // file was read.
        writeFile(m_ini, "Lotse=true\n[Private]\nUseStartcenter=12\nSaveDir=/home/a,b\n");
        kxOptionsGlobal::reload();
        QVERIFY(kxOptionsGlobal::getBoolOption(QStringLiteral("Lotse")));
        QVERIFY(kxOptionsGlobal::isOptionData(DatenTyp(12), QStringLiteral("UseStartcenter"), QStringLiteral("Private")));
        // The comma stays part of the text. QSettings, for comparison, would split such an
        // unquoted ini value into a list.
        QCOMPARE(kxOptionsGlobal::getOptionData(QStringLiteral("SaveDir"), QStringLiteral("Private")).toQString(),
                 QStringLiteral("/home/a,b"));
        QVERIFY(!LogCapture::errorWritten());
    }

    void brokenIniKeepsDefaults_data()
    {
        QTest::addColumn<bool>("asDirectory");
        QTest::newRow("malformed section header") << false;
        QTest::newRow("unreadable: a folder in its place") << true;
    }

    void brokenIniKeepsDefaults()
    {
        QFETCH(bool, asDirectory);
        // The header lacks its closing bracket. The file says 9 and the declaration says 5, so
        // reading 5 later shows that nothing was taken from the broken file.
        const QByteArray broken = "[Private\nProbeDefault=I:9\n";
        if (asDirectory)
            QVERIFY(QDir().mkpath(m_ini));
        else
            writeFile(m_ini, broken);
        kxOptionsGlobal::declareOption(QStringLiteral("ProbeDefault"), QStringLiteral("Private"), DatenTyp(5));
        kxOptionsGlobal::reload();

        QVERIFY(LogCapture::errorWritten());
        QVERIFY(!LogCapture::texts(LogLevel::Error).isEmpty());
        // The first error has to name the file in the platform's own path notation, so that a user
        // can find it.
        QVERIFY(LogCapture::texts(LogLevel::Error).first().contains(QDir::toNativeSeparators(m_ini)));
        QCOMPARE(kxOptionsGlobal::getOptionData(QStringLiteral("ProbeDefault"), QStringLiteral("Private")).toInt(), 5);
        if (asDirectory) {
            // Writing fails and says so; the value holds for this run.
            QVERIFY(!kxOptionsGlobal::updateOptionData(DatenTyp(7), QStringLiteral("X"), QStringLiteral("Private")));
            // A false return reports the failed write, not a rejected value: 7 is still in memory.
            QCOMPARE(kxOptionsGlobal::getOptionData(QStringLiteral("X"), QStringLiteral("Private")).toInt(), 7);
        } else {
            // Nothing is lost: the broken file is kept beside, new writes work.
            QCOMPARE(readFile(m_ini + QStringLiteral(".defekt")), broken);
            QVERIFY(kxOptionsGlobal::updateOptionData(DatenTyp(7), QStringLiteral("X"), QStringLiteral("Private")));
            // Reloading proves that the new ini is well formed again; without it the 7 could come
            // from memory.
            kxOptionsGlobal::reload();
            QCOMPARE(kxOptionsGlobal::getOptionData(QStringLiteral("X"), QStringLiteral("Private")).toInt(), 7);
        }
    }

    // An option file beyond the bound is not read: its values give way to
    // the defaults, the log names its size, and the file is kept beside.
    void oversizedIniIsNotRead()
    {
        QByteArray big = "[Private]\nProbeDefault=I:9\nFueller=";
        // The text so far has 35 bytes, so MaxFileSize - 34 filler bytes bring it to MaxFileSize +
        // 1, and the newline makes it two bytes more than allowed.
        big += QByteArray(int(QuonIni::MaxFileSize) - big.size() + 1, 'x');
        big += '\n';
        writeFile(m_ini, big);
        kxOptionsGlobal::declareOption(QStringLiteral("ProbeDefault"), QStringLiteral("Private"), DatenTyp(5));
        kxOptionsGlobal::reload();

        QCOMPARE(kxOptionsGlobal::getOptionData(QStringLiteral("ProbeDefault"), QStringLiteral("Private")).toInt(), 5);
        QVERIFY(LogCapture::errorWritten());
        // value(0) gives an empty string when no error was logged, so the check below fails with a
        // message instead of an index out of range.
        const QString logged = LogCapture::texts(LogLevel::Error).value(0);
        QVERIFY2(logged.contains(QStringLiteral("8,0 MB groß")) && logged.contains(QStringLiteral("erlaubt sind 8 MB")),
                 qPrintable(logged));
        // The size kept beside is that of the whole file, so it was not cut off at the bound.
        QCOMPARE(QFileInfo(m_ini + QStringLiteral(".defekt")).size(), qint64(big.size()));
        QVERIFY(kxOptionsGlobal::updateOptionData(DatenTyp(7), QStringLiteral("X"), QStringLiteral("Private")));
        kxOptionsGlobal::reload();
        QCOMPARE(kxOptionsGlobal::getOptionData(QStringLiteral("X"), QStringLiteral("Private")).toInt(), 7);

        // At the bound itself the file is read.
        big.resize(int(QuonIni::MaxFileSize) - 1);
        // Cutting to MaxFileSize - 1 removes the newline and two filler bytes; the new newline
        // brings the file to exactly MaxFileSize. The limit is inclusive, and the 9 from the file
        // now wins over the declared 5.
        big += '\n';
        writeFile(m_ini, big);
        kxOptionsGlobal::reload();
        QCOMPARE(kxOptionsGlobal::getOptionData(QStringLiteral("ProbeDefault"), QStringLiteral("Private")).toInt(), 9);
    }

    void dontAskAgainIsPersisted()
    {
        const QString key = QStringLiteral("ProbeFrage");
        // Declaring the option with a title and a text gives it the UI record that getOptionUI()
        // returns below.
        kxOptionsGlobal::declareOption(key, QString(), DatenTyp(false), QStringLiteral("Titel"), QStringLiteral("Text"));
        kxOptionUI* ui = kxOptionsGlobal::getOptionUI(key);
        QVERIFY(ui);
        QCOMPARE(ui->title(), QStringLiteral("Titel"));
        QVERIFY(!ui->dontAskAgain());

        // Without write the mark lasts for this run only.
        ui->setDontAskAgain(true);
        kxOptionsGlobal::reload();
        QVERIFY(!kxOptionsGlobal::getOptionUI(key)->dontAskAgain());

        // Fetched again by its key, so the test doesn't rely on a record obtained before the
        // reload.
        ui = kxOptionsGlobal::getOptionUI(key);
        ui->setDontAskAgain(true);
        QVERIFY(ui->write());
        // The key contains "|" and "/", which must not be mistaken for separators when the mark is
        // stored. A title without a text and without a default is enough for a UI record.
        kxOptionsGlobal::declareOption(QStringLiteral("Frage|mit/Strich"), QStringLiteral("Private"), DatenTyp(),
                                       QStringLiteral("T"), QString());
        kxOptionUI* other = kxOptionsGlobal::getOptionUI(QStringLiteral("Frage|mit/Strich"), QStringLiteral("Private"));
        QVERIFY(other);
        other->setDontAskAgain(true);
        QVERIFY(other->write());
        kxOptionsGlobal::reload();
        QVERIFY(kxOptionsGlobal::getOptionUI(key)->dontAskAgain());
        QVERIFY(kxOptionsGlobal::getOptionUI(QStringLiteral("Frage|mit/Strich"), QStringLiteral("Private"))->dontAskAgain());

        // An option without interface entry has no UI record.
        kxOptionsGlobal::updateOptionData(DatenTyp(1), QStringLiteral("OhneUI"));
        QVERIFY(kxOptionsGlobal::getOption(QStringLiteral("OhneUI")));
        QVERIFY(!kxOptionsGlobal::getOptionUI(QStringLiteral("OhneUI")));
    }

    // The shipped declarations: defaults and interface entries.
    void builtInDeclarations()
    {
        const QString priv = QStringLiteral("Private");
        // Nothing was stored in this test, so the 1 can come from the declaration alone.
        QVERIFY(kxOptionsGlobal::isOptionData(DatenTyp(1), QStringLiteral("UseStartcenter"), priv));
        QVERIFY(!kxOptionsGlobal::getOptionUI(QStringLiteral("UseStartcenter"), priv));
        kxOptionUI* ui = kxOptionsGlobal::getOptionUI(QStringLiteral("InetUpdateQuietAutoCheck"), priv);
        QVERIFY(ui);
        QVERIFY(!ui->title().isEmpty());
        QVERIFY(kxOptionsGlobal::getOptionUI(QStringLiteral("TechhelpAddFormulardirekt")));
        QVERIFY(kxOptionsGlobal::getOptionUI(QStringLiteral("ElsterSigPath"), QStringLiteral("Printer")));
        // A stored value replaces the default, the default stays behind it.
        QVERIFY(kxOptionsGlobal::updateOptionData(DatenTyp(0), QStringLiteral("UseStartcenter"), priv));
        kxOptionsGlobal::reload();
        kxOption* o = kxOptionsGlobal::getOption(QStringLiteral("UseStartcenter"), priv);
        QCOMPARE(o->data().toInt(), 0);
        // The stored 0 and the declared 1 are kept side by side: data() gives the value in force,
        // defaultData() the one behind it.
        QCOMPARE(o->defaultData().toInt(), 1);
    }

    // setData() changes the live option, and getOptionData() sees the 4 at once. The file still
    // holds 64, which the reload brings back; after write() the 4 survives.
    void setDataLastsAfterWriteOnly()
    {
        kxOptionsGlobal::updateOptionData(DatenTyp(64), QStringLiteral("NaviMode"));
        kxOption* o = kxOptionsGlobal::getOption(QStringLiteral("NaviMode"));
        QVERIFY(o);
        o->setData(DatenTyp(4));
        QCOMPARE(kxOptionsGlobal::getOptionData(QStringLiteral("NaviMode")).toInt(), 4);
        kxOptionsGlobal::reload();
        QCOMPARE(kxOptionsGlobal::getOptionData(QStringLiteral("NaviMode")).toInt(), 64);

        o = kxOptionsGlobal::getOption(QStringLiteral("NaviMode"));
        o->setData(DatenTyp(4));
        QVERIFY(o->write());
        kxOptionsGlobal::reload();
        QCOMPARE(kxOptionsGlobal::getOptionData(QStringLiteral("NaviMode")).toInt(), 4);
    }

    // Options of the section "FileProperties" are kept apart from the ini. They take the same
    // calls as other options but are carried by export and import.
    void filePropertiesStayOutOfTheIni()
    {
        const QString fp = QStringLiteral("FileProperties");
        QVERIFY(kxOptionsGlobal::updateOptionData(DatenTyp(true), QStringLiteral("Musterfall"), fp));
        // The second entry goes in through the dictionary instead of updateOptionData(); both ways
        // have to end up in the same place.
        kxOptionsGlobal::getOptionsDict(fp)->setData(QStringLiteral("FallPasswortschutz"),
                                                     DatenTyp(QStringLiteral("deaktiviert")));
        QVERIFY(dynamic_cast<kxXMLOptionsDict*>(kxOptionsGlobal::getOptionsDict(fp)));
        QVERIFY(!readFile(m_ini).contains("Musterfall"));

        kxOptionsGlobal::reload();
        // The reload must leave these values alone: they are not in the ini, so it could not bring
        // them back.
        QVERIFY(kxOptionsGlobal::getBoolOption(QStringLiteral("Musterfall"), fp));

        const QMap<QString, DatenTyp> saved = kxOptionsGlobal::exportFileProperties();
        // Exactly the two entries made above. The count depends on init() having cleared what
        // earlier tests left.
        QCOMPARE(saved.size(), 2);
        // Holds the pointer across the clearing on purpose. Clearing takes the option out of the
        // lookup and empties its value but doesn't destroy the object, so callers that kept a
        // pointer can still use it.
        kxOption* held = kxOptionsGlobal::getOption(QStringLiteral("Musterfall"), fp);
        kxOptionsGlobal::clearFileProperties();
        QVERIFY(!kxOptionsGlobal::getBoolOption(QStringLiteral("Musterfall"), fp));
        QVERIFY(!kxOptionsGlobal::getOption(QStringLiteral("Musterfall"), fp));
        QVERIFY(held->data().isNull()); // still a valid object

        kxOptionsGlobal::importFileProperties(saved);
        QCOMPARE(kxOptionsGlobal::getOptionsDict(fp)->getData(QStringLiteral("FallPasswortschutz")).toQString(),
                 QStringLiteral("deaktiviert"));
        QVERIFY(kxOptionsGlobal::getBoolOption(QStringLiteral("Musterfall"), fp));
    }

    // Components have built-in defaults: toolbar and menu on, ribbon off, an unknown name off.
    // Entries in the section "Components" override them, and the run-only one ends with the reload
    // while the stored one stays.
    void componentsDefaultAndOverride()
    {
        const QString toolbar = QStringLiteral("COMPONENTSDB_OPTION_FEAT_TOOLBAR");
        const QString ribbon = QStringLiteral("COMPONENTSDB_OPTION_FEAT_RIBBON");
        QVERIFY(kxOptionsGlobal::isComponent(toolbar));
        QVERIFY(kxOptionsGlobal::isComponent(QStringLiteral("COMPONENTSDB_OPTION_FEAT_MENUE")));
        QVERIFY(!kxOptionsGlobal::isComponent(ribbon));
        QVERIFY(!kxOptionsGlobal::isComponent(QStringLiteral("COMPONENTSDB_OPTION_FEAT_UNBEKANNT")));

        kxOptionsGlobal::updateOptionDataNotPersistent(DatenTyp(false), toolbar, QStringLiteral("Components"));
        QVERIFY(kxOptionsGlobal::updateOptionData(DatenTyp(true), ribbon, QStringLiteral("Components")));
        QVERIFY(!kxOptionsGlobal::isComponent(toolbar));
        QVERIFY(kxOptionsGlobal::isComponent(ribbon));
        kxOptionsGlobal::reload();
        QVERIFY(kxOptionsGlobal::isComponent(toolbar));
        QVERIFY(kxOptionsGlobal::isComponent(ribbon));
    }

    void isProg_data()
    {
        QTest::addColumn<QString>("edition");
        QTest::addColumn<QString>("pattern");
        QTest::addColumn<bool>("expected");
        QTest::newRow("FK_* on FK edition") << "FK_STD" << "FK_*" << true;
        QTest::newRow("FK_* on VK edition") << "VK_STD" << "FK_*" << false;
        // A pattern has to cover the whole name; without a leading star it must match from the
        // first character on.
        QTest::newRow("FK* is anchored at the start") << "VK_FK_STD" << "FK*" << false;
        QTest::newRow("*FK* anywhere") << "VK_FK_STD" << "*FK*" << true;
        QTest::newRow("*_EKV at the end") << "VK_BSN_EKV" << "*_EKV" << true;
        QTest::newRow("*_EKV not in the middle") << "VK_EKV_BSN" << "*_EKV" << false;
        QTest::newRow("*LOS* inside") << "FK_LOS_2019" << "*LOS*" << true;
        QTest::newRow("*LOS* absent") << "VK_STD" << "*LOS*" << false;
        QTest::newRow("FK_*ZUP* two stars") << "FK_MV_ZUP1" << "FK_*ZUP*" << true;
        QTest::newRow("exact") << "VK_ORSTEUER" << "VK_ORSTEUER" << true;
        QTest::newRow("exact needs the whole") << "VK_ORSTEUER" << "VK_ORSTEUE" << false;
        QTest::newRow("case matters") << "vk_std" << "VK_*" << false;
        QTest::newRow("dot is no wildcard") << "VK_AXB" << "VK_A.B" << false;
        QTest::newRow("star alone") << "VK_STD" << "*" << true;
        // The fixed ends "AB" and "BA" need four characters between them, but "ABA" has three. The
        // B in the middle must not be counted twice.
        QTest::newRow("start and end do not overlap") << "ABA" << "AB*BA" << false;
        // Here the ends fill the name exactly, and the star stands for nothing at all.
        QTest::newRow("start and end meet") << "ABBA" << "AB*BA" << true;
        // The first A after "VK" is at index 5, and the one B is at index 3, before it. Pieces
        // between stars have to follow one another, so this fails.
        QTest::newRow("middle pieces in their order") << "VK_B_A_C" << "VK*A*B*" << false;
        QTest::newRow("empty edition") << "" << "*" << true;
    }

    void isProg()
    {
        QFETCH(QString, edition);
        QFETCH(QString, pattern);
        QFETCH(bool, expected);
        // Replaces the edition from init() for this row.
        kxOptionsGlobal::setEdition(edition);
        QCOMPARE(kxOptionsGlobal::isProg(pattern), expected);
    }
};

// A Q_OBJECT class defined in a .cpp file needs its moc output included after the class, hence the
// include that follows.
QUON_TEST(TestOptions)
#include "tst_options.moc"
