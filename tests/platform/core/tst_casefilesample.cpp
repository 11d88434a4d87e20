// The sample case shipped in resources/samples/ is written by the case
// writer from the case built here; the test checks that the shipped file is
// exactly that case. QUON_WRITE_SAMPLES=1 writes it anew.
#include <platform/casefile/casefile.h>
#include <platform/casefile/dateifabrik.h>
#include <platform/casefile/fallinfo.h>
#include <platform/core/globalinst.h>
#include <platform/core/optionsglobal.h>
#include <platform/core/project.h>
#include <tests/support/testmain.h>

#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>

namespace {

// Goes into both sample cases and into the global tax year set by init(). A change here alters the
// built cases, so the shipped files must be written anew with it.
constexpr int SampleYear = 2018;

// Uses fixed values and empty zDate() objects throughout. Nothing may depend on the current date
// or the machine, because the saved result is compared with the shipped file.
void buildSample(Steuer* s)
{
    s->setModi(EST);
    s->setSteuerjahr(SampleYear);
    s->setPersonen({{QStringLiteral("Erika Musterfrau"), zDate()}, {QStringLiteral("Max Musterfrau"), zDate()}});
    // Takes the record path, with levels separated by a backslash, and the field name. The lambda
    // holds the plain pointer s, so it is valid just as long as the project is.
    auto set = [s](const QString& path, const QString& name, const DatenTyp& value) {
        s->GetDB(path, true)->getVar(name, QString(), true)->setValue(value);
    };
    const QString stpfl = QStringLiteral("Aa_[M]\\Aa0001_");
    set(stpfl, QStringLiteral("aa1_Vorname"), QStringLiteral("Erika"));
    set(stpfl, QStringLiteral("aa1_Name"), QStringLiteral("Musterfrau"));
    set(stpfl, QStringLiteral("aa1_Geburtsdatum"), zDate(QDate(1980, 5, 17)));
    set(stpfl, QStringLiteral("aa1_Strasse"), QStringLiteral("Lindenstraße 12"));
    set(stpfl, QStringLiteral("aa1_PLZ"), QStringLiteral("10115"));
    set(stpfl, QStringLiteral("aa1_Ort"), QStringLiteral("Berlin"));
    set(stpfl, QStringLiteral("aa1_Familienstand"), DatenTyp(1));
    // What a filing needs: identification numbers, tax number, account.
    set(stpfl, QStringLiteral("aa1_IdentifikationsnummerString"), QStringLiteral("86095742719"));
    const QString ehegatte = QStringLiteral("Aa_[M]\\Aa0006_");
    set(ehegatte, QStringLiteral("aa6_Vorname"), QStringLiteral("Max"));
    set(ehegatte, QStringLiteral("aa6_Name"), QStringLiteral("Musterfrau"));
    set(ehegatte, QStringLiteral("aa6_Geburtsdatum"), zDate(QDate(1978, 9, 2)));
    set(ehegatte, QStringLiteral("aa6_IdentifikationsnummerString"), QStringLiteral("47110815129"));
    set(QStringLiteral("Ad_[M]\\Ad0031_"), QStringLiteral("ad31_Bundesland.Beide"), DatenTyp(3));
    set(QStringLiteral("Ad_[M]\\Ad0031_"), QStringLiteral("ad31_Steuernummer.Beide"), QStringLiteral("21/815/08150"));
    set(QStringLiteral("Bk_[M]\\Bk0001_"), QStringLiteral("Kontoinhaber"), QStringLiteral("Erika Musterfrau"));
    set(QStringLiteral("Bk_[M]\\Bk0001_"), QStringLiteral("IBAN"), QStringLiteral("DE89370400440532013000"));
    // Three levels deep, unlike the personal data above. Amounts are given as whole cents to avoid
    // rounding: 4235000 is 42,350.00 euros and 612344 is 6,123.44 euros.
    const QString lohn = QStringLiteral("Ad_[M]\\Sts0000_\\Sts0003_");
    set(lohn, QStringLiteral("Bruttoarbeitslohn"), EuroType::fromCents(4235000));
    set(lohn, QStringLiteral("Lohnsteuer"), EuroType::fromCents(612344));
    set(lohn, QStringLiteral("Solidaritaetszuschlag"), EuroType::fromCents(33678));
    set(QStringLiteral("Ad_[F]\\Sts0000_\\Sts0003_"), QStringLiteral("Bruttoarbeitslohn"), EuroType::fromCents(2810000));
    set(QStringLiteral("Ki_[M]\\Ki0000_\\Ki0001_{1}"), QStringLiteral("ki1_Vorname"), QStringLiteral("Lina"));
    set(QStringLiteral("Ki_[M]\\Ki0000_\\Ki0001_{1}"), QStringLiteral("ki1_Geburtsdatum"), zDate(QDate(2012, 3, 8)));
    // File properties are saved with the case. sampleOpensAsTheCase reads FallName back after
    // loading, so the text here and the one expected there must change together.
    s->fileProperties().insert(QStringLiteral("FallName"), DatenTyp(QStringLiteral("musterfall.quon")));
    s->fileProperties().insert(QStringLiteral("FallPasswortschutz"), DatenTyp(QStringLiteral("deaktiviert")));
}

// The sample case of the income-surplus mode (muster.quoneur): a
// self-employed designer's business without bookings yet.
void buildIncomeSurplusSample(Steuer* s)
{
    // The mode is stored in the file; shippedIncomeSurplusSampleIsTheBuiltCase reads the same
    // 0x200 back from the shipped file without loading the case.
    s->setModi(0x200);
    s->setSteuerjahr(SampleYear);
    s->setPersonen({{QStringLiteral("Erika Musterfrau"), zDate()}});
    auto set = [s](const QString& path, const QString& name, const DatenTyp& value) {
        s->GetDB(path, true)->getVar(name, QString(), true)->setValue(value);
    };
    set(QStringLiteral("Aa_[M]\\Aa0001_"), QStringLiteral("aa1_Vorname"), QStringLiteral("Erika"));
    set(QStringLiteral("Aa_[M]\\Aa0001_"), QStringLiteral("aa1_Name"), QStringLiteral("Musterfrau"));
    set(QStringLiteral("Kont_[M]\\Stamm001_"), QStringLiteral("st1_Name"), QStringLiteral("Musterfrau Grafikdesign"));
    s->fileProperties().insert(QStringLiteral("FallName"), DatenTyp(QStringLiteral("muster.quoneur")));
    s->fileProperties().insert(QStringLiteral("FallPasswortschutz"), DatenTyp(QStringLiteral("deaktiviert")));
}

// The file without what changes from one writing to the next.
QByteArray masked(QByteArray bytes)
{
    QString text = QString::fromUtf8(bytes);
    // The pattern [^<]* stops at the next tag, so a match cannot run on into other elements and
    // hide a real difference.
    text.replace(QRegularExpression(QStringLiteral("<gespeichert>[^<]*</gespeichert>")), QStringLiteral("<gespeichert/>"));
    text.replace(QRegularExpression(QStringLiteral("<pruefsumme>[^<]*</pruefsumme>")), QStringLiteral("<pruefsumme/>"));
    return text.toUtf8();
}

} // namespace

