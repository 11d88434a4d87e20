// The case password protects the data: a protected case's data are
// encrypted on disk with a key from the password, the header stays readable,
// and neither switching the protection off in the file nor a crafted
// iteration count opens or stalls it. Older protected files still open and
// are written in the new form.
#include <platform/casefile/casefile.h>
#include <platform/casefile/casepassword.h>
#include <platform/casefile/fallinfo.h>
#include <platform/core/globalinst.h>
#include <platform/core/optionsglobal.h>
#include <platform/core/project.h>
#include <tests/support/casestate.h>
#include <tests/support/testmain.h>

#include <QCryptographicHash>
#include <QElapsedTimer>
#include <QFile>
#include <QPasswordDigestor>
#include <QTemporaryDir>

namespace {

const QString Secret = QStringLiteral("Geheimer Wert 4711");
const QString Password = QStringLiteral("Kennwort 1");

QByteArray readAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Writes bytes with a checksum of their own, as an editor that knows the
// format would.
void writeResealed(const QString& path, QByteArray bytes)
{
    const int tag = bytes.lastIndexOf("<pruefsumme>");
    const QByteArray sum = QCryptographicHash::hash(bytes.left(tag), QCryptographicHash::Sha256).toHex();
    bytes = bytes.left(tag) + "<pruefsumme>" + sum + "</pruefsumme>\n</quoncase>\n";
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

QString valueOf(ProjektIndex slot)
{
    const Steuer* s = GetSteuerPtr(slot);
    const DatenBase* rec = s ? s->findDB(QStringLiteral("Ad_[M]")) : nullptr;
    return rec && rec->getVar(QStringLiteral("wert")) ? rec->getVar(QStringLiteral("wert"))->toQString() : QString();
}

} // namespace

class CaseFileCryptTest : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    QString path(const QString& name) const { return m_dir.filePath(name); }
    int m_asked = 0;
    QString m_answer; // the password the user types; empty: gives up

    static void fill(ProjektIndex slot, const QString& value)
    {
        Steuer* s = kx_neuesProjekt(slot);
        s->setModi(EST);
        s->setSteuerjahr(2019);
        s->GetDB(QStringLiteral("Ad_[M]"), true)->getVar(QStringLiteral("wert"), QString(), true)->setValue(value);
    }

    // A protected case saved from slot 0 with a fresh password.
    QString saveProtected(const QString& name)
    {
        fill(0, Secret);
        FilePropertiesDict props;
        FallInfo::setPasswort(props, Password, QStringLiteral("Hinweis"));
        FallInfo::setActiveProperties(props);
        const QString file = path(name);
        if (KLT::global::kx_sichernDB(file, 0) != 0)
            return QString();
        return file;
    }

private slots:
    void init()
    {
        QuonTest::resetCaseState();
        m_asked = 0;
        m_answer.clear();
        CasePassword::setAskHook([this](const QString&, const QString& verifier, const QString&) {
            ++m_asked;
            return !m_answer.isEmpty() && CasePassword::verify(verifier, m_answer);
        });
    }

    void cleanup()
    {
        CasePassword::setAskHook(nullptr);
        CasePassword::forgetKeys();
    }

    void newVerifiersUseTheCurrentForm()
    {
        const QString v = CasePassword::makeVerifier(Password);
        QVERIFY(CasePassword::isCurrentForm(v));
        QVERIFY(v.startsWith(QStringLiteral("pbkdf2-sha256-2$600000$")));
        QVERIFY(CasePassword::verify(v, Password));
        QVERIFY(!CasePassword::verify(v, QStringLiteral("kennwort 1")));
        // The verifier itself opens nothing: it is no key.
        const QByteArray key = CasePassword::dataKey(v);
        QCOMPARE(key.size(), 32);
        QVERIFY(!v.contains(QString::fromLatin1(key.toBase64())));
    }

