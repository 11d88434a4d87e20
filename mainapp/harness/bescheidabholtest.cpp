/*
 * Fetches tax assessments for the active case and checks them as text against reference files. One
 * pass handles one person or both jointly: the ELSTER spool is asked first, then the sending
 * service, and after that the case's own assessment list is turned into variables and compared.
 * The retrievals hand no assessments to the dump, which reads the case afresh and so also covers
 * those that were there before. Options act as shared switches between the steps, and guard
 * objects put them back when their scope ends.
 */
#include <mainapp/harness/bescheidabholtest.h>

#include <mainapp/harness/elstertest.h>
#include <mainapp/harness/testharness.h>
#include <mainapp/harness/testkonto.h>
#include <platform/cloud/kltabataxcore.h>
#include <platform/core/datenbase.h>
#include <platform/core/documentcontainer.h>
#include <platform/core/optionsglobal.h>
#include <platform/core/personenlist.h>
#include <platform/core/projektindex.h>
#include <platform/core/varlist.h>
#include <platform/elster/abgabe.h>
#include <platform/elster/elsterbds.h>
#include <platform/elster/elstertaxcore.h>
#include <platform/gui/kxtestrun.h>
#include <platform/system/log.h>

#include <QCryptographicHash>
#include <QDate>
#include <QDir>
#include <QFileInfo>

