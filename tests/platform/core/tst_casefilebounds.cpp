// Huge, hostile and broken case files end with an error in bounded memory
// and time, never with an abort; a failed save says what went wrong.
#include <platform/casefile/casefile.h>
#include <platform/casefile/casefilewriter.h>
#include <platform/core/globalinst.h>
#include <platform/core/optionsglobal.h>
#include <platform/core/project.h>
#include <tests/support/casestate.h>
#include <tests/support/testmain.h>

#include <QCryptographicHash>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace {

constexpr qint64 GiB = 1024ll * 1024 * 1024;

QByteArray readAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Peak resident memory in KiB; reset() starts a new peak (Linux).
long peakKiB()
{
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : f.readAll().split('\n')) {
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').value(0).toLong();
    }
    return -1;
}

long residentKiB()
{
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : f.readAll().split('\n')) {
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toLong();
    }
    return -1;
}

bool resetPeak()
{
    QFile f(QStringLiteral("/proc/self/clear_refs"));
    return f.open(QIODevice::WriteOnly) && f.write("5") == 1;
}

// A file of `size` bytes that starts with `front`; the rest is a hole (reads
// as zeros, takes no disk) up to `back` at the very end.
bool sparseFile(const QString& path, const QByteArray& front, qint64 size, const QByteArray& back = QByteArray())
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    if (f.write(front) != front.size())
        return false;
    if (!f.resize(size))
        return false;
    if (!back.isEmpty()) {
        if (!f.seek(size - back.size()) || f.write(back) != back.size())
            return false;
    }
    return true;
}

const QByteArray ValidFront = QByteArrayLiteral(
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<quoncase program=\"quon\" format=\"1.1\">\n <header>\n"
    "  <modus>1</modus>\n  <steuerjahr>2019</steuerjahr>\n  <personen>\n");

} // namespace

class CaseFileBoundsTest : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    QString path(const QString& name) const { return m_dir.filePath(name); }

    static Steuer* smallCase(ProjektIndex slot)
    {
        Steuer* s = kx_neuesProjekt(slot);
        s->setModi(EST);
        s->setSteuerjahr(2019);
        s->GetDB(QStringLiteral("Ad_[M]"), true)->addVar(QStringLiteral("name"))->setValue(QStringLiteral("Erika"));
        return s;
    }

