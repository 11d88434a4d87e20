// The document store of a case: documents by UUID with name and bytes,
// private temporary and extracted copies, and the documents inside the case file
// (format 1.2), also encrypted in a protected case; older files stay
// readable.
#include <platform/casefile/casefile.h>
#include <platform/casefile/casepassword.h>
#include <platform/casefile/fallinfo.h>
#include <platform/core/casefileformat.h>
#include <platform/core/documentcontainer.h>
#include <tests/support/casestate.h>
#include <tests/support/testmain.h>

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

// The container objects hold no documents of their own that a test must keep: a temporary
// DocumentContainer() appends to the same active case that fillActiveCase() returns as a Steuer,
// and writeCase() then finds the document there. A default container works on slot 0;
// DocumentContainer(3) addresses another slot.
class TestDocumentContainer : public QObject
{
    Q_OBJECT
private slots:
    // Qt Test calls init() before each test function and again before each data row, so no
    // document or slot from an earlier row can change the counts checked here.
    void init() { QuonTest::resetCaseState(); }

    // Walks one container through append, lookup, export and removal. Unknown ids have to answer
    // with empty values or false, so a caller can ask without checking the list first.
    void storesAndAnswers()
    {
        QuonTest::fillActiveCase(QStringLiteral("x"));
        DocumentContainer docs;
        QVERIFY(docs.getUUIDList().isEmpty());
        // Filling the case may already have set the unsaved flag. It is cleared here so that the
        // SichernNoetig() check below can only be satisfied by appendFile().
        GetSteuerPtr(0)->ClearSichernNoetig();
        // The length is given because the text holds a zero byte: 8 characters of header, the line
        // feed, the zero and 6 letters make 16. Without it QByteArray would stop at the zero and
        // keep 9 bytes, and binary content would go untested.
        const QByteArray pdf("%PDF-1.4\n\0binary", 16);
        const QString a = docs.appendFile(pdf, QStringLiteral("Sendebericht"));
        // A document without bytes and without a name is still a document: it gets its own UUID
        // and its place in the list, in the order of appending.
        const QString b = docs.appendFile(QByteArray(), QString());
        QVERIFY(GetSteuerPtr(0)->SichernNoetig());
        QVERIFY(!a.isEmpty() && a != b);
        QCOMPARE(docs.getUUIDList(), (QStringList{a, b}));
        QCOMPARE(docs.get(a), pdf);
        QCOMPARE(docs.getName(a), QStringLiteral("Sendebericht"));
        QVERIFY(docs.get(QStringLiteral("fehlt")).isEmpty());
        QVERIFY(docs.getName(QStringLiteral("fehlt")).isEmpty());
        QTemporaryDir dir;
        QVERIFY(docs.getFile(a, dir.filePath(QStringLiteral("out.pdf"))));
        QFile out(dir.filePath(QStringLiteral("out.pdf")));
        QVERIFY(out.open(QIODevice::ReadOnly));
        QCOMPARE(out.readAll(), pdf);
        QVERIFY(!docs.getFile(QStringLiteral("fehlt"), dir.filePath(QStringLiteral("x"))));
        QVERIFY(docs.remove(b));
        // The second removal has to report false, since the id went with the first one; the list
        // check that follows shows that the other document stayed.
        QVERIFY(!docs.remove(b));
        QCOMPARE(docs.getUUIDList(), QStringList{a});
        // Another slot has its own documents; an empty slot none.
        QVERIFY(DocumentContainer(3).getUUIDList().isEmpty());
        // With no case in slot 3 there is nowhere to store the bytes, so the returned id is empty.
        // Callers have to treat an empty id as "not stored".
        QVERIFY(DocumentContainer(3).appendFile("x", QStringLiteral("y")).isEmpty());
    }