namespace {

const QString Printer = QStringLiteral("Printer");

// The head values of the dump that the assessment data keep as records of
// their own; absent ones are empty (texts) or 0 (numbers).
QString record(const ElsterBDS& bds, const char* key)
{
    return bds.getWert(QLatin1String(key));
}

// Text that is not a plain number gives 0, and leading zeros are lost: "0123" becomes 123. The
// result has 64 bits because a tax identification number has 11 digits.
quint64 number(const ElsterBDS& bds, const char* key)
{
    return record(bds, key).trimmed().toULongLong();
}

bool isErlaeuterung(const QString& key)
{
    return key.startsWith(QLatin1String("Erlaeuterung"));
}

// The record's value as the program types it, and the type's name.
QPair<QString, QString> typed(const ElsterBDS& bds, const QString& key)
{
    // The variant's type decides, not the key: a double 1234.5 becomes "1234.50" of type Betrag
    // whatever the system locale, and a value that is neither double nor date, an integer
    // included, is Text.
    const QVariant v = bds.getRecordValue(key);
    if (v.type() == QVariant::Double)
        return {QString::number(v.toDouble(), 'f', 2), QStringLiteral("Betrag")};
    if (v.type() == QVariant::Date)
        return {v.toDate().toString(QStringLiteral("dd.MM.yyyy")), QStringLiteral("Datum")};
    return {v.toString(), QStringLiteral("Text")};
}

// The filing records that carry a retrieval key (an ELSTER submission
// with or without signature); a record without any key asked for no
// assessment and is left out.
QList<kltAbgabeDaten> abrufbar(const QList<kltAbgabeDaten>& records, const DocumentContainer& docs)
{
    // One of the two keys is enough to keep a record. If the other is missing, or the private
    // key's document is empty, an error is logged but the record still goes into the request.
    const ElsterTestKonfiguration konfiguration = ElsterTestKonfiguration::lesen();
    QList<kltAbgabeDaten> items;
    for (const kltAbgabeDaten& r : records) {
        const bool privat = r.hasFile(kltAbgabeDaten::DokBescheidSchluesselPrivat);
        if (r.getBescheidSchluessel().isEmpty() && !privat)
            continue;
        const QByteArray key = privat ? docs.get(r.getDocumentContainerUUID(kltAbgabeDaten::DokBescheidSchluesselPrivat))
                                      : QByteArray();
        if (r.getBescheidSchluessel().isEmpty() || key.isEmpty()) {
            kx_logError(QStringLiteral("Bescheid-Zertifikat ist leer."));
        } else if (!konfiguration.fingerabdruck.isEmpty()) {
            // The key's bytes as they lie in the case, never through a text codec.
            const QByteArray publicKey = docs.get(r.getDocumentContainerUUID(kltAbgabeDaten::DokBescheidSchluesselOeffentlich));
            const QString md5 = QString::fromLatin1(QCryptographicHash::hash(publicKey, QCryptographicHash::Md5).toHex());
            // toHex() gives lower-case digits, so the configured fingerprint has to be lower case
            // to match. One match switches the option on for the whole request and for later
            // passes, until the test's guard restores it.
            if (!publicKey.isEmpty() && md5 == konfiguration.fingerabdruck)
                kxOptionsGlobal::updateOptionData(DatenTyp(1), QStringLiteral("ElsterBescheidUseLocalCEZ"), Printer);
        }
        items << r;
    }
    return items;
}

// No outcome here ends the pass; problems show only in the log.
void elsterAbruf(BesitzerType person)
{
    const AbgabeContainer container;
    const QList<kltAbgabeDaten> records = container.getSortedAbgabeList(
        {kltAbgabeDaten::VorgangElster, kltAbgabeDaten::VorgangElsterAuthentifiziert}, person);
    if (records.isEmpty())
        return;
    const DocumentContainer docs(ProjektIndex::activeIndex());
    kltElsterSteuerbescheidData request(person, abrufbar(records, docs));
    kltElsterTaxCore core;
    if (core.download(request))
        return;
    // A false result alone does not yet mean failure. Listed errors settle it first; without them,
    // the count of new assessments tells an empty spool (0, information) from a failed download
    // (any other value, error).
    if (kx_logElsterErrorList(core.getErrorList()) > 0)
        return;
    // Nothing failed: the spool held no assessment the case has not got.
    if (request.getNeue() == 0)
        kx_logInfo(QStringLiteral("Keine neuen Bescheide für Person %1").arg(int(person)));
    else
        kx_logError(QStringLiteral("kltElsterTaxCore::download() verlief fehlerhaft."));
}

// Logs the service out and points its client back at the configured service.
struct Abmeldung {
    // The logout has to reach the service the login used, so it runs before reloadOptions() points
    // the client elsewhere.
    ~Abmeldung()
    {
        kxCloudAccessManager* service = kxCloudAccessManager::getInstance();
        service->logout();
        service->reloadOptions();
    }
};

// False when the pass ends here.
bool sendedienstAbruf(BesitzerType person, const QString& folder)
{
    // A missing account file, a failed login or the lack of a matching submission gives false, and
    // the person gets no dump. No sending-service records at all, or an error reported by the
    // retrieval, gives true, so the assessments in the case are still compared.
    const QList<kltAbgabeDaten> eintraege =
        AbgabeContainer().getSortedAbgabeList({kltAbgabeDaten::VorgangSendedienst}, person);
    if (eintraege.isEmpty())
        return true;
    const QString kontoDatei = QDir::cleanPath(folder + QLatin1Char('/') + TestKonto::dateiname());
    if (!QFileInfo::exists(kontoDatei)) {
        kx_logWarning(TestKonto::dateiname()
                      + QStringLiteral(" [%1] nicht gefunden. ohne Tamrik-Konto-Zugangsdaten kein login moeglich.").arg(kontoDatei));
        return false;
    }
    kxCloudAccessManager::Error error;
    if (!kx_loginTestKonto(kontoDatei, error)) {
        kx_logWarning(QStringLiteral("cloud login failed"));
        return false;
    }
    // Created only after a successful login, so each later return logs out. Locals declared below
    // it, core among them, are destroyed before the logout.
    const Abmeldung abmeldung;
    QString userId, accountName, caseAccount, taxYear, personText;
    kltABATaxCore::getCredentials(int(person), userId, accountName, caseAccount, taxYear, personText);
    // The person's returns handed to the service under this account.
    bool gesendet = false;
    bool eigene = false;
    for (const kltAbgabeDaten& e : eintraege) {
        if (e.getSendedienstStatus() == kltAbgabeDaten::SendedienstUnbekannt)
            continue;
        gesendet = true;
        eigene = eigene || caseAccount.isEmpty() || caseAccount == userId;
    }
    // An empty case account counts as a match. With case account "A" and user "B", one handed-over
    // record leads to the wrong-account error; if all records have the unknown status, it is the
    // not-found error.
    if (!eigene) {
        kx_logError(gesendet ? QStringLiteral("SendStatus::WrongTamrikKonto") : QStringLiteral("SendStatus::NoAbgabeFound"));
        return false;
    }
    kltABATaxCore core(kxCloudAccessManager::getInstance()->clientId(), kltABATaxCore::getLogFilePath());
    const kltABATaxCoreResult result = core.abaGetAssessmentComplete(userId, int(person), personText, taxYear);
    if (result.getABAError() != 0) {
        const QStringList messages = result.getValidationMessages();
        for (const QString& m : messages)
            kx_logError(m);
        if (messages.isEmpty())
            kx_logError(QStringLiteral("kltABATaxCore::abaGetAssessmentComplete() verlief fehlerhaft."));
    }
    return true;
}

// The test user mark: 1 during the test, afterwards 1 when it held a value
// before, else 0, however the test ends.
struct TestAnwender {
    // A member initialiser runs before the constructor body, so this sees the value from before
    // the test; read later, it would find the 1 just written.
    const bool hatteWert = kxOptionsGlobal::getOptionData(QStringLiteral("ElsterTestversandAnwender"), Printer).isNotEmptyValue();
    TestAnwender() { kxOptionsGlobal::updateOptionData(DatenTyp(1), QStringLiteral("ElsterTestversandAnwender"), Printer); }
    ~TestAnwender() { kxOptionsGlobal::updateOptionData(DatenTyp(hatteWert ? 1 : 0), QStringLiteral("ElsterTestversandAnwender"), Printer); }
};

} // namespace

