// The sample-case generator and its configuration reader: the five shipped
// configurations generate their cases; a bad configuration of any kind is
// refused with a German text that names the fault, and changes nothing.
#include <platform/casefile/fallinfo.h>
#include <platform/casefile/samplecasegenerator.h>
#include <platform/core/globalinst.h>
#include <platform/core/optionsglobal.h>
#include <platform/core/project.h>
#include <tests/support/testmain.h>

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>
#include <QTemporaryDir>

namespace {

QString shipped(const QString& name)
{
    return QuonTest::sourceDir() + QStringLiteral("/resources/samples/") + name;
}

// Goes from the active case to the record and then to the variable. A missing link gives
// "<fehlt>", so a comparison fails with a readable text instead of a null pointer being followed.
// The storage text carries a type prefix: in the rows below "U:" stands before text, "E:" before
// amounts, "D:" before dates and "I:" before a whole number.
QString valueAt(const QString& record, const QString& variable)
{
    const Steuer* s = GetSteuerPtr(ProjektIndex::activeIndex());
    const DatenBase* r = s ? s->findDB(record) : nullptr;
    const Variable* v = r ? r->getVar(variable) : nullptr;
    return v ? v->value().toStorageText() : QStringLiteral("<fehlt>");
}

// A small valid configuration, changed by the rows below.
QJsonObject minimalConfig()
{
    // The tax year equals the one init() sets. With another year generate() refuses the
    // configuration, as the 2017 row shows, and rows meant to test something else would fail for
    // that reason.
    return QJsonObject{{"format", "quon-musterfall"},
                       {"version", 1},
                       {"title", "Test"},
                       {"taxYear", 2018},
                       {"modes", QJsonArray{1}},
                       {"persons", QJsonArray{QJsonObject{
                                       {"firstName", "Eva"}, {"lastName", "Probe"}, {"birthDate", "1990-01-02"}}}}};
}

// QJsonDocument writes the object indented with its keys sorted, so the bytes start with the
// opening brace. The rows that cut the text off or replace its first byte rely on that.
QByteArray json(const QJsonObject& o)
{
    return QJsonDocument(o).toJson();
}

// Qt's JSON classes are values: toArray() and toObject() return copies, so the changed person has
// to be put back into the array and the array back into the object, or the change is lost. A key
// that exists is replaced (birthDate), a new one is added (fristName).
QJsonObject withPersonKey(const QString& key, const QJsonValue& value)
{
    QJsonObject o = minimalConfig();
    QJsonArray persons = o.value("persons").toArray();
    QJsonObject p = persons.at(0).toObject();
    p.insert(key, value);
    persons.replace(0, p);
    o.insert("persons", persons);
    return o;
}

// insert() replaces an existing key, so with("taxYear", 2017) leaves a single taxYear. A doubled
// key can't be made this way and is spliced into the text instead.
QJsonObject with(const QString& key, const QJsonValue& value)
{
    QJsonObject o = minimalConfig();
    o.insert(key, value);
    return o;
}

} // namespace

