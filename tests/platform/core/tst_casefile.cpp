// Case files: a case written and read back is the same case; bad files are
// refused and change nothing; a save that fails at any write leaves a file
// that loads as the old or the new case.
#include <platform/casefile/casefile.h>
#include <platform/casefile/casefilewriter.h>
#include <platform/casefile/casepassword.h>
#include <platform/casefile/dateifabrik.h>
#include <platform/casefile/fallinfo.h>
#include <platform/core/globalinst.h>
#include <platform/core/kxformfield.h>
#include <platform/core/modeyears.h>
#include <platform/core/optionsglobal.h>
#include <platform/core/project.h>
#include <tests/support/testmain.h>

#include <QFile>
#include <QTemporaryDir>

namespace {

// Describes a tree in one text (keys, classes, flags, variables with type,
// value and default), so two trees compare as texts and a difference reads
// plainly in the failure.
void describe(const Varlist& list, const QString& indent, QString& out)
{
    // Variables are written before the child lists, each in the order the list gives them, so two
    // trees with the same content in a different order yield different texts.
    for (const Variable* v : list.variables())
        out += QStringLiteral("%1v %2[%3] %4 / %5\n")
                   .arg(indent, v->getName())
                   .arg(v->getIndex())
                   .arg(v->value().toStorageText(), v->defaultValue().toStorageText());
    for (int i = 0; i < list.childCount(); ++i) {
        const Varlist* c = list.childAt(i);
        // A child is either a plain group or a record. Only a record has a class name and flags,
        // so a group prints an empty class and 0, and the letter r or g keeps the two apart.
        const auto* rec = dynamic_cast<const DatenBase*>(c);
        const DataPathSegment& k = c->key();
        out += QStringLiteral("%1%2 %3 p=%4 x=%5 u=%6 a=%7 c=%8 f=%9\n")
                   .arg(indent, rec ? QStringLiteral("r") : QStringLiteral("g"), k.name, QString(k.person))
                   .arg(k.index)
                   .arg(k.nummer)
                   .arg(k.variante)
                   .arg(rec ? rec->getClassName() : QString())
                   .arg(rec ? rec->getFlags() : 0);
        // One more space per level makes the depth part of the text, so a record that came back
        // under another parent shows up as a difference.
        describe(*c, indent + QLatin1Char(' '), out);
    }
}

// Puts mode, year, case flags and persons ahead of the tree. File properties and the mark for a
// needed save are not part of this text, so tests that care about them check them separately.
QString describe(const Steuer& s)
{
    QString out = QStringLiteral("modus=%1 jahr=%2 f=%3\n").arg(s.getModi()).arg(s.getSteuerjahr()).arg(s.getFlags());
    for (const CasePerson& p : s.personen())
        out += QStringLiteral("person %1 %2\n").arg(p.name, p.verstorben.getString());
    // The case is passed as a Varlist here, which picks the recursive overload; the empty indent
    // makes its direct children start at column zero.
    describe(s, QString(), out);
    return out;
}

QByteArray readAll(const QString& path)
{
    QFile f(path);
    // A file that cannot be opened gives the same empty array as an empty file.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The check macros return only from this helper. A failed write is recorded as a test failure, but
// the calling test goes on.
void writeAll(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(f.write(bytes), qint64(bytes.size()));
}

} // namespace

// Each test builds a case in a numbered slot, saves it, reads it back and compares the texts from
// describe(). Slots, running mode, tax year and the writer's test settings are global state.
// init() resets the slots, the mode and the writer before every test, but the tax year is set once
// in initTestCase(), so a test that changes it has to put it back.
class CaseFileTest : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    // One folder serves all tests of the class, so each test uses file names of its own, and tests
    // with data rows put the row's tag into the name where the rows must not meet.
    QString path(const QString& name) const { return m_dir.filePath(name); }

    // A case with every kind of value, repeated records, groups, persons
    // with a death and text that needs escaping.
    static Steuer* buildCase(ProjektIndex slot, int variant = 0)
    {
        // The case belongs to the slot: the tests reach it again through GetSteuerPtr(slot), and a
        // later kx_neuesProjekt() for the same slot replaces it, after which this pointer must not
        // be used.
        Steuer* s = kx_neuesProjekt(slot);
        // An empty date means no death. Only the second person has one, which is why the header
        // check looks for it at index 1, counted from zero.
        s->setPersonen({{QStringLiteral("Erika Mustermann"), zDate()},
                        {QStringLiteral("Max Mustermann"), zDate(QDate(2023, 11, 3))}});
        DatenBase* ad = s->GetDB(QStringLiteral("Ad_[M]\\Sts0000_\\Sts0003_"), true);
        // Markup characters and quotes need escaping, the umlauts need the right encoding, and a
        // raw tab in an XML attribute would be read back as a space.
        ad->getVar(QStringLiteral("vorname"), QString(), true)->setValue(QStringLiteral("Ä<&>\"ß' \t x"));
        // With variant 0 the amount is 123456 cents. truncatedOrAlteredFilesAreDamaged() searches
        // the saved bytes for exactly these digits, so the two must be changed together.
        ad->getVar(QStringLiteral("betrag"), QString(), true)->setValue(EuroType::fromCents(123456 + variant));
        ad->getVar(QStringLiteral("datum"), QString(), true)->setValue(zDate(QDate(2024, 2, 29)));
        // Default 2 and value 3 differ on purpose: a reader that mixed them up or dropped one
        // would change the text from describe().
        ad->addVar(QStringLiteral("kinder"), DatenTyp(2), 1)->setValue(DatenTyp(3));
        // 0.125 has an exact binary form, so the comparison does not depend on rounding.
        ad->getVar(QStringLiteral("quote"), QString(), true)->setValue(DatenTyp(0.125));
        ad->getVar(QStringLiteral("ja"), QString(), true)->setValue(DatenTyp(true));
        // Only a default is given and no value is set, so a variable left at its default has to
        // survive as well.
        ad->addVar(QStringLiteral("leer"), DatenTyp(QStringLiteral("vorgabe")));
        ad->setFlags(0xa0000);
        // The variant goes into this variable as well as into the amount, so cases built with
        // variants 1 and 2 differ in two records.
        s->GetDB(QStringLiteral("Gef_[M]\\Gef0050_[2]"), true)->addVar(QStringLiteral("n"))->setValue(DatenTyp(variant));
        // The record stays without variables; an empty record must not be lost in saving.
        s->GetDB(QStringLiteral("Ki_[M]\\Ki0000_\\Ki0001_{2}(1)"), true);
        return s;
    }