private slots:
    void init()
    {
        QuonTest::resetCaseState();
        CaseFileWriter::setFailAtWrite(0);
    }

    void cleanup() { CaseFileWriter::setFailAtWrite(0); }

    // Files of 1 GiB (holes, no real bytes): refused by their size before
    // anything is read, by the header reader and the case reader alike.
    void hugeFilesAreRefusedBeforeTheyAreRead_data()
    {
        QTest::addColumn<QByteArray>("front");
        QTest::addColumn<QByteArray>("back");
        QTest::newRow("nur Nullen") << QByteArray() << QByteArray();
        QTest::newRow("gültiger Kopf, riesiger Rumpf")
            << (ValidFront + "  </personen>\n </header>\n <fileproperties/>\n <daten>\n  <v n=\"x\" w=\"U:")
            << QByteArray("\"/>\n </daten>\n<pruefsumme>00</pruefsumme>\n</quoncase>\n");
        QTest::newRow("riesiges Attribut im Kopf") << (ValidFront + "   <person index=\"0\" name=\"") << QByteArray("\"/>");
    }

    void hugeFilesAreRefusedBeforeTheyAreRead()
    {
        QFETCH(QByteArray, front);
        QFETCH(QByteArray, back);
        const QString file = path(QStringLiteral("riesig.quon"));
        QVERIFY(sparseFile(file, front, GiB, back));
        smallCase(0);
        const long before = residentKiB();
        QVERIFY(resetPeak());
        QElapsedTimer t;
        t.start();
        QCOMPARE(CaseFile::readHeader(file).error, DB_ERROR(CaseFile::ErrTooLarge));
        QCOMPARE(CaseFile::readCase(file).error, DB_ERROR(CaseFile::ErrTooLarge));
        QCOMPARE(KLT::global::kx_ladenDB(file, 0, CaseFile::AlsFall, nullptr, 0), DB_ERROR(CaseFile::ErrTooLarge));
        QVERIFY2(peakKiB() - before < 16 * 1024, qPrintable(QString::number(peakKiB() - before)));
        QVERIFY(t.elapsed() < 2000);
        QVERIFY(GetSteuerPtr(0)->findDB(QStringLiteral("Ad_[M]"))); // the open case is untouched
        QVERIFY(!CaseFile::errorText(CaseFile::ErrTooLarge).isEmpty());
        QFile::remove(file);
    }

    // Under the size limit a hostile file still ends quickly: the header
    // reader stops at the bound of the front, the case reader too.
    void hostileFilesBelowTheLimitEndWithAnError_data()
    {
        QTest::addColumn<QByteArray>("front");
        QTest::addColumn<int>("error");
        QTest::newRow("Nullen") << QByteArray() << int(CaseFile::ErrForeign);
        QTest::newRow("langes Attribut im Kopf") << (ValidFront + "   <person index=\"0\" name=\"") << int(CaseFile::ErrDamaged);
    }

    void hostileFilesBelowTheLimitEndWithAnError()
    {
        QFETCH(QByteArray, front);
        QFETCH(int, error);
        const QString file = path(QStringLiteral("feindlich.quon"));
        QVERIFY(sparseFile(file, front, CaseFile::MaxFileSize - 1));
        const long before = residentKiB();
        QVERIFY(resetPeak());
        QCOMPARE(CaseFile::readHeader(file).error, DB_ERROR(error));
        QCOMPARE(CaseFile::readCase(file).error, DB_ERROR(error));
        QVERIFY2(peakKiB() - before < 64 * 1024, qPrintable(QString::number(peakKiB() - before)));
        QFile::remove(file);
    }

    // A large valid case loads without a second copy of its bytes: the
    // peak stays near the case's own texts (UTF-16, twice the bytes).
    void largeValidFileLoadsInBoundedMemory()
    {
        Steuer* s = smallCase(3);
        const QString chunk(4 * 1024 * 1024, QLatin1Char('a'));
        for (int i = 0; i < 5; ++i)
            s->GetDB(QStringLiteral("Ad_[M]"))->addVar(QStringLiteral("text%1").arg(i))->setValue(chunk);
        const QString file = path(QStringLiteral("gross.quon"));
        QCOMPARE(KLT::global::kx_sichernDB(file, 3), DB_ERROR(0));
        kx_deleteAllSteuerPtr();
        const qint64 size = QFileInfo(file).size();
        QVERIFY(size > 20 * 1024 * 1024);
        const long before = residentKiB();
        QVERIFY(resetPeak());
        {
            CaseFile::LoadResult loaded = CaseFile::readCase(file);
            QCOMPARE(loaded.error, DB_ERROR(0));
            QCOMPARE(loaded.steuer->findDB(QStringLiteral("Ad_[M]"))->getVar(QStringLiteral("text4"))->toQString().size(),
                     chunk.size());
        }
        const long grown = peakKiB() - before;
        // The tree holds 2x the bytes as UTF-16; one token of the reader
        // is in flight besides. A second copy of the file would add 1x.
        QVERIFY2(grown < long(size / 1024) * 5 / 2 + 8 * 1024,
                 qPrintable(QStringLiteral("%1 KiB for %2 KiB").arg(grown).arg(size / 1024)));
    }

    // An attribute value beyond the bound (a file made so, its checksum
    // right) is not taken in: the file is damaged, read in bounded memory,
    // and the open case stays.
    void overlongAttributeIsNotRead()
    {
        // The writer refuses such a value, so the file is made from a saved
        // one: the value grown past the bound, the checksum made anew.
        Steuer* s = smallCase(3);
        const QByteArray marker = QByteArrayLiteral("U:") + QByteArray(64, 'a');
        s->GetDB(QStringLiteral("Ad_[M]"))->addVar(QStringLiteral("lang"))->setValue(QString::fromLatin1(marker.mid(2)));
        const QString file = path(QStringLiteral("attribut.quon"));
        QCOMPARE(KLT::global::kx_sichernDB(file, 3), DB_ERROR(0));
        {
            QByteArray bytes = readAll(file);
            const int at = bytes.indexOf(marker);
            QVERIFY(at > 0);
            bytes.insert(at + 2, QByteArray(int(CaseFile::MaxAttributeSize), 'a'));
            const int tag = bytes.lastIndexOf("<pruefsumme>");
            const int tagEnd = bytes.indexOf("</pruefsumme>", tag);
            QVERIFY(tag > 0 && tagEnd > tag);
            const QByteArray digest = QCryptographicHash::hash(bytes.left(tag), QCryptographicHash::Sha256).toHex();
            bytes.replace(tag + 12, tagEnd - tag - 12, digest);
            QFile f(file);
            QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
            QCOMPARE(f.write(bytes), qint64(bytes.size()));
        }
        kx_deleteAllSteuerPtr();
        smallCase(0);
        const long before = residentKiB();
        QVERIFY(resetPeak());
        QCOMPARE(CaseFile::readCase(file).error, DB_ERROR(CaseFile::ErrDamaged));
        QCOMPARE(KLT::global::kx_ladenDB(file, 0, CaseFile::AlsFall, nullptr, 0), DB_ERROR(CaseFile::ErrDamaged));
        const long grown = peakKiB() - before;
        // The reader holds no more than the bound's worth of the value, in
        // its bytes and as UTF-16; taken whole it would be many times that.
        QVERIFY2(grown < 6 * CaseFile::MaxAttributeSize / 1024, qPrintable(QString::number(grown)));
        QVERIFY(GetSteuerPtr(0)->findDB(QStringLiteral("Ad_[M]"))->getVar(QStringLiteral("name")));
    }

    // A value longer than the reader's bound is refused at saving, in the
    // clear and in a protected case alike, with a German message; the old
    // file stays as it was.
    void overlongValueIsRefusedAtSaving_data()
    {
        QTest::addColumn<QString>("value");
        QTest::newRow("plain text") << QString(int(CaseFile::MaxAttributeSize) + 1, QLatin1Char('a'));
        QTest::newRow("escaped: each '<' four bytes")
            << QString(int(CaseFile::MaxAttributeSize / 4) + 1, QLatin1Char('<'));
        QTest::newRow("not XML-safe: base64")
            << QString(int(CaseFile::MaxAttributeSize / 2), QChar(0x1));
    }
    void overlongValueIsRefusedAtSaving()
    {
        QFETCH(QString, value);
        Steuer* s = smallCase(3);
        const QString file = path(QStringLiteral("lang.quon"));
        QCOMPARE(KLT::global::kx_sichernDB(file, 3), DB_ERROR(0));
        const QByteArray before = readAll(file);
        s->GetDB(QStringLiteral("Ad_[M]"))->addVar(QStringLiteral("lang"))->setValue(value);
        QCOMPARE(KLT::global::kx_sichernDB(file, 3), DB_ERROR(CaseFile::ErrValueTooLong));
        QCOMPARE(readAll(file), before);
        QString why;
        QCOMPARE(CaseFile::writeCase(file, *s, FilePropertiesDict(), &why), DB_ERROR(CaseFile::ErrValueTooLong));
        QVERIFY2(why.contains(QStringLiteral("mehr als 8 MiB")) && why.contains(QStringLiteral("nicht gespeichert")),
                 qPrintable(why));
        QCOMPARE(readAll(file), before);
        // Just within the bound it is saved and read back whole.
        s->GetDB(QStringLiteral("Ad_[M]"))->getVar(QStringLiteral("lang"))->setValue(QString(int(CaseFile::MaxAttributeSize) - 2, QLatin1Char('a')));
        QCOMPARE(KLT::global::kx_sichernDB(file, 3), DB_ERROR(0));
        QCOMPARE(CaseFile::readCase(file).error, DB_ERROR(0));
    }

    // Invalid UTF-8 in the body of a small file: damaged, not foreign.
    void invalidUtf8IsDamage()
    {
        smallCase(0);
        const QString file = path(QStringLiteral("utf8.quon"));
        QCOMPARE(KLT::global::kx_sichernDB(file, 0), DB_ERROR(0));
        QByteArray bytes = readAll(file);
        const int at = bytes.indexOf("Erika");
        QVERIFY(at > 0);
        bytes[at + 1] = char(0xC3);
        bytes[at + 2] = char(0x28); // no continuation byte
        QFile f(file);
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(bytes);
        f.close();
        QCOMPARE(CaseFile::readCase(file).error, DB_ERROR(CaseFile::ErrDamaged));
        QCOMPARE(KLT::global::kx_ladenDB(file, 0, CaseFile::AlsFall, nullptr, 0), DB_ERROR(CaseFile::ErrDamaged));
    }

    // Each cause of a failed save has its own result and German message,
    // and the old file stays.
    void failedSavesSayWhy_data()
    {
        QTest::addColumn<QString>("target");
        QTest::addColumn<int>("failErrno");
        QTest::addColumn<int>("result");
        QTest::addColumn<QString>("text");
        const QString longName = QString(300, QLatin1Char('n')) + QStringLiteral(".quon");
        QTest::newRow("Datenträger voll") << QStringLiteral("voll.quon") << int(ENOSPC) << int(CaseFile::ErrDiskFull)
                                          << QStringLiteral("nicht genug Platz");
        QTest::newRow("schreibgeschützt") << QStringLiteral("/sys/quon.quon") << 0 << int(CaseFile::ErrReadOnly)
                                          << QStringLiteral("schreibgeschützt");
        QTest::newRow("Ordner fehlt") << QStringLiteral("fehlt/x.quon") << 0 << int(CaseFile::ErrPath)
                                      << QStringLiteral("Speicherort existiert nicht");
        QTest::newRow("Name zu lang") << longName << 0 << int(CaseFile::ErrPathTooLong) << QStringLiteral("zu lang");
        QTest::newRow("Medienfehler") << QStringLiteral("io.quon") << int(EIO) << int(CaseFile::ErrWrite)
                                      << QStringLiteral("nicht gespeichert werden");
    }

    void failedSavesSayWhy()
    {
        QFETCH(QString, target);
        QFETCH(int, failErrno);
        QFETCH(int, result);
        QFETCH(QString, text);
        smallCase(0);
        const QString file = target.startsWith(QLatin1Char('/')) ? target : path(target);
        if (failErrno != 0) {
            QCOMPARE(KLT::global::kx_sichernDB(file, 0), DB_ERROR(0));
            GetSteuerPtr(0)->SetSichernNoetig();
            CaseFileWriter::setFailAtWrite(1, failErrno);
        }
        const QByteArray old = readAll(file);
        QCOMPARE(KLT::global::kx_sichernDB(file, 0), DB_ERROR(result));
        QVERIFY2(CaseFile::errorText(result).contains(text), qPrintable(CaseFile::errorText(result)));
        QCOMPARE(readAll(file), old);
        QVERIFY(GetSteuerPtr(0)->SichernNoetig());
        QCOMPARE(QDir(m_dir.path()).entryList({QStringLiteral(".quonsave-*")}, QDir::Files | QDir::Hidden),
                 QStringList()); // no temporary file left behind
    }

    // A path longer than the system takes, below a folder that exists:
    // "too long", not "the folder does not exist".
    void longPathBelowAnExistingFolder()
    {
        smallCase(0);
        QString folder = m_dir.path();
        const QString part(200, QLatin1Char('o'));
        QDir dir(folder);
        while (folder.size() < 4200) {
            // Made step by step: each step is short enough for the system.
            QVERIFY(::chdir(QFile::encodeName(folder).constData()) == 0);
            QVERIFY(::mkdir(QFile::encodeName(part).constData(), 0700) == 0 || errno == EEXIST);
            folder += QLatin1Char('/') + part;
        }
        QVERIFY(::chdir("/") == 0);
        const QString file = folder + QStringLiteral("/fall.quon");
        QCOMPARE(KLT::global::kx_sichernDB(file, 0), DB_ERROR(CaseFile::ErrPathTooLong));
        QVERIFY(!CaseFile::errorText(CaseFile::ErrPathTooLong).contains(QStringLiteral("existiert nicht")));
    }
};

QUON_TEST(CaseFileBoundsTest)
#include "tst_casefilebounds.moc"