    // The temporary copy and the documents extracted for the viewer of a
    // sent return: owner-only files (0600) in owner-only folders, a new
    // file each time, nothing for an unknown document.
    void temporaryCopyIsPrivate_data()
    {
        // Both ways of writing a copy run through the same checks, so the privacy rules can't
        // drift apart between them.
        QTest::addColumn<bool>("extracted");
        QTest::newRow("temporary copy") << false;
        QTest::newRow("extracted for the viewer") << true;
    }
    void temporaryCopyIsPrivate()
    {
        QFETCH(bool, extracted);
        QuonTest::fillActiveCase(QStringLiteral("x"));
        DocumentContainer docs;
        ExtractedDocuments files;
        const QString id = docs.appendFile("geheim", QStringLiteral("Schlüssel"));
        // Brings the two interfaces to one shape: getFileTemporary() returns a bool and fills the
        // path, while extract() returns the path and signals failure by an empty one.
        const auto write = [&](const QString& uuid, QString& path) {
            if (!extracted)
                return docs.getFileTemporary(uuid, path);
            path = files.extract(uuid);
            return !path.isEmpty();
        };
        QString path;
        QVERIFY(write(id, path));
        QFile f(path);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), QByteArray("geheim"));
        // Any bit of this mask found on the file or its folder would let another account in. The
        // checks therefore compare the masked permissions with the empty set and don't list
        // allowed values.
        const QFileDevice::Permissions others = QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ExeGroup
                                                | QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ExeOther;
        const QFileDevice::Permissions file = QFileInfo(path).permissions();
        QVERIFY(file.testFlag(QFileDevice::ReadOwner) && file.testFlag(QFileDevice::WriteOwner));
        QVERIFY(!file.testFlag(QFileDevice::ExeOwner));
        QCOMPARE(file & others, QFileDevice::Permissions());
        // Only the group and other bits are checked on the folder. Its owner needs the execute bit
        // to enter it, so the file's rule against ExeOwner can't apply here.
        QCOMPARE(QFileInfo(QFileInfo(path).absolutePath()).permissions() & others, QFileDevice::Permissions());
        QString second;
        QVERIFY(write(id, second));
        QVERIFY(second != path);
        // The path starts with a leftover value, so the last check proves that a failed call
        // empties it and a caller can't go on to open an old path.
        QString none = QStringLiteral("alt");
        QVERIFY(!write(QStringLiteral("fehlt"), none));
        QVERIFY(none.isEmpty());
    }

    void documentsTravelInTheCaseFile_data()
    {
        // The same round trip runs with and without a password; only the look of the raw bytes on
        // disk may differ.
        QTest::addColumn<bool>("protectedCase");
        QTest::newRow("plain") << false;
        QTest::newRow("protected") << true;
    }
    void documentsTravelInTheCaseFile()
    {
        QFETCH(bool, protectedCase);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("fall.quon"));
        Steuer* s = QuonTest::fillActiveCase(QStringLiteral("x"));
        // 300,000 bytes in a pattern that steps by 7 and wraps at 256: index 37 gives 259, stored
        // as 3. Because 7 and 256 share no factor, every byte value occurs, including zero and the
        // XML special characters, so a writer that treats the data as text would fail.
        QByteArray big(300000, '\0');
        for (int i = 0; i < big.size(); ++i)
            big[i] = char(i * 7);
        DocumentContainer docs;
        // The name holds the characters that XML has to escape. It must come back unchanged, so
        // writer and reader have to agree on the escaping.
        const QString a = docs.appendFile(big, QStringLiteral("Hauptvordruck <&\">"));
        const QString b = docs.appendFile("klein", QStringLiteral("Bericht"));
        // The password is put into this dictionary, which writeCase() receives beside the case, so
        // the properties passed in decide whether the file is protected.
        FilePropertiesDict props = s->fileProperties();
        if (protectedCase)
            FallInfo::setPasswort(props, QStringLiteral("Geheim123"));
        QCOMPARE(CaseFile::writeCase(path, *s, props), CaseFile::Ok);
        QFile f(path);
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QByteArray bytes = f.readAll();
        QVERIFY(bytes.contains(QByteArray("format=\"1.") + QByteArray::number(CaseFile::FormatMinor) + "\""));
        // In a plain file the element name is readable in the raw bytes; in a protected one it
        // must not be, which shows that the documents went into the encrypted part and not beside
        // it.
        QCOMPARE(bytes.contains("<dokumente>"), !protectedCase);
        const CaseFile::LoadResult loaded = CaseFile::readCase(path);
        QCOMPARE(loaded.error, CaseFile::Ok);
        QCOMPARE(loaded.steuer->documents().size(), 2);
        // Ids and order survive as well as the bytes, so references to a document by UUID still
        // hold after loading.
        QCOMPARE(loaded.steuer->documents().at(0).uuid, a);
        QCOMPARE(loaded.steuer->documents().at(0).data, big);
        QCOMPARE(loaded.steuer->documents().at(0).name, QStringLiteral("Hauptvordruck <&\">"));
        QCOMPARE(loaded.steuer->documents().at(1).uuid, b);
    }

    void olderFileWithoutDocumentsLoads()
    {
        // A case written by format 1.1, before documents travelled in the file.
        const QString older = qEnvironmentVariable("QUON_SOURCE_DIR") + QStringLiteral("/tests/platform/core/fixtures/fall-format-1.1.quon");
        // Checked first so that an unset QUON_SOURCE_DIR shows up as a missing fixture and not as
        // a reading error.
        QVERIFY(QFileInfo::exists(older));
        const CaseFile::LoadResult loaded = CaseFile::readCase(older);
        QCOMPARE(loaded.error, CaseFile::Ok);
        QCOMPARE(loaded.header.formatMinor, 1);
        QVERIFY(loaded.steuer->documents().isEmpty());
    }

    // Spoils a single character of a stored document and expects the whole read to fail with
    // ErrDamaged, so that a broken document is reported and not silently dropped.
    void damagedDocumentDamagesTheFile()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("fall.quon"));
        Steuer* s = QuonTest::fillActiveCase(QStringLiteral("x"));
        DocumentContainer().appendFile("inhalt", QStringLiteral("Bericht"));
        QCOMPARE(CaseFile::writeCase(path, *s, s->fileProperties()), CaseFile::Ok);
        QFile f(path);
        QVERIFY(f.open(QIODevice::ReadWrite));
        QByteArray bytes = f.readAll();
        // The bytes are stored as Base64. Six bytes fill exactly two groups of four characters, so
        // there is no padding and the text can be searched for as it stands.
        const int at = bytes.indexOf("aW5oYWx0"); // "inhalt"
        QVERIFY(at > 0);
        // An asterisk is outside the Base64 alphabet, and replacing one character for one keeps
        // the file length, so the overwrite leaves no old tail behind.
        bytes[at] = '*';
        // readAll() left the position at the end; without going back the changed bytes would be
        // appended after the intact ones.
        f.seek(0);
        f.write(bytes);
        f.close();
        QCOMPARE(CaseFile::readCase(path).error, CaseFile::ErrDamaged);
    }
};

QUON_TEST(TestDocumentContainer)
#include "tst_documentcontainer.moc"