// Builds each sample in memory, saves it to a temporary folder and compares it with the file in
// the source tree, both masked. A change to the builders or to the written format therefore makes
// these tests fail until the samples are written anew. The last test goes the other way and loads
// the shipped file as a case.
class CaseFileSampleTest : public QObject
{
    Q_OBJECT

    QString sampleFile() const
    {
        // Points into the source tree, not the build folder, so writing the samples anew changes
        // the files that are shipped.
        return QuonTest::sourceDir() + QStringLiteral("/resources/samples/musterfall.quon");
    }

private slots:
    void init()
    {
        GlobalInst::instance().setSteuerjahr(SampleYear);
        KLT::Project::setAvailibleModi(EST);
        KLT::Project::setCurrentModi(EST);
        // Empties the slots, so that what sampleOpensAsTheCase finds in slot 0 can only come from
        // its own load.
        kx_deleteAllSteuerPtr();
        ProjektIndex::setActiveIndex(0);
    }

    void shippedSampleIsTheBuiltCase()
    {
        // A slot other than the active 0, so the save must take its data from the slot it is given
        // and not from the active project.
        const ProjektIndex slot = 4;
        buildSample(kx_neuesProjekt(slot));
        QTemporaryDir dir;
        const QString fresh = dir.filePath(QStringLiteral("musterfall.quon"));
        QCOMPARE(KLT::global::kx_sichernDB(fresh, slot), DB_ERROR(0));
        // Exactly "1" is needed; unset or any other value leaves the source tree untouched. After
        // writing, the comparison below runs against the new file.
        if (qgetenv("QUON_WRITE_SAMPLES") == "1") {
            // QFile::copy() does not overwrite an existing target, so the old sample has to go
            // first.
            QFile::remove(sampleFile());
            QVERIFY(QFile::copy(fresh, sampleFile()));
        }
        QFile shipped(sampleFile());
        QVERIFY2(shipped.open(QIODevice::ReadOnly), qPrintable(sampleFile()));
        QFile made(fresh);
        QVERIFY(made.open(QIODevice::ReadOnly));
        // On a difference, run the test with QUON_WRITE_SAMPLES=1 if the change was intended, and
        // look at the changed sample before keeping it.
        QCOMPARE(masked(shipped.readAll()), masked(made.readAll()));
    }