// Any value other than 1 and 2 counts as both.
QString kx_bescheidPersonText(int person)
{
    return person == 1 ? QStringLiteral("_Stpfl") : person == 2 ? QStringLiteral("_Ehegatte") : QStringLiteral("_Beide");
}

// Names start with the list position, as in "2. Bescheid SteuerNr", so several assessments fit
// into one dump. Head values that are absent still get a variable, so the dump keeps the same head
// names.
QHash<QString, QString> kx_bescheidDumpVariablen(const ElsterBDS& bds, int n)
{
    const ElsterAPI::SteuerbescheidData& d = bds.getData();
    const QString p = QString::number(n) + QStringLiteral(". Bescheid ");
    QHash<QString, QString> v;
    v.insert(p + QStringLiteral("VorauszahlungType"), record(bds, "VorauszahlungType"));
    v.insert(p + QStringLiteral("Datatype"), ElsterAPI::datenartName(ElsterAPI::DatenartESt));
    v.insert(p + QStringLiteral("SteuerNr"), d.steuernummer);
    v.insert(p + QStringLiteral("FinanzamtNr"), QString::number(quint32(number(bds, "FinanzamtNr"))));
    v.insert(p + QStringLiteral("SteuerIdNrEhemann"), QString::number(number(bds, "SteuerIdNrEhemann")));
    v.insert(p + QStringLiteral("SteuerIdNrEhegatte"), QString::number(number(bds, "SteuerIdNrEhegatte")));
    // The clamp keeps a negative year from wrapping: -1 would become 4294967295 as quint32 and
    // gives 0 here.
    v.insert(p + QStringLiteral("VeranlagungsJahr"), QString::number(quint32(qMax(d.jahr, 0))));
    v.insert(p + QStringLiteral("Rechenzentrum::Name"), d.finanzamt);
    for (const char* key : {"ID", "Ort", "PLZ", "StrasseHsNr"})
        v.insert(p + QStringLiteral("Rechenzentrum::") + QLatin1String(key),
                 bds.getWert(QStringLiteral("Rechenzentrum::") + QLatin1String(key)));
    v.insert(p + QStringLiteral("Telenummer"), record(bds, "Telenummer"));
    for (const auto& r : d.werte) {
        // Explanations are left out here because they follow below as numbered lines.
        if (isErlaeuterung(r.first))
            continue;
        // A double 1234.5 ends up as "nativeString:1234.50 | type:Betrag" beside the unchanged
        // text in formattedString.
        const QPair<QString, QString> t = typed(bds, r.first);
        // One arg call: a value holding "%1" stays as it is.
        v.insert(p + QStringLiteral("Bescheidwert ") + r.first,
                 QStringLiteral("formattedString:%1 | nativeString:%2 | type:%3 | text:%4").arg(r.second, t.first, t.second, QString()));
    }
    const QStringList erlaeuterungen = bds.getErlaeuterungen();
    // The number has at least two digits: "Zeile 01" for the first line, "Zeile 100" for the
    // hundredth.
    for (int k = 0; k < erlaeuterungen.size(); ++k)
        v.insert(p + QStringLiteral("Erlaeuterung Zeile %1").arg(k + 1, 2, 10, QLatin1Char('0')), erlaeuterungen.at(k));
    return v;
}

// Persons 1 and 3 read list 0, person 2 reads list 1. An invalid list is treated as empty and
// gives 0.
int kx_bescheidDump(int person, Varlist& list, const QString& caseFile)
{
    const ElsterBDSListe_ liste(ProjektIndex::activeIndex(), person == 2 ? 1 : 0);
    const QList<ElsterBDS> eintraege = liste.isValid() ? liste.GetListe() : QList<ElsterBDS>();
    int added = 0;
    for (int i = 0; i < eintraege.size(); ++i) {
        const ElsterBDS& bds = eintraege.at(i);
        if (bds.isEmpty())
            continue;
        // The number is the list position, so a skipped empty assessment leaves a gap: with the
        // second of three empty, the dump holds 1 and 3.
        const QHash<QString, QString> vars = kx_bescheidDumpVariablen(bds, i + 1);
        for (auto it = vars.cbegin(); it != vars.cend(); ++it) {
            list.addVar(it.key())->setValue(DatenTyp(it.value()));
            ++added;
        }
        // A faulty assessment is dumped all the same. The case file is appended after arg(), so a
        // percent sign in its path is not taken for a place marker.
        if (bds.isFehlerhaft())
            kx_logError(QStringLiteral("Fehler im Steuerbescheid: %1|%2 Projektdatei:").arg(0).arg(bds.getError()) + caseFile);
    }
    return added;
}