    void protectedDataAreEncryptedOnDisk()
    {
        const QString file = saveProtected(QStringLiteral("geschuetzt.quon"));
        QVERIFY(!file.isEmpty());
        const QByteArray bytes = readAll(file);
        QVERIFY(!bytes.contains("Geheimer Wert"));
        QVERIFY(!bytes.contains("<daten"));
        QVERIFY(bytes.contains("<geschuetzt verfahren=\"aes-256-gcm\">"));
        // The header stays readable for the start center.
        const CaseFile::HeaderResult head = CaseFile::readHeader(file);
        QCOMPARE(head.error, DB_ERROR(0));
        QCOMPARE(head.header.steuerjahr, 2019);
        QVERIFY(FallInfo::isPasswortgeschuetzt(head.fileProperties));

        // Another process knows no key: without the password nothing opens.
        CasePassword::forgetKeys();
        fill(0, QStringLiteral("offen"));
        QCOMPARE(KLT::global::kx_ladenDB(file, 0, CaseFile::AlsFall, nullptr, 0), DB_ERROR(CaseFile::ErrPassword));
        QCOMPARE(m_asked, 1);
        QCOMPARE(valueOf(0), QStringLiteral("offen"));
        m_answer = QStringLiteral("falsch");
        QCOMPARE(KLT::global::kx_ladenDB(file, 0, CaseFile::AlsFall, nullptr, 0), DB_ERROR(CaseFile::ErrPassword));
        QCOMPARE(valueOf(0), QStringLiteral("offen"));
        m_answer = Password;
        QCOMPARE(KLT::global::kx_ladenDB(file, 0, CaseFile::AlsFall, nullptr, 0), DB_ERROR(0));
        QCOMPARE(valueOf(0), Secret);

        // Saved again with the key it was opened with: still encrypted, and
        // opens in this process without asking.
        QCOMPARE(KLT::global::kx_sichernDB(file, 0), DB_ERROR(0));
        QVERIFY(!readAll(file).contains("Geheimer Wert"));
        m_asked = 0;
        QCOMPARE(KLT::global::kx_ladenDB(file, 3, CaseFile::AlsFall, nullptr, 0), DB_ERROR(0));
        QCOMPARE(valueOf(3), Secret);
        QCOMPARE(m_asked, 0);
    }

    void switchingProtectionOffInTheFileOpensNothing_data()
    {
        QTest::addColumn<QByteArray>("from");
        QTest::addColumn<QByteArray>("to");
        QTest::addColumn<int>("result");
        QTest::newRow("Schutz aus") << QByteArray("v=\"U:aktiviert\"") << QByteArray("v=\"U:deaktiviert\"")
                                    << int(CaseFile::ErrPassword);
        QTest::newRow("Prüfwert entfernt") << QByteArray("k=\"FallPasswort\"") << QByteArray("k=\"Entfernt\"")
                                           << int(CaseFile::ErrDamaged);
    }

    void switchingProtectionOffInTheFileOpensNothing()
    {
        QFETCH(QByteArray, from);
        QFETCH(QByteArray, to);
        QFETCH(int, result);
        const QString file = saveProtected(QStringLiteral("manipuliert.quon"));
        QByteArray bytes = readAll(file);
        QVERIFY(bytes.contains(from));
        writeResealed(file, bytes.replace(from, to));
        CasePassword::forgetKeys();
        fill(0, QStringLiteral("offen"));
        QCOMPARE(KLT::global::kx_ladenDB(file, 0, CaseFile::AlsFall, nullptr, 0), DB_ERROR(result));
        QCOMPARE(valueOf(0), QStringLiteral("offen"));
    }

    // A byte flipped on the medium inside the verifier (its salt or check)
    // or the encrypted data is damage, told as such before any password is
    // asked: no wrong password (-19) for a file that is merely broken.
    void flippedByteIsDamageNotAWrongPassword_data()
    {
        QTest::addColumn<int>("where"); // 0 salt, 1 check, 2 sealed data
        QTest::newRow("salt") << 0;
        QTest::newRow("check") << 1;
        QTest::newRow("encrypted data") << 2;
    }
    void flippedByteIsDamageNotAWrongPassword()
    {
        QFETCH(int, where);
        const QString file = saveProtected(QStringLiteral("gekippt.quon"));
        QByteArray bytes = readAll(file);
        const QByteArray prefix = "pbkdf2-sha256-2$600000$";
        const int salt = bytes.indexOf(prefix) + prefix.size();
        QVERIFY(salt > prefix.size());
        const int check = bytes.indexOf('$', salt) + 1;
        const int sealed = bytes.indexOf("<geschuetzt verfahren=\"aes-256-gcm\">") + 40;
        const int at = where == 0 ? salt + 3 : where == 1 ? check + 3 : sealed + 10;
        // Another Base64 letter: the text stays well-formed.
        bytes[at] = bytes[at] == 'A' ? 'B' : 'A';
        QFile f(file);
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(bytes);
        f.close();
        CasePassword::forgetKeys();
        m_asked = 0;
        m_answer = Password;
        fill(0, QStringLiteral("offen"));
        QCOMPARE(KLT::global::kx_ladenDB(file, 0, CaseFile::AlsFall, nullptr, 0), DB_ERROR(CaseFile::ErrDamaged));
        QCOMPARE(m_asked, 0);
        QCOMPARE(valueOf(0), QStringLiteral("offen"));
    }