    void shippedIncomeSurplusSampleIsTheBuiltCase()
    {
        // init() makes just EST available, yet this case has mode 0x200. The save goes by slot and
        // must succeed all the same.
        const ProjektIndex slot = 4;
        buildIncomeSurplusSample(kx_neuesProjekt(slot));
        QTemporaryDir dir;
        const QString fresh = dir.filePath(QStringLiteral("muster.quoneur"));
        QCOMPARE(KLT::global::kx_sichernDB(fresh, slot), DB_ERROR(0));
        const QString shippedPath = QuonTest::sourceDir() + QStringLiteral("/resources/samples/muster.quoneur");
        if (qgetenv("QUON_WRITE_SAMPLES") == "1") {
            QFile::remove(shippedPath);
            QVERIFY(QFile::copy(fresh, shippedPath));
        }
        QFile shipped(shippedPath);
        QVERIFY2(shipped.open(QIODevice::ReadOnly), qPrintable(shippedPath));
        QFile made(fresh);
        QVERIFY(made.open(QIODevice::ReadOnly));
        QCOMPARE(masked(shipped.readAll()), masked(made.readAll()));
        // Asks the shipped file, not the fresh one, for its mode, so the mode is also checked as a
        // reader of the file sees it.
        QCOMPARE(DateiFabrik::VarkelProjectInfo(shippedPath).getModiToLoadWith(), quint32(0x200));
    }

    void sampleOpensAsTheCase()
    {
        // Mode and error value are asked for before the load, so the file must be recognised as an
        // openable case without a project in any slot.
        const DateiFabrik::VarkelProjectInfo info(sampleFile());
        QCOMPARE(info.getModiToLoadWith(), quint32(EST));
        QCOMPARE(info.getErrorValue(CaseFile::AlsFall), DB_ERROR(0));
        QCOMPARE(KLT::global::kx_ladenDB(sampleFile(), 0, CaseFile::AlsFall, nullptr, 0), DB_ERROR(0));
        const Steuer* s = GetSteuerPtr(0);
        // Ends the test here if slot 0 is still empty, before the pointer is used below.
        QVERIFY(s);
        QCOMPARE(s->findDB(QStringLiteral("Aa_[M]\\Aa0001_"))->getVar(QStringLiteral("aa1_Vorname"))->toQString(),
                 QStringLiteral("Erika"));
        // Takes the properties of the active project, which is the loaded one because init() made
        // slot 0 active.
        QCOMPARE(FallInfo::activeProperties().value(QStringLiteral("FallName")).toQString(),
                 QStringLiteral("musterfall.quon"));
    }
};

QUON_TEST(CaseFileSampleTest)
#include "tst_casefilesample.moc"