    // The default argument is evaluated at each call, so save(file) writes the slot that is active
    // at that moment, which is 0 after init().
    static DB_ERROR save(const QString& file, ProjektIndex slot = ProjektIndex::activeIndex())
    {
        return KLT::global::kx_sichernDB(file, slot);
    }

private slots:
    // An older case keeps its tax office in the taxpayer's own field; the
    // couple's field took its place. Read, the newer field gets the older
    // value only while it has none of its own: an office the user changed
    // afterwards stays the changed one on every open, and the older field
    // stays as it was.
    void olderFieldFillsOnlyAnEmptyNewerOne_data()
    {
        QTest::addColumn<QString>("older");
        QTest::addColumn<QString>("newer");
        QTest::addColumn<QString>("read");
        QTest::newRow("only the older set") << "Finanzamt Mönchengladbach" << "" << "Finanzamt Mönchengladbach";
        QTest::newRow("both set and different") << "Finanzamt Mönchengladbach" << "Finanzamt Krefeld" << "Finanzamt Krefeld";
        QTest::newRow("only the newer set") << "" << "Finanzamt Krefeld" << "Finanzamt Krefeld";
    }
    // A schema hook names the older field as the source of the newer one for this single record
    // path. The case is then written and read directly through CaseFile, without a slot for the
    // result, and both fields are compared.
    void olderFieldFillsOnlyAnEmptyNewerOne()
    {
        QFETCH(QString, older);
        QFETCH(QString, newer);
        const QString recordPath = QStringLiteral("Ad_[M]\\Ad0031_");
        kxRecordSchema schema;
        schema.path = recordPath;
        kxFieldSchema office;
        office.name = QStringLiteral("ad31_Finanzamt.Beide");
        office.shownFrom = QStringLiteral("ad31_Finanzamt.Mann");
        schema.fields << office;
        kxFormSchemas::setRecordSchemaHook(
            [&](const QString& p) { return p == recordPath ? &schema : nullptr; });
        Steuer* s = kx_neuesProjekt(ProjektIndex::activeIndex());
        DatenBase* record = s->GetDB(recordPath, true);
        // An empty text in the data row means the variable is never created, so the row covers a
        // field that is absent, not one that holds an empty text.
        if (!older.isEmpty())
            record->getVar(QStringLiteral("ad31_Finanzamt.Mann"), QString(), true)->setValue(DatenTyp(older));
        if (!newer.isEmpty())
            record->getVar(QStringLiteral("ad31_Finanzamt.Beide"), QString(), true)->setValue(DatenTyp(newer));
        const QString file = path(QStringLiteral("finanzamt.quon"));
        QCOMPARE(int(CaseFile::writeCase(file, *s, FilePropertiesDict())), int(CaseFile::Ok));
        CaseFile::LoadResult back = CaseFile::readCase(file);
        // The hook hands out a local schema by address, and a failing check leaves the method at
        // once. It is therefore cleared before the result is checked.
        kxFormSchemas::setRecordSchemaHook(nullptr);
        QCOMPARE(int(back.error), int(CaseFile::Ok));
        const DatenBase* read = back.steuer ? back.steuer->findDB(recordPath) : nullptr;
        QVERIFY(read);
        const Variable* beide = read->getVar(QStringLiteral("ad31_Finanzamt.Beide"));
        const Variable* mann = read->getVar(QStringLiteral("ad31_Finanzamt.Mann"));
        // A missing variable counts as an empty text. QTEST compares with the row's "read" column.
        QTEST(beide ? beide->toQString() : QString(), "read");
        QCOMPARE(mann ? mann->toQString() : QString(), older);
    }