    // A stored count beyond the bound is refused as damaged at once, by the
    // header reader too, instead of keeping each try busy for most of a minute.
    void craftedIterationCountIsDamage()
    {
        const QString file = saveProtected(QStringLiteral("teuer.quon"));
        QByteArray bytes = readAll(file);
        QVERIFY(bytes.contains("pbkdf2-sha256-2$600000$"));
        writeResealed(file, bytes.replace("pbkdf2-sha256-2$600000$", "pbkdf2-sha256-2$10000000$"));
        CasePassword::forgetKeys();
        m_answer = Password;
        QElapsedTimer t;
        t.start();
        QCOMPARE(CaseFile::readHeader(file).error, DB_ERROR(CaseFile::ErrDamaged));
        QCOMPARE(KLT::global::kx_ladenDB(file, 0, CaseFile::AlsFall, nullptr, 0), DB_ERROR(CaseFile::ErrDamaged));
        QCOMPARE(m_asked, 0);
        QVERIFY(t.elapsed() < 1000);
        QVERIFY(!CasePassword::isVerifier(QStringLiteral("pbkdf2-sha256$10000000$AAAAAAAAAAAAAAAAAAAAAA==$")
                                          + QString(44, QLatin1Char('A'))));
    }

    // A file of the older form (verifier = PBKDF2 result, data in the clear)
    // opens; once its password was given, the next save writes the current
    // verifier and encrypts the data.
    void olderProtectedFileIsWrittenInTheNewForm()
    {
        const QByteArray salt = QByteArray::fromHex("00112233445566778899aabbccddeeff");
        const QByteArray master =
            QPasswordDigestor::deriveKeyPbkdf2(QCryptographicHash::Sha256, Password.toUtf8(), salt, 60000, 32);
        const QString older = QStringLiteral("pbkdf2-sha256$60000$%1$%2")
                                  .arg(QString::fromLatin1(salt.toBase64()), QString::fromLatin1(master.toBase64()));
        QVERIFY(CasePassword::isVerifier(older));
        QVERIFY(!CasePassword::isCurrentForm(older));
        fill(0, Secret);
        FilePropertiesDict props;
        props.insert(QLatin1String(FallInfo::KeyPasswort), DatenTyp(older));
        const QString file = path(QStringLiteral("alt.quon"));
        QCOMPARE(CaseFile::writeCase(file, *GetSteuerPtr(0), props), DB_ERROR(0));
        // As older versions wrote it: protected, the data in the clear.
        QByteArray bytes = readAll(file);
        bytes.replace("format=\"1." + QByteArray::number(CaseFile::FormatMinor) + "\"", "format=\"1.0\"");
        bytes.replace(" </fileproperties>", "  <p k=\"FallPasswortschutz\" v=\"U:aktiviert\"/>\n </fileproperties>");
        writeResealed(file, bytes);
        QVERIFY(readAll(file).contains("Geheimer Wert"));
        QVERIFY(FallInfo::isPasswortgeschuetzt(CaseFile::readHeader(file).fileProperties));

        kx_neuesProjekt(0);
        QCOMPARE(KLT::global::kx_ladenDB(file, 0, CaseFile::AlsFall, nullptr, 0), DB_ERROR(0));
        QCOMPARE(valueOf(0), Secret);
        // The program's password check after the load.
        QVERIFY(CasePassword::verify(FallInfo::activeProperties().value(QLatin1String(FallInfo::KeyPasswort)).toQString(),
                                     Password));
        QCOMPARE(KLT::global::kx_sichernDB(file, 0), DB_ERROR(0));
        bytes = readAll(file);
        QVERIFY(!bytes.contains("Geheimer Wert"));
        QVERIFY(bytes.contains("pbkdf2-sha256-2$600000$"));
        QVERIFY(CasePassword::isCurrentForm(FallInfo::activeProperties().value(QLatin1String(FallInfo::KeyPasswort)).toQString()));

        CasePassword::forgetKeys();
        m_answer = Password;
        kx_neuesProjekt(0);
        QCOMPARE(KLT::global::kx_ladenDB(file, 0, CaseFile::AlsFall, nullptr, 0), DB_ERROR(0));
        QCOMPARE(valueOf(0), Secret);
    }