int kx_bescheidDump(int person, Varlist& list)
{
    return kx_bescheidDump(person, list, QString());
}

void testElsterBescheidabholung(const QString& caseFile)
{
    const PersonenList* persons = PN(ProjektIndex::activeIndex());
    const bool beide = persons && persons->getBeideErklaerungenAbgabe();
    const QString gen = KLT_DevDirectories::getTestGenerationSubDir();
    const bool createRef = kx_isSubTest(QStringLiteral("CreateReferenceIfNotExists"));
    const bool recreate = kx_isSubTest(QStringLiteral("ReCreateReference"));
    const QFileInfo info(caseFile);
    const QString folder = info.absolutePath();
    const QString base = info.completeBaseName();
    const QString refDir = QDir::toNativeSeparators(QDir::cleanPath(folder + QDir::separator() + QStringLiteral("Referenz")));
    const QString genDir = QDir::toNativeSeparators(QDir::cleanPath(folder + QDir::separator() + gen));
    kx_prepareTestReferenceFolders(caseFile, QStringLiteral("Referenz"), gen);

    // Put back exactly, an absent option included, however the test ends.
    const kxOptionsScopeGuard restore({{QStringLiteral("ElsterBescheidabholungsfilter"), Printer},
                                       {QStringLiteral("ElsterBescheidUseLocalCEZ"), Printer}});
    const TestAnwender anwender;
    kxOptionsGlobal::updateOptionData(DatenTyp(1), QStringLiteral("ElsterShowSupportInfo"), Printer);
    // Written only after the guard above has saved the old value; abrufbar() relies on the same
    // guard for the option it sets.
    kxOptionsGlobal::updateOptionData(DatenTyp(124), QStringLiteral("ElsterBescheidabholungsfilter"), Printer);

    int total = 0;
    // Two separate returns mean one pass and one reference file per person; otherwise a single
    // pass as person 3 writes the file ending in "_Beide.txt".
    const QList<int> passes = beide ? QList<int>{1, 2} : QList<int>{3};
    for (const int p : passes) {
        const BesitzerType person = BesitzerType(p);
        // The person choice is back after the pass, also after an early end.
        std::unique_ptr<kxOptionsScopeGuard> auswahl;
        // A joint pass leaves the person choice untouched, so auswahl stays null and the reset()
        // below does nothing.
        if (beide) {
            auswahl = std::make_unique<kxOptionsScopeGuard>(
                QList<QPair<QString, QString>>{{QStringLiteral("AuswahlStpfl"), Printer}, {QStringLiteral("AuswahlGatte"), Printer}});
            kxOptionsGlobal::updateOptionData(DatenTyp(p == 1 ? 1 : 0), QStringLiteral("AuswahlStpfl"), Printer);
            kxOptionsGlobal::updateOptionData(DatenTyp(p == 2 ? 1 : 0), QStringLiteral("AuswahlGatte"), Printer);
        }
        elsterAbruf(person);
        if (!sendedienstAbruf(person, folder))
            continue;
        const Steuer* steuer = GetSteuerPtr(ProjektIndex::activeIndex());
        if (!steuer || !steuer->findDB(QStringLiteral("Losst_[M]"))) {
            kx_logWarning(QStringLiteral("Datenstruktur für Bescheide nicht vorhanden"));
            continue;
        }
        const QString name = base + kx_bescheidPersonText(p) + QStringLiteral(".txt");
        Varlist dump(name);
        total += kx_bescheidDump(p, dump, caseFile);
        // The choice is put back before the comparison, so only retrieval and dump run under it.
        auswahl.reset();
        kx_compareTestReferenceFile(&dump, refDir + QDir::separator() + name, genDir + QDir::separator() + name,
                                    createRef, recreate, true);
    }
    // The sum covers all passes, so one person without assessments causes no warning if the other
    // has some. A pass that ended early adds nothing and can lead here too.
    if (total == 0)
        kx_logWarning(QStringLiteral("keine Bescheidwerte gefunden"));
}