// The tests work on process-wide state: the case in the active slot, the program mode, the file
// properties and the option that requests the generator. init() brings these to a known start
// except for the option, which cleanup() clears; both run around each data row, so a row finds an
// empty slot and no marks from the row before. A test that needs an existing case or properties
// sets them itself.
class TestSampleCaseGenerator : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        GlobalInst::instance().setSteuerjahr(2018);
        // USTVA is available but not current. The "other mode" row needs this: its configuration
        // is refused because it does not match the chosen mode.
        KLT::Project::setAvailibleModi(EST | STEUER | USTVA);
        KLT::Project::setCurrentModi(EST);
        kx_deleteAllSteuerPtr();
        ProjektIndex::setActiveIndex(0);
        kxOptionsGlobal::clearFileProperties();
    }
    void cleanup()
    {
        kx_deleteAllSteuerPtr();
        kxOptionsGlobal::clearFileProperties();
        SampleCaseGenerator::clearRequest();
    }

    // A row names a configuration and one value expected in the generated case, so the same file
    // is generated again for a further value. In the record paths "\\" is a single backslash, and
    // a number in braces picks one of several like records: {1} is the first booking, {2} the
    // second child.
    void shippedConfigurationGenerates_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<int>("persons");
        QTest::addColumn<QString>("mark");      // a further sample mark, or empty
        QTest::addColumn<QString>("record");
        QTest::addColumn<QString>("variable");
        QTest::addColumn<QString>("expected");  // storage text
        QTest::newRow("ledig") << "konfigurator_ledig.conf2018" << 1 << "" << "Ad_[M]\\Sts0000_\\Sts0003_"
                               << "Bruttoarbeitslohn" << "E:3840000";
        QTest::newRow("ledig address") << "konfigurator_ledig.conf2018" << 1 << "" << "Aa_[M]\\Aa0001_"
                                       << "aa1_Ort" << "U:Köln";
        QTest::newRow("verheiratet spouse") << "konfigurator_verheiratet.conf2018" << 2 << "" << "Aa_[M]\\Aa0006_"
                                            << "aa6_Vorname" << "U:Sandra";
        QTest::newRow("verheiratet second child") << "konfigurator_verheiratet.conf2018" << 2 << ""
                                                  << "Ki_[M]\\Ki0000_\\Ki0001_{2}" << "ki1_Geburtsdatum"
                                                  << "D:2014-11-19";
        QTest::newRow("verheiratet marital status") << "konfigurator_verheiratet.conf2018" << 2 << ""
                                                    << "Aa_[M]\\Aa0001_" << "aa1_Familienstand" << "I:1";
        QTest::newRow("verheiratet household") << "konfigurator_verheiratet.conf2018" << 2 << ""
                                               << "Hh_[M]\\Hh0001_" << "HaushaltsnaheDienste" << "E:66000";
        QTest::newRow("vast receipt") << "konfigurator_vast.conf2018" << 1 << "VaStFall" << "Prt_[M]\\VaStBeleg{1}"
                                      << "Belegart" << "U:Lohnsteuerbescheinigung";
        QTest::newRow("vast health insurance") << "konfigurator_vast.conf2018" << 1 << "VaStFall" << "So_[M]\\So0001_"
                                               << "Krankenversicherung" << "E:439252";
        QTest::newRow("bescheid tax") << "konfigurator_bescheid.conf2018" << 1 << "" << "Losst_[M]\\Bds003_[0]"
                                      << "Einkommensteuer" << "E:1028300";
        QTest::newRow("bescheid date") << "konfigurator_bescheid.conf2018" << 1 << "" << "Losst_[M]\\Bds003_[0]"
                                       << "Bescheiddatum" << "D:2019-07-22";
        QTest::newRow("banking first booking") << "konfigurator_banking.conf2018" << 1 << "BankingFall"
                                               << "Ad_[M]\\Sks0001_\\Buchung{1}" << "Betrag" << "E:-89000";
        QTest::newRow("banking category") << "konfigurator_banking.conf2018" << 1 << "BankingFall"
                                          << "Ad_[M]\\Sks0001_\\Buchung{1}" << "Kategorie" << "U:2010256";
    }
    void shippedConfigurationGenerates()
    {
        QFETCH(QString, file);
        QFETCH(int, persons);
        QFETCH(QString, mark);
        QFETCH(QString, record);
        QFETCH(QString, variable);
        QFETCH(QString, expected);

        const SampleCaseGenerator::Result r = SampleCaseGenerator::generate(shipped(file), ProjektIndex::activeIndex());
        // Checked first, so that a refused configuration shows its own message rather than a
        // missing value further down.
        QVERIFY2(r.ok(), qPrintable(r.text));
        QCOMPARE(valueAt(record, variable), expected);

        // The case is fetched only now because init() left the slot empty; before generate() there
        // is nothing to fetch.
        const Steuer* s = GetSteuerPtr(ProjektIndex::activeIndex());
        QCOMPARE(s->getSteuerjahr(), 2018);
        QCOMPARE(s->getModi(), quint32(EST));
        // Children are not counted here: the married configuration has at least two of them and
        // still gives 2.
        QCOMPARE(s->personen().size(), persons);
        // A case just generated must not count as changed, although its values were set by the
        // program a moment ago.
        QVERIFY(!s->SichernNoetig());
        QVERIFY(FallInfo::isMusterfall());
        const FilePropertiesDict props = FallInfo::activeProperties();
        // The sample has no case file behind it, so the name property must be empty or absent;
        // both read as an empty string.
        QCOMPARE(props.value(QLatin1String(FallInfo::KeyName)).toQString(), QString());
        // Both marks are looked at in each row, so a mark that is set wrongly is found too. With
        // an empty mark column neither may be set; a property that is absent has to read as false.
        for (const QString& m : {QStringLiteral("VaStFall"), QStringLiteral("BankingFall")})
            QCOMPARE(props.value(m).toBool(), m == mark);
    }

    // The bookings are filed under categories the catalogue knows, so the
    // booking overview can show them.
    void bankingBookingsUseCatalogueCategories()
    {
        QFile catalogue(QuonTest::sourceDir() + QStringLiteral("/resources/rules/categories.json"));
        QVERIFY(catalogue.open(QIODevice::ReadOnly));
        // These two ids are accepted whether or not the catalogue lists them; the other ids come
        // from the file.
        QSet<QString> ids = {QStringLiteral("0"), QStringLiteral("9000000")};
        // The lambda calls itself and therefore needs a named std::function captured by reference.
        // The recursion ends at nodes without "children", where toArray() gives an empty array.
        std::function<void(const QJsonArray&)> collect = [&](const QJsonArray& nodes) {
            for (const QJsonValue& n : nodes) {
                // The catalogue holds ids as numbers and a booking holds its category as text, so
                // 2010256 is stored as "2010256" to be comparable.
                ids.insert(QString::number(n.toObject().value("id").toInt()));
                collect(n.toObject().value("children").toArray());
            }
        };
        collect(QJsonDocument::fromJson(catalogue.readAll()).object().value("categories").toArray());

        // Reads the configuration without building a case, which gives a count the generated
        // records can be compared with at the end.
        const SampleCaseConfigReader::Result r =
            SampleCaseConfigReader::read(shipped(QStringLiteral("konfigurator_banking.conf2018")));
        QVERIFY2(r.ok(), qPrintable(r.text));
        // Without a lower limit an empty list would pass, since the loop below would check
        // nothing.
        QVERIFY(r.config.bookings.size() >= 40);
        for (const SampleCaseBooking& b : r.config.bookings) {
            QVERIFY2(ids.contains(b.kategorie), qPrintable(b.kategorie));
            QCOMPARE(b.datum.year(), 2018);
        }
        // Generates first and then lists the child records under the bookings path. The pointers
        // lead into the case in the active slot, so they must not be used once cleanup() has
        // deleted it.
        const QList<DatenBase*> rows = [] {
            SampleCaseGenerator::generate(shipped(QStringLiteral("konfigurator_banking.conf2018")),
                                          ProjektIndex::activeIndex());
            return GetSteuerPtr(ProjektIndex::activeIndex())->GetDB(SampleCaseGenerator::PathBuchungen)->GetChildlist();
        }();
        QCOMPARE(rows.size(), r.config.bookings.size());
    }

    void badConfigurationChangesNothing_data()
    {
        QTest::addColumn<QByteArray>("bytes");   // null: no file at all
        QTest::addColumn<int>("error");
        QTest::addColumn<QString>("fragment");

        QTest::newRow("missing") << QByteArray() << int(CaseFile::ErrNotAFile) << "nicht gefunden";
        // Blank but not null: this row does write a file, unlike the one above, and must be told
        // apart from a missing file.
        QTest::newRow("empty") << QByteArray("  \n") << int(CaseFile::ErrDamaged) << "ist leer";
        // 60 bytes end inside the object, so its closing brace is missing.
        QTest::newRow("cut off") << json(minimalConfig()).left(60) << int(CaseFile::ErrDamaged) << "kein gültiges JSON";
        // Swaps the opening brace for a longer start, giving {"a":{"b":1},"a":0, and then the
        // rest. The nested object between the two keys makes sure that the outer level is still
        // remembered after an inner one closes. "a" is also an unknown key, but the repetition has
        // to be reported.
        QTest::newRow("a key twice") << json(minimalConfig()).replace(0, 1, "{\"a\":{\"b\":1},\"a\":0,")
                                     << int(CaseFile::ErrDamaged) << "zweimal";
        // One byte over the limit. The content is blank throughout, so the size has to be judged
        // before the content, or the answer would be "ist leer".
        QTest::newRow("over 1 MiB") << QByteArray(int(SampleCaseConfigReader::MaxFileSize) + 1, ' ')
                                    << int(CaseFile::ErrDamaged) << "größer als 1 MiB";
        // Valid JSON without an object at the top counts as a foreign file, not as a damaged one.
        QTest::newRow("a list") << QByteArray("[1, 2]") << int(CaseFile::ErrForeign) << "keine Musterfall-Konfiguration";
        QTest::newRow("other format") << json(with("format", "quon-regeln")) << int(CaseFile::ErrForeign)
                                      << "keine Musterfall-Konfiguration";
        QTest::newRow("newer version") << json(with("version", 2)) << int(CaseFile::ErrNewerFormat)
                                       << "neuere Programmversion geschrieben (Formatversion 2)";
        // Types are not converted: "1" is refused where the number 1 is valid.
        QTest::newRow("version as text") << json(with("version", "1")) << int(CaseFile::ErrDamaged)
                                         << "version: eine ganze Zahl";
        QTest::newRow("birth date as number") << json(withPersonKey("birthDate", 19900102)) << int(CaseFile::ErrDamaged)
                                              << "persons[0].birthDate: ein Datum";
        // The text has the right shape but is no calendar day, so a check of the pattern alone
        // would let it through.
        QTest::newRow("no such day") << json(withPersonKey("birthDate", "1990-02-30")) << int(CaseFile::ErrDamaged)
                                     << "persons[0].birthDate";
        QTest::newRow("amount with comma")
            << json(withPersonKey("wages", QJsonObject{{"gross", "38400,00"}})) << int(CaseFile::ErrDamaged)
            << "persons[0].wages.gross: ein Betrag";
        // Amounts have to be text with a decimal point, such as "-1.00" in a booking below. A JSON
        // number is refused even when it is whole.
        QTest::newRow("amount as number")
            << json(withPersonKey("wages", QJsonObject{{"gross", 38400}})) << int(CaseFile::ErrDamaged)
            << "persons[0].wages.gross";
        // A misspelt key is refused, not skipped; otherwise the value would be missing from the
        // case without a word.
        QTest::newRow("unknown key") << json(withPersonKey("fristName", "Eva")) << int(CaseFile::ErrDamaged)
                                     << "persons[0].fristName: unbekannte Angabe";
        QTest::newRow("unknown marital status") << json(withPersonKey("maritalStatus", "verlobt"))
                                                << int(CaseFile::ErrDamaged) << "persons[0].maritalStatus";
        QTest::newRow("unknown energy plant") << json(withPersonKey("energyPlant", "Windrad")) << int(CaseFile::ErrDamaged)
                                              << "Photovoltaik";
        QTest::newRow("adviser mark as text") << json(with("advisorInvolved", "ja")) << int(CaseFile::ErrDamaged)
                                              << "true oder false";
        QTest::newRow("tax id too short") << json(withPersonKey("taxId", "1234")) << int(CaseFile::ErrDamaged)
                                          << "persons[0].taxId: 11 Ziffern";
        QTest::newRow("no persons") << json(with("persons", QJsonArray())) << int(CaseFile::ErrDamaged)
                                    << "persons: mindestens";
        // Together with the row above this tests both ends of the range: 0 and 3 persons are
        // refused, 1 and 2 are accepted elsewhere in these tests.
        QTest::newRow("three persons")
            << json(with("persons", QJsonArray{minimalConfig().value("persons").toArray().at(0),
                                               minimalConfig().value("persons").toArray().at(0),
                                               minimalConfig().value("persons").toArray().at(0)}))
            << int(CaseFile::ErrDamaged) << "höchstens 2";
        QTest::newRow("bad category")
            << json(with("bookings", QJsonArray{QJsonObject{{"date", "2018-01-01"},
                                                            {"amount", "-1.00"},
                                                            {"counterparty", "X"},
                                                            {"category", "Miete"}}}))
            << int(CaseFile::ErrDamaged) << "bookings[0].category";
        // "Musterfall" is itself a file property of sample cases, but it may not be listed among
        // the configuration's further marks.
        QTest::newRow("unknown mark") << json(with("marks", QJsonArray{"Musterfall"})) << int(CaseFile::ErrDamaged)
                                      << "marks[0]";
        // This file and the next are well formed but do not fit the running program, so they get
        // error codes of their own instead of ErrDamaged.
        QTest::newRow("other tax year") << json(with("taxYear", 2017)) << int(CaseFile::ErrTaxYear)
                                        << "Steuerjahr 2017";
        QTest::newRow("other mode") << json(with("modes", QJsonArray{int(USTVA)})) << int(CaseFile::ErrWrongKind)
                                    << "passt nicht zur gewählten Programmart";
    }
    void badConfigurationChangesNothing()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(int, error);
        QFETCH(QString, fragment);

        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("konfigurator_test.conf2018"));
        // A null array leaves the file unwritten. The block also closes the file before generate()
        // opens it by its path.
        if (!bytes.isNull()) {
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(bytes);
        }
        // Puts a case with a recognisable first name and an open file's name in place, so that a
        // refusal which still cleared or replaced something would show.
        Steuer* before = kx_neuesProjekt(ProjektIndex::activeIndex());
        before->GetDB(SampleCaseGenerator::PathStpfl, true)
            ->getVar(QStringLiteral("aa1_Vorname"), QString(), true)
            ->setValue(DatenTyp(QStringLiteral("Bleibt")));
        FallInfo::setActiveProperties({{QLatin1String(FallInfo::KeyName), DatenTyp(QStringLiteral("offen.quon"))}});

        const SampleCaseGenerator::Result r = SampleCaseGenerator::generate(path, ProjektIndex::activeIndex());
        QCOMPARE(r.error, error);
        QVERIFY2(r.text.contains(fragment), qPrintable(r.text));
        QVERIFY(r.text.startsWith(QStringLiteral("Die Konfigurationsdatei des Musterfalls"))
                || r.text.startsWith(QStringLiteral("Der Musterfall")));

        // Compares addresses: the same case object must still be in the slot. An equal copy would
        // not do, as pointers held elsewhere would then be left dangling.
        QCOMPARE(GetSteuerPtr(ProjektIndex::activeIndex()), before);
        QCOMPARE(valueAt(SampleCaseGenerator::PathStpfl, QStringLiteral("aa1_Vorname")), QStringLiteral("U:Bleibt"));
        QVERIFY(!FallInfo::isMusterfall());
        QCOMPARE(FallInfo::activeProperties().value(QLatin1String(FallInfo::KeyName)).toQString(),
                 QStringLiteral("offen.quon"));
    }

    void minimalConfigurationGenerates()
    {
        const SampleCaseConfigReader::Result r = SampleCaseConfigReader::parse(json(minimalConfig()));
        QVERIFY2(r.ok(), qPrintable(r.text));
        // build() hands the case to the caller and does not need the active slot, so this one is
        // deleted when the test ends.
        const std::unique_ptr<Steuer> s = SampleCaseGenerator::build(r.config, EST);
        QCOMPARE(s->personen().size(), 1);
        QCOMPARE(s->personen().first().name, QStringLiteral("Eva Probe"));
        // Only what the file gives is made: no empty records for the rest.
        QVERIFY(!s->findDB(SampleCaseGenerator::PathLohnStpfl));
        QVERIFY(!s->findDB(SampleCaseGenerator::PathSonderausgaben));
    }

    // Only the sample page's request, and only for a configuration, runs the generator.
    void requestNeedsTheOptionAndAConfigurationName_data()
    {
        QTest::addColumn<bool>("option");
        QTest::addColumn<QString>("file");
        QTest::addColumn<bool>("requested");
        // Only the name is judged; the paths need not exist. The suffix must include the year, as
        // the ".conf" row shows.
        QTest::newRow("option and configuration") << true << "/x/konfigurator_ledig.conf2018" << true;
        QTest::newRow("no option") << false << "/x/konfigurator_ledig.conf2018" << false;
        QTest::newRow("case file") << true << "/x/fall.quon" << false;
        QTest::newRow("other suffix") << true << "/x/konfigurator_ledig.conf" << false;
    }
    void requestNeedsTheOptionAndAConfigurationName()
    {
        QFETCH(bool, option);
        QFETCH(QString, file);
        QFETCH(bool, requested);
        kxOptionsGlobal::updateOptionDataNotPersistent(DatenTyp(option ? 1 : 0), QStringLiteral("MusterfallGeneratorAktiv"),
                                                       QStringLiteral("Private"));
        QCOMPARE(SampleCaseGenerator::isRequested(file), requested);
        // Clearing withdraws the option, so even a name that was accepted a line earlier no longer
        // counts as a request.
        SampleCaseGenerator::clearRequest();
        QVERIFY(!SampleCaseGenerator::isRequested(file));
    }

    void sampleMarksAreTakenAndPutBack()
    {
        FallInfo::setActiveProperties({{QStringLiteral("Musterfall"), DatenTyp(1)},
                                       {QStringLiteral("BankingFall"), DatenTyp(1)},
                                       {QStringLiteral("FallPasswortschutz"), DatenTyp(QStringLiteral("deaktiviert"))}});
        const FilePropertiesDict taken = SampleCaseGenerator::takeSampleMarks();
        // The keys come back in alphabetical order, not in the order they were set. The password
        // property is no sample mark and stays with the case.
        QCOMPARE(taken.keys(), QStringList({QStringLiteral("BankingFall"), QStringLiteral("Musterfall")}));
        QCOMPARE(FallInfo::activeProperties().keys(), QStringList{QStringLiteral("FallPasswortschutz")});
        SampleCaseGenerator::restoreSampleMarks(taken);
        QVERIFY(FallInfo::isMusterfall());
        QVERIFY(FallInfo::activeProperties().value(QStringLiteral("BankingFall")).toBool());

        // An ordinary case keeps what it has.
        FallInfo::setActiveProperties({{QStringLiteral("VaStFall"), DatenTyp(1)}});
        // VaStFall alone does not make a sample case. Without the Musterfall mark nothing is taken
        // and the property stays where it is.
        QVERIFY(SampleCaseGenerator::takeSampleMarks().isEmpty());
        QVERIFY(FallInfo::activeProperties().contains(QStringLiteral("VaStFall")));
    }
};

QUON_TEST(TestSampleCaseGenerator)
#include "tst_samplecasegenerator.moc"