    // Only what the open dialog needs before the password stays in the
    // clear: the names of the persons, the file's name and folder and the
    // other properties are encrypted; mode, year, protection, verifier and
    // hint stay readable. After the password everything is back.
    void protectedHeaderKeepsOnlyWhatTheOpenDialogNeeds()
    {
        fill(0, Secret);
        CasePerson erika;
        erika.name = QStringLiteral("Erika Geheimname");
        CasePerson hans;
        hans.name = QStringLiteral("Hans Geheimname");
        hans.verstorben = zDate(QDate(2019, 5, 3));
        GetSteuerPtr(0)->setPersonen({erika, hans});
        FilePropertiesDict props;
        FallInfo::setPasswort(props, Password, QStringLiteral("Der Hund"));
        props.insert(QLatin1String(FallInfo::KeyName), DatenTyp(QStringLiteral("Geheimdatei.quon")));
        props.insert(QLatin1String(FallInfo::KeySpeicherort), DatenTyp(QStringLiteral("/home/geheimordner")));
        FallInfo::setActiveProperties(props);
        const QString file = path(QStringLiteral("kopf.quon"));
        QCOMPARE(KLT::global::kx_sichernDB(file, 0), DB_ERROR(0));
        const QByteArray bytes = readAll(file);
        for (const char* hidden : {"Geheimname", "Geheimdatei", "geheimordner", "2019-05-03"})
            QVERIFY2(!bytes.contains(hidden), hidden);
        const CaseFile::HeaderResult head = CaseFile::readHeader(file);
        QCOMPARE(head.error, DB_ERROR(0));
        QCOMPARE(head.header.steuerjahr, 2019);
        QCOMPARE(head.header.personen.size(), 2);
        QVERIFY(FallInfo::isPasswortgeschuetzt(head.fileProperties));
        QCOMPARE(head.fileProperties.value(QLatin1String(FallInfo::KeyPasswortHint)).toQString(), QStringLiteral("Der Hund"));
        QVERIFY(!head.fileProperties.contains(QLatin1String(FallInfo::KeyName)));

        CasePassword::forgetKeys();
        m_answer = Password;
        kx_neuesProjekt(0);
        const CaseFile::LoadResult loaded = CaseFile::readCase(file);
        QCOMPARE(loaded.error, DB_ERROR(0));
        QCOMPARE(loaded.header.personen.value(0).name, erika.name);
        QCOMPARE(loaded.header.personen.value(1).verstorben, hans.verstorben);
        QCOMPARE(loaded.steuer->fileProperties().value(QLatin1String(FallInfo::KeySpeicherort)).toQString(),
                 QStringLiteral("/home/geheimordner"));
        QCOMPARE(loaded.steuer->personen().value(1).name, hans.name);
    }

    // The clear header is bound to the encrypted part: a byte of it changed
    // by an editor that recomputes the checksum opens nothing.
    void editedClearHeaderOpensNothing_data()
    {
        QTest::addColumn<QByteArray>("from");
        QTest::addColumn<QByteArray>("to");
        QTest::newRow("Speicherzeit") << QByteArray("<gespeichert>20") << QByteArray("<gespeichert>19");
        QTest::newRow("Hinweis") << QByteArray("U:Hinweis") << QByteArray("U:Anders!");
        QTest::newRow("Person dazu") << QByteArray("  </personen>") << QByteArray("   <person index=\"1\" name=\"X\"/>\n  </personen>");
    }