    // Runs once before all tests. The data rows on file years are written against 2024, and the
    // modes made available here are the ones the tests switch between.
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        GlobalInst::instance().setSteuerjahr(2024);
        KLT::Project::setAvailibleModi(EST | FREIBETRAG | PROGNOSE | UST);
        KLT::Project::setCurrentModi(EST);
    }

    void init()
    {
        // Zero means that no write is made to fail.
        CaseFileWriter::setFailAtWrite(0);
        // Restores the size that failingAtEveryWriteKeepsOldOrNewCase() lowers to 256 bytes.
        CaseFileWriter::setChunkSize(64 * 1024);
        kx_deleteAllSteuerPtr();
        ProjektIndex::setActiveIndex(0);
        kxOptionsGlobal::clearFileProperties();
        KLT::Project::setCurrentModi(EST);
    }

    void roundTripKeepsTreePropertiesAndHeader()
    {
        Steuer* s = buildCase(0);
        FilePropertiesDict props;
        props.insert(QStringLiteral("FallName"), DatenTyp(QStringLiteral("Muster")));
        props.insert(QStringLiteral("Zahl"), DatenTyp(42));
        FallInfo::setActiveProperties(props);
        // The text is taken now because the case behind s is replaced before the file is loaded
        // again.
        const QString before = describe(*s);
        QVERIFY(s->SichernNoetig());

        const QString file = path(QStringLiteral("rund.quon"));
        QCOMPARE(save(file), DB_ERROR(0));
        QVERIFY(!s->SichernNoetig());

        // Close the case, then open the file again into the active slot.
        kx_neuesProjekt(0);
        // The properties are emptied so that those found after loading can only have come from the
        // file.
        kxOptionsGlobal::clearFileProperties();
        DateiFabrik::VarkelProjectInfoInfoCollection coll;
        QCOMPARE(KLT::global::kx_ladenDB(file, 0, CaseFile::AlsFall, &coll, 0), DB_ERROR(0));
        const Steuer* back = GetSteuerPtr(0);
        QVERIFY(back);
        QCOMPARE(describe(*back), before);
        QVERIFY(!back->SichernNoetig());
        QCOMPARE(FallInfo::activeProperties(), props);
        // A case opened as a case asks for no selection; only data loaded as the previous year's
        // does, as yearAndModeDecideTheKindOfLoad() checks.
        QVERIFY(!coll.showAuswahldialog());

        // Reads the facts about the file from the path alone, apart from the case that is open in
        // the slot.
        const DateiFabrik::VarkelProjectFileInfo info(file, false);
        QCOMPARE(info.getErrorValue(), DB_ERROR(0));
        QCOMPARE(info.getSteuerjahr(), 2024);
        QCOMPARE(info.getModi(), quint32(EST));
        QCOMPARE(info.getAnzahlPersonen(), 2);
        QVERIFY(info.hasVerstorbene());
        QCOMPARE(info.getTodesdaten().value(1), zDate(QDate(2023, 11, 3)));

        // Saved again unchanged, the data part is byte for byte the same.
        const QString again = path(QStringLiteral("rund2.quon"));
        QCOMPARE(save(again), DB_ERROR(0));
        // The comparison starts behind the header and stops before the checksum. The checksum
        // covers all bytes in front of it, header included, so it would differ as soon as the
        // header did.
        auto body = [](const QByteArray& b) { return b.mid(b.indexOf("<fileproperties")); };
        auto cut = [&](const QByteArray& b) { return body(b).left(body(b).indexOf("<pruefsumme>")); };
        QCOMPARE(cut(readAll(again)), cut(readAll(file)));
    }

    // The hashes of the receipts taken into a record are part of the case:
    // after a reload the record still knows which receipts it holds.
    void receiptHashesReadBack()
    {
        Steuer* s = buildCase(0);
        DatenBase* ad = s->GetDB(QStringLiteral("Ad_[M]\\Sts0000_\\Sts0003_"), true);
        // Two entries show that the list comes back in order and properly divided; the list for
        // the previous year gets another hash so that the two cannot be swapped unnoticed.
        ad->setVaStBelegHashList({QStringLiteral("a1b2c3"), QStringLiteral("d4e5f6")});
        ad->setVaStBelegHashVorjahrList({QStringLiteral("0f0f0f")});
        const QString file = path(QStringLiteral("belege.quon"));
        QCOMPARE(save(file), DB_ERROR(0));
        const CaseFile::LoadResult back = CaseFile::readCase(file);
        QCOMPARE(back.error, DB_ERROR(0));
        const DatenBase* rec = back.steuer->findDB(QStringLiteral("Ad_[M]\\Sts0000_\\Sts0003_"));
        QVERIFY(rec);
        QCOMPARE(rec->getVaStBelegHashList(), QStringList({QStringLiteral("a1b2c3"), QStringLiteral("d4e5f6")}));
        QCOMPARE(rec->getVaStBelegHashVorjahrList(), QStringList{QStringLiteral("0f0f0f")});
        // A record that was given no hashes must come back with none, so hashes do not spread to
        // other records.
        QVERIFY(back.steuer->findDB(QStringLiteral("Gef_[M]\\Gef0050_[2]"))->getVaStBelegHashList().isEmpty());
    }

    // Texts from imports may hold characters XML cannot carry; the case must
    // still read back whole.
    void textsWithControlCharactersReadBack()
    {
        Steuer* s = kx_neuesProjekt(0);
        // Holds control characters that XML 1.0 forbids, a CR LF pair that an XML reader would
        // turn into a single line feed, the noncharacter U+FFFE and half of a surrogate pair.
        const QString odd = QStringLiteral("a\x01b\x0b\x1f\r\nc") + QChar(0xFFFE) + QChar(0xD800) + QStringLiteral("z");
        s->GetDB(QStringLiteral("Ad_"), true)->addVar(QStringLiteral("text"))->setValue(odd);
        FallInfo::setActiveProperties({{QStringLiteral("Notiz"), DatenTyp(odd)}});
        const QString file = path(QStringLiteral("steuerzeichen.quon"));
        QCOMPARE(save(file), DB_ERROR(0));
        // Loading into slot 1 while slot 0 is active means the properties are looked up in the
        // loaded case itself, not in the active properties.
        QCOMPARE(KLT::global::kx_ladenDB(file, 1, CaseFile::AlsFall, nullptr, 0), DB_ERROR(0));
        QCOMPARE(GetSteuerPtr(1)->GetDB(QStringLiteral("Ad_"))->getVar(QStringLiteral("text"))->toQString(), odd);
        QCOMPARE(GetSteuerPtr(1)->fileProperties().value(QStringLiteral("Notiz")).toQString(), odd);
    }

    void otherSlotsKeepTheirOwnProperties()
    {
        // Slot 3 is not the active one, so its properties live in its own case. Saving and loading
        // it must leave the active properties empty throughout.
        buildCase(3);
        GetSteuerPtr(3)->fileProperties().insert(QStringLiteral("FallName"), DatenTyp(QStringLiteral("drei")));
        const QString file = path(QStringLiteral("slot3.quon"));
        QCOMPARE(save(file, 3), DB_ERROR(0));
        QVERIFY(FallInfo::activeProperties().isEmpty());
        const ProjektIndex free = kx_getNextFreeSteuerPtrIndex();
        QVERIFY(free.isValid());
        // Slot 0 must not be handed out although this test has put no case there, because it is
        // the active slot.
        QVERIFY(free.slot() != 0 && free.slot() != 3);
        QCOMPARE(KLT::global::kx_ladenDB(file, free, CaseFile::AlsFall, nullptr, 0), DB_ERROR(0));
        QCOMPARE(GetSteuerPtr(free)->fileProperties().value(QStringLiteral("FallName")).toQString(),
                 QStringLiteral("drei"));
        QVERIFY(FallInfo::activeProperties().isEmpty());
        QCOMPARE(describe(*GetSteuerPtr(free)), describe(*GetSteuerPtr(3)));

        QVERIFY(KopiereSteuerPtr(3, 5, false));
        QCOMPARE(describe(*GetSteuerPtr(5)), describe(*GetSteuerPtr(3)));
        // The copy takes the tree but not the file properties: slot 3 has a FallName, slot 5 has
        // none.
        QVERIFY(GetSteuerPtr(5)->fileProperties().isEmpty());
        GetSteuerPtr(5)->GetDB(QStringLiteral("Neu_"), true);
        QVERIFY(describe(*GetSteuerPtr(5)) != describe(*GetSteuerPtr(3))); // a copy, not shared
        DeleteSteuerPtr(true, 5);
        QVERIFY(!GetSteuerPtr(5));
        // Slot 5 was emptied just before, so there is nothing to copy and the call reports
        // failure.
        QVERIFY(!KopiereSteuerPtr(5, 6, true));
    }

    void badFilesAreRefusedAndChangeNothing_data()
    {
        QTest::addColumn<QByteArray>("content"); // empty content with isDir: a folder
        QTest::addColumn<int>("kind");           // 0 write content, 1 folder, 2 missing
        QTest::addColumn<int>("expected");

        QTest::newRow("leer") << QByteArray() << 0 << int(CaseFile::ErrEmpty);
        QTest::newRow("ordner") << QByteArray() << 1 << int(CaseFile::ErrNotAFile);
        QTest::newRow("fehlt") << QByteArray() << 2 << int(CaseFile::ErrNotAFile);
        // The length is given because the bytes contain zeros; without it the array would end at
        // the first zero, after 8 of the 16 bytes.
        QTest::newRow("binaer") << QByteArray("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16) << 0 << int(CaseFile::ErrForeign);
        QTest::newRow("fremdes xml") << QByteArray("<?xml version=\"1.0\"?><kontoauszug><x/></kontoauszug>") << 0
                                     << int(CaseFile::ErrForeign);
        // The root element is the right one, so here the program attribute alone decides that the
        // file is foreign.
        QTest::newRow("fremdes programm")
            << QByteArray("<?xml version=\"1.0\"?><quoncase program=\"anderes\" format=\"1.0\"/>") << 0
            << int(CaseFile::ErrForeign);
        // A higher major number is refused, while a higher minor number such as 1.7 still loads
        // with a remark, as newerMinorFormatLoadsWithRemark() shows.
        QTest::newRow("neueres format")
            << QByteArray("<?xml version=\"1.0\"?><quoncase program=\"quon\" format=\"2.0\"><header/></quoncase>")
            << 0 << int(CaseFile::ErrNewerFormat);
        QTest::newRow("text") << QByteArray("Hallo Welt") << 0 << int(CaseFile::ErrForeign);
    }

    void badFilesAreRefusedAndChangeNothing()
    {
        QFETCH(QByteArray, content);
        QFETCH(int, kind);
        QFETCH(int, expected);
        // The row's tag in the name keeps the rows apart; one of them makes a folder under its
        // name, where another row could not write a file.
        const QString file = path(QStringLiteral("schlecht-%1").arg(QTest::currentDataTag()));
        if (kind == 0)
            writeAll(file, content);
        else if (kind == 1)
            QVERIFY(QDir().mkpath(file));

        // A case is open in the target slot before the load, so a reader that replaced it before
        // it had accepted the whole file would be noticed.
        const QString before = describe(*buildCase(0));
        FilePropertiesDict props{{QStringLiteral("FallName"), DatenTyp(QStringLiteral("offen"))}};
        FallInfo::setActiveProperties(props);
        DateiFabrik::VarkelProjectInfoInfoCollection coll;
        QCOMPARE(KLT::global::kx_ladenDB(file, 0, CaseFile::AlsFall, &coll, 0), DB_ERROR(expected));
        QCOMPARE(describe(*GetSteuerPtr(0)), before);
        QCOMPARE(FallInfo::activeProperties(), props);
        QVERIFY(coll.files().isEmpty());
        QVERIFY(!CaseFile::errorText(expected).isEmpty());
        // Judging the file without loading it must give the same error as the load.
        QCOMPARE(DateiFabrik::VarkelProjectInfo(file).getErrorValue(CaseFile::AlsFall), DB_ERROR(expected));
        if (kind == 0)
            QCOMPARE(readAll(file), content);
    }

    // Every cut of a good file and every changed byte is refused.
    void truncatedOrAlteredFilesAreDamaged()
    {
        buildCase(0);
        const QString good = path(QStringLiteral("gut.quon"));
        QCOMPARE(save(good), DB_ERROR(0));
        const QByteArray bytes = readAll(good);
        const QString before = describe(*GetSteuerPtr(0));
        const QString file = path(QStringLiteral("kaputt.quon"));
        QList<QByteArray> variants;
        // The cuts run from the very end to the very front. With a closing root tag and line break
        // of 12 bytes, cutting 2 bytes breaks that tag, and cutting 14 removes it and reaches into
        // the end of the checksum element.
        for (int cut : {bytes.size() - 2, bytes.size() - 14, bytes.size() / 2, 200, 40})
            variants << bytes.left(cut);
        QByteArray altered = bytes;
        const int at = altered.indexOf("123456");
        QVERIFY(at > 0);
        // 123456 becomes 923456. The XML stays well formed and the amount stays a valid number, so
        // only the checksum reveals the change.
        altered[at] = '9';
        variants << altered;
        QByteArray header = bytes;
        // replace() leaves the bytes alone when it finds nothing, so this depends on how the
        // writer spells the year element. An unchanged file would load and fail the check below.
        header.replace("<steuerjahr>2024</steuerjahr>", "<steuerjahr>20x4</steuerjahr>");
        variants << header;
        for (const QByteArray& v : variants) {
            writeAll(file, v);
            const DB_ERROR r = KLT::global::kx_ladenDB(file, 0, CaseFile::AlsFall, nullptr, 0);
            // When so little is left that the file cannot be recognised as a case, it counts as
            // foreign and not as damaged, so either error is accepted.
            QVERIFY2(r == CaseFile::ErrDamaged || r == CaseFile::ErrForeign,
                     qPrintable(QStringLiteral("%1 Bytes: %2").arg(v.size()).arg(r)));
            QCOMPARE(describe(*GetSteuerPtr(0)), before);
        }
        // A tree nested deeper than any case (a crafted file) is refused, not
        // followed until the stack runs out.
        QByteArray deep = bytes.left(bytes.indexOf("<daten>") + 7);
        // The elements are all closed properly further down, so the depth is the only thing wrong
        // with the tree.
        for (int i = 0; i < 100000; ++i)
            deep += "<g n=\"g\">";
        for (int i = 0; i < 100000; ++i)
            deep += "</g>";
        deep += "</daten>\n";
        // The checksum is computed over everything up to here and is correct, so the refusal comes
        // from the depth and not from a mismatch.
        deep += "<pruefsumme>" + QCryptographicHash::hash(deep, QCryptographicHash::Sha256).toHex() + "</pruefsumme>\n</quoncase>\n";
        writeAll(file, deep);
        QCOMPARE(KLT::global::kx_ladenDB(file, 0, CaseFile::AlsFall, nullptr, 0), DB_ERROR(CaseFile::ErrDamaged));
        QCOMPARE(describe(*GetSteuerPtr(0)), before);

        // The header alone stays readable when only the data part is altered.
        writeAll(file, altered);
        // Reading the header does not depend on the checksum of the whole file, so the year is
        // available even though loading this file is refused.
        QCOMPARE(DateiFabrik::VarkelProjectFileInfo(file).getSteuerjahr(), 2024);
    }

    void newerMinorFormatLoadsWithRemark()
    {
        buildCase(0);
        const QString file = path(QStringLiteral("neuer.quon"));
        QCOMPARE(save(file), DB_ERROR(0));
        QByteArray bytes = readAll(file);
        bytes.replace("format=\"1.0\"", "format=\"1.7\"");
        // The reader has to skip the unknown element together with the variable inside it; the
        // tree expected below contains neither.
        bytes.replace("<daten>", "<daten>\n <zukunft art=\"neu\"><v n=\"x\" w=\"I:1\"/></zukunft>");
        // The checksum of a file written by a newer version is its own.
        const int tag = bytes.lastIndexOf("<pruefsumme>");
        // The hash covers the bytes before the checksum tag, so it has to be computed after both
        // replacements; otherwise the file would be refused as damaged.
        const QByteArray sum = QCryptographicHash::hash(bytes.left(tag), QCryptographicHash::Sha256).toHex();
        bytes = bytes.left(tag) + "<pruefsumme>" + sum + "</pruefsumme>\n</quoncase>\n";
        writeAll(file, bytes);
        // Taken from the case still open in slot 0, before the next line replaces it with a new
        // one.
        const QString expected = describe(*GetSteuerPtr(0));
        kx_neuesProjekt(0);
        QCOMPARE(KLT::global::kx_ladenDB(file, 0, CaseFile::AlsFall, nullptr, 0), DB_ERROR(CaseFile::LoadedWithRemark));
        QCOMPARE(describe(*GetSteuerPtr(0)), expected);
        QVERIFY(CaseFile::isSuccess(CaseFile::LoadedWithRemark));
    }

    // For every write of a save that fails there, the file on disk is the
    // old case and loads; past the last write the new case is there.
    void failingAtEveryWriteKeepsOldOrNewCase()
    {
        // Small chunks spread even this small case over many writes, which gives many places to
        // fail.
        CaseFileWriter::setChunkSize(256);
        const QString file = path(QStringLiteral("n-te.quon"));
        buildCase(0, 1);
        QCOMPARE(save(file), DB_ERROR(0));
        const QString oldCase = describe(*GetSteuerPtr(0));
        const QByteArray oldBytes = readAll(file);
        buildCase(0, 2);
        // buildCase() already uses index 2 of this group, so the 40 added records take the indexes
        // 3 to 42.
        for (int i = 0; i < 40; ++i)
            GetSteuerPtr(0)->GetDB(QStringLiteral("Gef_[M]\\Gef0050_[%1]").arg(i + 3), true)->addVar(QStringLiteral("w"))->setValue(DatenTyp(i));
        const QString newCase = describe(*GetSteuerPtr(0));
        // A trial save to another name counts the writes and leaves the file with the old case
        // alone.
        QCOMPARE(save(path(QStringLiteral("zaehlen.quon"))), DB_ERROR(0));
        const int writes = CaseFileWriter::writesOfLastSave();
        QVERIFY2(writes > 5, qPrintable(QString::number(writes)));

        // If the trial took 12 writes, rounds 1 to 12 each fail at that write and round 13 has no
        // failing write, so it must succeed.
        for (int n = 1; n <= writes + 1; ++n) {
            CaseFileWriter::setFailAtWrite(n);
            // The trial save cleared the mark, so it is set again; otherwise the check that a
            // failed save keeps it would prove nothing.
            GetSteuerPtr(0)->SetSichernNoetig();
            const DB_ERROR r = save(file);
            const bool failed = n <= writes;
            QCOMPARE(r, failed ? DB_ERROR(CaseFile::ErrWrite) : DB_ERROR(0));
            QCOMPARE(GetSteuerPtr(0)->SichernNoetig(), failed); // a failed save keeps the mark
            // The file is loaded into a slot of its own, because slot 0 holds the new case that
            // the next round saves again.
            const ProjektIndex probe = 7;
            QCOMPARE(KLT::global::kx_ladenDB(file, probe, CaseFile::AlsFall, nullptr, 0), DB_ERROR(0));
            QCOMPARE(describe(*GetSteuerPtr(probe)), failed ? oldCase : newCase);
            if (failed)
                QCOMPARE(readAll(file), oldBytes);
            QCOMPARE(QDir(m_dir.path()).entryList({QStringLiteral("n-te.quon*")}, QDir::Files | QDir::Hidden),
                     QStringList{QStringLiteral("n-te.quon")}); // no temporary file left behind
        }
    }

    void saveIntoMissingFolderOrNoCaseFails()
    {
        buildCase(0);
        QCOMPARE(save(path(QStringLiteral("fehlt/ordner/x.quon"))), DB_ERROR(CaseFile::ErrPath));
        // The save must not create the missing folders on its way to the error.
        QVERIFY(!QFileInfo::exists(path(QStringLiteral("fehlt"))));
        QCOMPARE(save(m_dir.path()), DB_ERROR(CaseFile::ErrWrite)); // a folder
        // A folder where nobody may create files (not even root, whom plain
        // permissions do not stop).
        QCOMPARE(save(QStringLiteral("/proc/quon-ohne-recht.quon")), DB_ERROR(CaseFile::ErrReadOnly));
        QCOMPARE(save(QString()), DB_ERROR(CaseFile::ErrPath));
        // Slot 9 holds no case, so there is nothing to save even though the path is good.
        QCOMPARE(save(path(QStringLiteral("leer.quon")), 9), DB_ERROR(CaseFile::ErrNoCase));
        // None of the failed saves above may have cleared the mark, as the changes are still only
        // in memory.
        QVERIFY(GetSteuerPtr(0)->SichernNoetig());
    }

    void yearAndModeDecideTheKindOfLoad_data()
    {
        QTest::addColumn<int>("fileYear");
        QTest::addColumn<quint32>("fileMode");
        QTest::addColumn<quint32>("currentMode");
        QTest::addColumn<int>("asCase");
        QTest::addColumn<int>("asPrevious");

        QTest::newRow("aktuell") << 2024 << quint32(EST) << quint32(EST) << 0 << 0;
        // A file one year back is refused as a case but accepted as the previous year's data.
        QTest::newRow("vorjahr") << 2023 << quint32(EST) << quint32(EST) << -6 << 0;
        // Three years back is too old for either use.
        QTest::newRow("zu alt") << 2021 << quint32(EST) << quint32(EST) << -8 << -8;
        QTest::newRow("anderer modus") << 2024 << quint32(UST) << quint32(EST) << -7 << -7;
        // PROGNOSE and FREIBETRAG open each other's files as a case, but not as previous-year
        // data. EST does not take a PROGNOSE file at all.
        QTest::newRow("prognose in freibetrag") << 2024 << quint32(PROGNOSE) << quint32(FREIBETRAG) << 0 << -7;
        QTest::newRow("freibetrag in prognose") << 2024 << quint32(FREIBETRAG) << quint32(PROGNOSE) << 0 << -7;
        QTest::newRow("prognose in est") << 2024 << quint32(PROGNOSE) << quint32(EST) << -7 << -7;
        // A file of another mode is one to open in that mode, whatever its year.
        QTest::newRow("anderer modus, anderes jahr") << 2025 << quint32(UST) << quint32(EST) << -7 << -7;
    }

    // Each mode holds its own tax year: a file of the mode is judged by that
    // mode's year, not by the year of the mode that runs.
    void theModesYearJudgesItsFiles_data()
    {
        // The mode's year is 2025 in these rows: 2025 fits, 2024 is the year before and gives -6,
        // and 2023 is two years back and gives -8.
        QTest::addColumn<int>("fileYear");
        QTest::addColumn<int>("asCase");
        QTest::newRow("the mode's year") << 2025 << 0;
        QTest::newRow("the mode's year before") << 2024 << -6;
        QTest::newRow("the running year") << 2023 << -8;
    }
    void theModesYearJudgesItsFiles()
    {
        QFETCH(int, fileYear);
        QFETCH(int, asCase);
        Steuer* s = buildCase(2);
        // Year and mode are set before saving because the file is judged by what is stored in it.
        s->setSteuerjahr(fileYear);
        s->setModi(UST);
        const QString file = path(QStringLiteral("modusjahr-%1.quon").arg(QTest::currentDataTag()));
        QCOMPARE(save(file, 2), DB_ERROR(0));
        // The running year is set to 2023, apart from the mode's 2025. Judged by the running year,
        // the 2023 file would pass as current instead of giving -8.
        GlobalInst::instance().setSteuerjahr(2023);
        ModeYears::setTable([](quint32 mode) { return mode == UST ? 2025 : 0; });
        KLT::Project::setCurrentModi(UST);
        const DB_ERROR judged = DateiFabrik::VarkelProjectInfo(file, false).getErrorValue(CaseFile::AlsFall);
        // Table and year are restored before the comparison, since a failing check returns at once
        // and init() resets neither of them.
        ModeYears::setTable(nullptr);
        GlobalInst::instance().setSteuerjahr(2024);
        QCOMPARE(judged, DB_ERROR(asCase));
    }

    // Judges each file twice, first from its header and then by loading it, and expects the same
    // result both times. The source case is built in slot 2 so that slot 0 is free to receive the
    // loads.
    void yearAndModeDecideTheKindOfLoad()
    {
        QFETCH(int, fileYear);
        QFETCH(quint32, fileMode);
        QFETCH(quint32, currentMode);
        QFETCH(int, asCase);
        QFETCH(int, asPrevious);
        Steuer* s = buildCase(2);
        s->setSteuerjahr(fileYear);
        s->setModi(fileMode);
        const QString file = path(QStringLiteral("art-%1.quon").arg(QTest::currentDataTag()));
        QCOMPARE(save(file, 2), DB_ERROR(0));
        KLT::Project::setCurrentModi(currentMode);
        const DateiFabrik::VarkelProjectInfo info(file, false);
        // The file's own mode is reported even when the running mode refuses the file.
        QCOMPARE(info.getModiToLoadWith(), fileMode);
        QCOMPARE(info.getErrorValue(CaseFile::AlsFall), DB_ERROR(asCase));
        QCOMPARE(info.getErrorValue(CaseFile::AlsVorjahr), DB_ERROR(asPrevious));

        DateiFabrik::VarkelProjectInfoInfoCollection coll;
        // The last argument carries flags; after a successful load as previous year the collection
        // gives the same 0x4 back.
        QCOMPARE(KLT::global::kx_ladenDB(file, 0, CaseFile::AlsVorjahr, &coll, 0x4), DB_ERROR(asPrevious));
        QCOMPARE(coll.showAuswahldialog(), asPrevious == 0);
        QCOMPARE(coll.showGelbeHaken(), asPrevious == 0);
        if (asPrevious == 0) {
            QVERIFY(GetSteuerPtr(0)->isVorjahresdaten());
            QCOMPARE(coll.flags(), 0x4ul);
        }
        QCOMPARE(KLT::global::kx_ladenDB(file, 0, CaseFile::AlsFall, nullptr, 0), DB_ERROR(asCase));
    }

    void passwordIsKeptOnlyAsVerifier()
    {
        const QString verifier = CasePassword::makeVerifier(QStringLiteral("Geheim 123"));
        QVERIFY(CasePassword::isVerifier(verifier));
        QVERIFY(CasePassword::verify(verifier, QStringLiteral("Geheim 123")));
        QVERIFY(!CasePassword::verify(verifier, QStringLiteral("geheim 123")));
        QVERIFY(!CasePassword::verify(verifier, QString()));
        QVERIFY(verifier != CasePassword::makeVerifier(QStringLiteral("Geheim 123"))); // salted
        // A stored text that is not a verifier matches nothing, not even the very same password.
        QVERIFY(!CasePassword::verify(QStringLiteral("Geheim 123"), QStringLiteral("Geheim 123")));
        QVERIFY(!CasePassword::verify(QStringLiteral("pbkdf2-sha256$5$AAAA$AAAA"), QString()));
        // An empty password gives an empty verifier and not the verifier of an empty text.
        QVERIFY(CasePassword::makeVerifier(QString()).isEmpty());

        buildCase(0);
        FilePropertiesDict props;
        FallInfo::setPasswort(props, QStringLiteral("Geheim 123"), QStringLiteral("Hund"));
        QVERIFY(FallInfo::isPasswortgeschuetzt(props));
        // A password handed in the clear is never written so.
        props.insert(QStringLiteral("FallPasswort"), DatenTyp(QStringLiteral("Klartext!")));
        FallInfo::setActiveProperties(props);
        const QString file = path(QStringLiteral("geschuetzt.quon"));
        QCOMPARE(save(file), DB_ERROR(0));
        const QByteArray bytes = readAll(file);
        QVERIFY(!bytes.contains("Klartext!"));
        // Saving also replaces the clear text in the active properties, so it does not stay in
        // memory there.
        QVERIFY(CasePassword::isVerifier(FallInfo::activeProperties().value(QStringLiteral("FallPasswort")).toQString()));

        FilePropertiesDict fromFile;
        // Reads the properties from the file into a separate dictionary without opening the case
        // in a slot.
        QCOMPARE(FallInfo::StoreIntoDictExt(file, &fromFile), 1);
        QVERIFY(FallInfo::isPasswortgeschuetzt(fromFile));
        // The clear text was inserted after setPasswort(), so it replaced the first password, and
        // the verifier in the file belongs to the later one.
        QVERIFY(CasePassword::verify(fromFile.value(QStringLiteral("FallPasswort")).toQString(), QStringLiteral("Klartext!")));
        QCOMPARE(fromFile.value(QStringLiteral("FallPasswortHint")).toQString(), QStringLiteral("Hund"));
    }

    void fallInfoStoresNameAndFolder()
    {
        buildCase(0);
        FilePropertiesDict d;
        // The name keeps its suffix and the folder is stored apart from it; a result of 1 means
        // the dictionary was filled.
        QCOMPARE(FallInfo::StoreIntoDict(path(QStringLiteral("fall.quon")), 3, &d, 0), 1);
        QCOMPARE(d.value(QStringLiteral("FallName")).toQString(), QStringLiteral("fall.quon"));
        QCOMPARE(d.value(QStringLiteral("FallSpeicherort")).toQString(), m_dir.path());
        QCOMPARE(d.value(QStringLiteral("FallPasswortschutz")).toQString(), QStringLiteral("deaktiviert"));
        // The same dictionary is used again, so this shows that an empty path clears the name left
        // by the call before.
        QCOMPARE(FallInfo::StoreIntoDict(QString(), 5, &d, 0), 1);
        QVERIFY(d.value(QStringLiteral("FallName")).toQString().isEmpty());
        d.insert(QStringLiteral("Musterfall"), DatenTyp(1));
        d.insert(QStringLiteral("AbgabeAbgabeliste"), DatenTyp(QStringLiteral("a,b")));
        QVERIFY(FallInfo::isMusterfall(&d));
        FallInfo::Clear(&d);
        QVERIFY(!FallInfo::isMusterfall(&d));
        // Clear() removes the entries that describe the case but keeps the submission list, which
        // is the only key left.
        QCOMPARE(d.keys(), QStringList{QStringLiteral("AbgabeAbgabeliste")});
        // Without a dictionary the active case's properties are meant.
        QCOMPARE(FallInfo::StoreIntoDict(path(QStringLiteral("aktiv.quon")), 3, nullptr, 0), 1);
        // The active properties can also be reached through the global options under the group
        // "FileProperties".
        QCOMPARE(kxOptionsGlobal::getOptionData(QStringLiteral("FallName"), QStringLiteral("FileProperties")).toQString(),
                 QStringLiteral("aktiv.quon"));
        QCOMPARE(FallInfo::StoreIntoDict(QString(), 1, nullptr, 11), 0); // empty slot
    }
};

// The class with Q_OBJECT is declared in this source file and not in a header, so the moc output
// has to be included below it; without that the link would lack its meta-object.
QUON_TEST(CaseFileTest)
#include "tst_casefile.moc"