    void editedClearHeaderOpensNothing()
    {
        QFETCH(QByteArray, from);
        QFETCH(QByteArray, to);
        const QString file = saveProtected(QStringLiteral("kopfgeaendert.quon"));
        QByteArray bytes = readAll(file);
        QVERIFY(bytes.contains(from));
        writeResealed(file, bytes.replace(from, to));
        QCOMPARE(CaseFile::readHeader(file).error, DB_ERROR(0)); // the header alone reads
        CasePassword::forgetKeys();
        m_answer = Password;
        fill(0, QStringLiteral("offen"));
        QCOMPARE(KLT::global::kx_ladenDB(file, 0, CaseFile::AlsFall, nullptr, 0), DB_ERROR(CaseFile::ErrDamaged));
        QCOMPARE(valueOf(0), QStringLiteral("offen"));
    }

    // A protected file of format 1.4 (only the verifier bound to the data,
    // names in the clear) still opens.
    void protectedFileOfTheFormerFormatOpens()
    {
        fill(0, Secret);
        const QString file = path(QStringLiteral("vierzehn.quon"));
        QCOMPARE(CaseFile::writeCase(file, *GetSteuerPtr(0), FilePropertiesDict()), DB_ERROR(0));
        QByteArray bytes = readAll(file);
        const int from = bytes.indexOf(" <daten");
        const int to = bytes.indexOf(" </daten>\n") + int(sizeof(" </daten>\n")) - 1;
        QVERIFY(from > 0 && to > from);
        const QString verifier = CasePassword::makeVerifier(Password);
        const QByteArray sealed = CasePassword::seal(CasePassword::dataKey(verifier), bytes.mid(from, to - from),
                                                     "quon-fall-1:" + verifier.toUtf8());
        bytes = bytes.left(from) + " <geschuetzt verfahren=\"aes-256-gcm\">" + sealed.toBase64() + "</geschuetzt>\n"
                + bytes.mid(to);
        bytes.replace("format=\"1." + QByteArray::number(CaseFile::FormatMinor) + "\"", "format=\"1.4\"");
        bytes.replace(" </fileproperties>", "  <p k=\"FallPasswort\" v=\"U:" + verifier.toUtf8()
                                                + "\"/>\n  <p k=\"FallPasswortschutz\" v=\"U:aktiviert\"/>\n </fileproperties>");
        writeResealed(file, bytes);
        CasePassword::forgetKeys();
        m_answer = Password;
        kx_neuesProjekt(0);
        QCOMPARE(KLT::global::kx_ladenDB(file, 0, CaseFile::AlsFall, nullptr, 0), DB_ERROR(0));
        QCOMPARE(valueOf(0), Secret);
        QCOMPARE(m_asked, 1);
    }

    // A protected case whose key this process does not know is never
    // written in the clear: the password is asked for; without it nothing
    // is written and the old file stays.
    void protectedCaseWithUnknownKeyIsNeverWrittenInTheClear()
    {
        const QString file = saveProtected(QStringLiteral("unbekannt.quon"));
        const QByteArray before = readAll(file);
        const FilePropertiesDict props = FallInfo::activeProperties();
        CasePassword::forgetKeys();
        fill(0, Secret);
        QString why;
        QCOMPARE(CaseFile::writeCase(file, *GetSteuerPtr(0), props, &why), DB_ERROR(CaseFile::ErrNoKey));
        QCOMPARE(m_asked, 1);
        QVERIFY2(why.contains(QStringLiteral("nie unverschlüsselt")), qPrintable(why));
        QCOMPARE(readAll(file), before);
        m_answer = Password;
        QCOMPARE(CaseFile::writeCase(file, *GetSteuerPtr(0), props), DB_ERROR(0));
        QCOMPARE(m_asked, 2);
        QVERIFY(!readAll(file).contains("Geheimer Wert"));
    }

    void sealedBytesAreBoundToKeyAndContext()
    {
        const QByteArray key(32, 'k');
        const QByteArray sealed = CasePassword::seal(key, "Daten", "A");
        QByteArray plain;
        QVERIFY(CasePassword::open(key, sealed, "A", &plain));
        QCOMPARE(plain, QByteArray("Daten"));
        QVERIFY(!CasePassword::open(QByteArray(32, 'x'), sealed, "A", &plain));
        QVERIFY(!CasePassword::open(key, sealed, "B", &plain));
        QByteArray altered = sealed;
        altered[14] = char(altered[14] ^ 1);
        QVERIFY(!CasePassword::open(key, altered, "A", &plain));
        QVERIFY(!CasePassword::open(key, sealed.left(10), "A", &plain));
    }
};

QUON_TEST(CaseFileCryptTest)
#include "tst_casefilecrypt.moc"
