/*
 * Works off transmissions that lie as files in a spool folder and leaves a JSON answer for those
 * it handles. prepare() has to run first, because it creates the folders that the later steps
 * write to. processPending() takes a file out and hands its bytes to process(), which checks
 * envelope, signature, data set and kind in that order, and refuses through reject() at the first
 * failure. An accepted income-tax return passes through placeAssessment(), which seals either a
 * prepared assessment or the result of assess(). Requests for certificates branch off to
 * answerBelegabruf(). Only accepted transmissions reach note(). Lasting state is on disk below
 * m_spool and m_data.
 */
#include "finanzamt.h"

#include "ustvapruefung.h"

#include <platform/core/jsonreader.h>
#include <platform/elster/elsterapi.h>
#include <platform/elster/elsterkrypto.h>
#include <platform/elster/elsterspool.h>
#include <platform/taxcalc/berechnung.h>
#include <platform/taxcalc/tsteuer.h>
#include <platform/taxcalc/wiederholteeingaben.h>
#include <platform/taxcalc/zeigesteuer.h>

#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QRandomGenerator>
#include <QRegularExpression>

// With an empty dataDir the data folder is "finanzamt" inside the spool, so a spool "/srv/elster"
// gives "/srv/elster/finanzamt". Nothing is created here; that is left to prepare().
Finanzamt::Finanzamt(const QString& spool, const QByteArray& caPem, const QString& dataDir)
    : m_spool(spool), m_ca(caPem), m_data(dataDir.isEmpty() ? spool + QStringLiteral("/finanzamt") : dataDir)
{
}

// Can be called at every start, since mkpath() also succeeds for a folder that already exists. The
// text in why belongs to the data folder alone.
bool Finanzamt::prepare(QString* why)
{
    ElsterSpool spool(m_spool);
    if (!QDir().mkpath(m_data)) {
        if (why)
            *why = QStringLiteral("Datenordner nicht anlegbar");
        return false;
    }
    // What the office keeps (the record of what came in) is its own alone.
    QFile::setPermissions(m_data, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    // Files from earlier runs are narrowed to the owner as well, hidden ones included. Links are
    // left out because setPermissions() follows them and would change the target, which may lie
    // elsewhere.
    for (const QFileInfo& fi : QDir(m_data).entryInfoList(QDir::Files | QDir::Hidden))
        if (!fi.isSymLink())
            QFile::setPermissions(fi.absoluteFilePath(), QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    return QDir().mkpath(spool.ausgang()) && QDir().mkpath(spool.antworten()) && QDir().mkpath(spool.bescheide());
}

// The result counts the answers written, refusals included, and not the files found. A file that
// could not be renamed or whose name fails the check does not count.
int Finanzamt::processPending()
{
    ElsterSpool spool(m_spool);
    // QDir::Time alone lists the newest first; Reversed turns that round, so the transmissions are
    // handled in the order of their modification times.
    const QFileInfoList files =
        QDir(spool.ausgang()).entryInfoList({QStringLiteral("*.uebermittlung")}, QDir::Files, QDir::Time | QDir::Reversed);
    int n = 0;
    for (const QFileInfo& fi : files) {
        // Taken by renaming first: one the program took back is skipped.
        const QString taken = fi.absoluteFilePath() + ElsterSpool::takenSuffix();
        if (!QFile::rename(fi.absoluteFilePath(), taken))
            continue;
        QByteArray bytes;
        const bool read = ElsterSpool::readBounded(taken, ElsterSpool::MaxFile, bytes);
        // Removed before it is processed, so a run that stops midway does not assess and note the
        // same transmission a second time.
        QFile::remove(taken);
        // The id comes from the file name, "abc.uebermittlung" giving "abc"; fi still holds the
        // name from before the rename. It becomes part of the answer's file name, so it has to be
        // checked before anything is written under it.
        const QString id = fi.completeBaseName();
        if (!ElsterSpool::isSafeName(id))
            continue;
        QJsonObject answer = read ? process(bytes) : reject(id, 100, QStringLiteral("Die Übermittlung ist zu groß."));
        // Replaces the id that process() read from the envelope. File name and content of the
        // answer therefore agree, even when the envelope was unreadable and yielded an empty id.
        answer.insert(QStringLiteral("id"), id);
        QString why;
        if (ElsterSpool::writeAtomically(spool.antworten(), id + QStringLiteral(".antwort"),
                                         QJsonDocument(answer).toJson(QJsonDocument::Compact), &why))
            ++n;
    }
    return n;
}

// Builds a refusal with a single entry in "fehler". The codes in use are 100 for an envelope that
// is unreadable or too large, 101 for the signature, 102 for the data set, 103 for the kind, 104
// for the retrieval key or the placing of the assessment, and 105 for a missing signature.
QJsonObject Finanzamt::reject(const QString& id, int code, const QString& text, const QString& feld) const
{
    return QJsonObject{{QStringLiteral("id"), id},
                       {QStringLiteral("status"), QStringLiteral("abgelehnt")},
                       {QStringLiteral("fehler"),
                        QJsonArray{QJsonObject{{QStringLiteral("code"), code}, {QStringLiteral("text"), text},
                                               {QStringLiteral("feld"), feld}}}}};
}

QJsonObject Finanzamt::process(const QByteArray& transmission)
{
    QJsonParseError e;
    // Text that does not parse to an object gives an empty one, whose "format" reads as 0. JSON
    // that is valid but, say, an array is therefore refused by the same condition as broken JSON.
    const QJsonObject t = KLT::JsonReader::document(transmission, &e).object();
    const QString id = t.value(QStringLiteral("id")).toString();
    if (e.error != QJsonParseError::NoError || t.value(QStringLiteral("format")).toInt() != 1)
        return reject(id, 100, QStringLiteral("Die Übermittlung ist nicht lesbar."));
    const QByteArray nutzdaten = QByteArray::fromBase64(t.value(QStringLiteral("nutzdaten")).toString().toLatin1());
    const bool signiert = t.value(QStringLiteral("signiert")).toBool();
    // Without a signature the payload is the data set itself. With one, verifyCms() replaces it by
    // the content taken out of the signature and names the signer; from here on only content is
    // read.
    QByteArray content = nutzdaten;
    QString signer;
    if (signiert) {
        QString why;
        if (!ElsterKrypto::verifyCms(nutzdaten, m_ca, content, signer, why))
            return reject(id, 101, why);
    }
    const QJsonObject datensatz = KLT::JsonReader::document(content, &e).object();
    // Kind and year stand in the envelope and again in the data set, and only the data set lies
    // inside the signature. Both must agree: an envelope for 2023 around a data set for 2022 is
    // refused with 102.
    const int datenart = t.value(QStringLiteral("datenart")).toInt();
    if (e.error != QJsonParseError::NoError || datensatz.value(QStringLiteral("datenart")).toInt() != datenart
        || datensatz.value(QStringLiteral("jahr")).toInt() != t.value(QStringLiteral("jahr")).toInt())
        return reject(id, 102, QStringLiteral("Die Nutzdaten der Übermittlung sind fehlerhaft."));
    // A registration's data set under the kind of an income-tax return is
    // no return the office assesses.
    if (datenart == ElsterAPI::DatenartESt
        && (datensatz.contains(QStringLiteral("kennzahlen")) || datensatz.contains(QStringLiteral("zeitraum"))))
        return reject(id, 102, QStringLiteral("Die Nutzdaten sind keine Einkommensteuererklärung."));
    // Branches off before the general signature check, because answerBelegabruf() makes its own:
    // an empty signer tells it that the request was unsigned.
    if (datenart == ElsterAPI::DatenartBelegabruf)
        return answerBelegabruf(id, t, datensatz, signiert ? signer : QString());
    if (datenart != ElsterAPI::DatenartESt && datenart != ElsterAPI::DatenartEinspruch
        && datenart != ElsterAPI::DatenartUStVA && datenart != ElsterAPI::DatenartZM
        && datenart != ElsterAPI::DatenartLStA)
        return reject(id, 103, QStringLiteral("Die Datenart %1 wird nicht angenommen.").arg(datenart));
    // Returns and objections are taken only authenticated, signed with a
    // certificate of the office's authority.
    if (!signiert)
        return reject(id, 105, QStringLiteral("Die Übermittlung ist nicht authentifiziert. Erklärungen und Einsprüche "
                                              "nimmt das Finanzamt nur mit einem Zertifikat signiert an."));

    if (datenart == ElsterAPI::DatenartUStVA || datenart == ElsterAPI::DatenartZM || datenart == ElsterAPI::DatenartLStA) {
        // Each check returns a list of errors, and an empty list lets the transmission pass. The
        // whole list goes into the answer, which is why reject() with its single entry is not used
        // here.
        const QJsonArray fehler = datenart == ElsterAPI::DatenartZM     ? FinanzamtUStVA::pruefenZM(datensatz)
                                  : datenart == ElsterAPI::DatenartLStA ? FinanzamtUStVA::pruefenLStA(datensatz)
                                                                        : FinanzamtUStVA::pruefen(datensatz);
        if (!fehler.isEmpty())
            return QJsonObject{{QStringLiteral("id"), id}, {QStringLiteral("status"), QStringLiteral("abgelehnt")},
                               {QStringLiteral("fehler"), fehler}};
    }
    // Taken once, so that ticket, record and answer all carry the same moment.
    const QDateTime zeit = QDateTime::currentDateTime();
    // "FA", fourteen digits of time and six hexadecimal digits. The random number starts at
    // 0x100000, so it always fills six places and tells apart tickets of the same second: 5 March
    // 2024, 14:07:09 with 0x1a2b3c gives FA202403051407091A2B3C.
    const QString ticket = QStringLiteral("FA%1%2").arg(zeit.toString(QStringLiteral("yyyyMMddHHmmss")))
                               .arg(QRandomGenerator::global()->bounded(0x100000, 0xffffff), 6, 16, QLatin1Char('0'))
                               .toUpper();
    const QString hinweis = datenart == ElsterAPI::DatenartEinspruch ? QStringLiteral("Ihr Einspruch ist eingegangen.")
                            : datenart == ElsterAPI::DatenartUStVA   ? FinanzamtUStVA::hinweis(datensatz)
                            : datenart == ElsterAPI::DatenartZM      ? FinanzamtUStVA::hinweisZM(datensatz)
                            : datenart == ElsterAPI::DatenartLStA    ? FinanzamtUStVA::hinweisLStA(datensatz)
                                                                     : QStringLiteral("Ihre Erklärung ist eingegangen.");
    // The assessment is placed before the record and the receipt are made, so a return whose
    // assessment cannot be sealed or written is refused and leaves no entry. With a missing key
    // placeAssessment() is not called, why stays empty and the fixed text is used.
    if (datenart == ElsterAPI::DatenartESt) {
        QString why;
        const QByteArray key = t.value(QStringLiteral("abrufschluessel")).toString().toLatin1();
        if (key.isEmpty() || !placeAssessment(key, ticket, datensatz, &why))
            return reject(id, 104, why.isEmpty() ? QStringLiteral("Der Abrufschlüssel fehlt.") : why);
    }
    // "felder" holds just the number of fields here; the values themselves are added below, under
    // "werte", and for income-tax returns only.
    QJsonObject eintrag{{QStringLiteral("id"), id},
                        {QStringLiteral("ticket"), ticket},
                        {QStringLiteral("zeit"), zeit.toString(Qt::ISODate)},
                        {QStringLiteral("signiert"), signiert},
                        {QStringLiteral("unterzeichner"), signer},
                        {QStringLiteral("datenart"), datenart},
                        {QStringLiteral("vorgang"), t.value(QStringLiteral("vorgang")).toInt()},
                        {QStringLiteral("felder"), datensatz.value(QStringLiteral("felder")).toArray().size()}};
    // The advisor who helped, as the transmission names it.
    if (t.contains(QStringLiteral("mitwirkender")))
        eintrag.insert(QStringLiteral("mitwirkender"), t.value(QStringLiteral("mitwirkender")));
    // An objection is kept with what it objects to and why.
    if (datenart == ElsterAPI::DatenartEinspruch)
        for (const char* key : {"steuernummer", "bescheiddatum", "aussetzung", "gruende"})
            eintrag.insert(QLatin1String(key), datensatz.value(QLatin1String(key)));
    if (datenart == ElsterAPI::DatenartUStVA || datenart == ElsterAPI::DatenartZM || datenart == ElsterAPI::DatenartLStA) {
        // The keys are merged into the entry, and one that already exists there is replaced. Kind
        // LStA shares protokoll() with UStVA, while ZM has its own.
        const QJsonObject va = datenart == ElsterAPI::DatenartZM ? FinanzamtUStVA::protokollZM(datensatz)
                                                                 : FinanzamtUStVA::protokoll(datensatz);
        for (auto it = va.constBegin(); it != va.constEnd(); ++it)
            eintrag.insert(it.key(), it.value());
    }
    // An income-tax return is kept with the values it carried, by number
    // (repeated fields as "kz-2", "kz-3", ...).
    if (datenart == ElsterAPI::DatenartESt) {
        QJsonObject werte;
        for (const QJsonValue& v : datensatz.value(QStringLiteral("felder")).toArray()) {
            const QJsonObject f = v.toObject();
            const int nr = f.value(QStringLiteral("nr")).toInt();
            // nr counts from zero: nr 0, or a missing nr, keeps the bare number, and nr 1 is the
            // second occurrence and gets "-2".
            const QString key = f.value(QStringLiteral("kz")).toString() + (nr > 0 ? QStringLiteral("-%1").arg(nr + 1) : QString());
            werte.insert(key, f.value(QStringLiteral("wert")));
        }
        eintrag.insert(QStringLiteral("werte"), werte);
    }
    note(eintrag);
    return QJsonObject{{QStringLiteral("id"), id},
                       {QStringLiteral("status"), QStringLiteral("angenommen")},
                       {QStringLiteral("ticket"), ticket},
                       {QStringLiteral("zeit"), zeit.toString(Qt::ISODate)},
                       {QStringLiteral("authentifiziert"), signiert},
                       {QStringLiteral("hinweis"), hinweis}};
}

// Computes an assessment from the sent fields in a fixed order: the fields are mapped to variables
// of t, then sums and counts are written, then the form of assessment is chosen, then berechne()
// runs, and only after that are results read. An input set after berechne() would not enter the
// result.
QJsonObject Finanzamt::assess(const QJsonObject& datensatz, const QString& ticket) const
{
    // Deviations of the office: field number to cents taken off.
    QJsonObject abweichungen;
    // Read afresh for each assessment, so a changed file counts from the next return on. When it
    // is missing or has 1 MiB or more, nothing is taken off.
    QFile af(m_data + QStringLiteral("/abweichungen.json"));
    if (af.open(QIODevice::ReadOnly) && af.size() < 1024 * 1024)
        abweichungen = KLT::JsonReader::document(af.readAll()).object();

    TSteuer t;
    const int jahr = datensatz.value(QStringLiteral("jahr")).toInt();
    t.Grunddaten().setJahr(jahr);
    int kinder = 0;
    bool ehegatte = false;
    // Euro amounts are collected here and written after the loop, because several fields can lead
    // to the same variable and writing each one directly would keep only the last.
    QMap<QString, EuroType> summen;
    QMap<QString, int> anzahlen;
    for (const QJsonValue& v : datensatz.value(QStringLiteral("felder")).toArray()) {
        const QJsonObject f = v.toObject();
        const QString pfad = f.value(QStringLiteral("pfad")).toString();
        const QString kz = f.value(QStringLiteral("kz")).toString();
        bool ok = false;
        DatenTyp wert = DatenTyp::fromStorageText(f.value(QStringLiteral("wert")).toString(), &ok);
        // A value that cannot be read drops the whole field, which then does not count towards
        // children or spouse either.
        if (!ok)
            continue;
        // Children are counted by their first-name fields, so two such fields make "Kinder.Anzahl"
        // 2.
        if (pfad.startsWith(QLatin1String("Ki_")) && pfad.endsWith(QLatin1String("\\ki1_Vorname")))
            ++kinder;
        if (pfad.startsWith(QLatin1String("Aa_[M]\\Aa0006_")))
            ehegatte = true;
        // A child's household and its claim of the relief for single parents
        // (§24b): "Nein" to either question claims none.
        if (pfad.startsWith(QLatin1String("Ki_[M]\\Ki0000_\\Ki0001_\\"))) {
            // nr is the child's index from zero, and the last part of the path names the question.
            // The field is not finished here; it still runs through the general mapping below.
            const QString kind = QStringLiteral("Kinder.Kind[%1].").arg(f.value(QStringLiteral("nr")).toInt());
            const QString feld = pfad.section(QLatin1Char('\\'), -1);
            if (feld == QLatin1String("ki1_KindHaushaltzuhoerig"))
                t.setWert(kind + QStringLiteral("Haushalt"), int(wert.toBool() ? 1 : 0));
            else if (feld == QLatin1String("ki1_EntlastungsbetragBeruecksichtigungsmonate"))
                t.setWert(kind + QStringLiteral("Monate24b"), wert);
            else if ((feld == QLatin1String("ki1_istAlleinerziehender")
                      || feld == QLatin1String("ki1_darfEntlastungsbetragAlleinerziehende"))
                     && !wert.toBool())
                t.setWert(kind + QStringLiteral("Kein24b"), 1);
        }
        // Pensions, civil-servant pensions, persons supported and freelance
        // activities: each instance by its number, as the case's computation
        // reads them.
        const TaxCalcEingaben::Ziel ziel = TaxCalcEingaben::zielFuerFeld(pfad, f.value(QStringLiteral("nr")).toInt());
        // The count is the highest index plus one, whatever order the fields come in: instances 0
        // and 2 give 3.
        if (!ziel.anzahl.isEmpty())
            anzahlen[ziel.anzahl] = std::max(anzahlen.value(ziel.anzahl), f.value(QStringLiteral("nr")).toInt() + 1);
        // Finds the variable for a path; the first hit wins. The target by instance comes first,
        // then the table of exact paths, then the two patterns. An empty result means the
        // computation does not use the field.
        const QString variable = [&pfad, &ziel] {
            if (!ziel.variable.isEmpty())
                return ziel.variable;
            for (const SteuerEingabe& row : steuerEingaben())
                if (QString::fromUtf8(row.datenpfad) == pfad)
                    return QString::fromLatin1(row.variable);
            // The let properties of a person add up to one: the letting
            // income is the sum of each one's receipts less its costs.
            static const QRegularExpression vermietung(QStringLiteral("^V_\\[([MF])\\]\\\\V0000_\\\\V0001_\\\\(\\w+)$"));
            const QRegularExpressionMatch m = vermietung.match(pfad);
            // M becomes index 0 and F index 1, and all amounts go to Objekt[0], so that they add
            // up in summen.
            if (m.hasMatch())
                return QStringLiteral("Vermietung[%1].Objekt[0].%2")
                    .arg(m.captured(1) == QLatin1String("M") ? 0 : 1)
                    .arg(m.captured(2));
            // Benefits and treaty-exempt wages under progression.
            static const QRegularExpression progression(
                QStringLiteral("^N_\\[([MF])\\]\\\\N0001_\\\\(Einkommensersatzleistungen|AndereLohnersatzleistungen|ArbeitslohnAuslandDBA)$"));
            const QRegularExpressionMatch n = progression.match(pfad);
            if (n.hasMatch())
                return QStringLiteral("%1[%2].%3")
                    .arg(n.captured(2) == QLatin1String("ArbeitslohnAuslandDBA") ? QStringLiteral("NichtselbstaendigeArbeit")
                                                                                 : QStringLiteral("Lohnersatzleistungen"))
                    .arg(n.captured(1) == QLatin1String("M") ? 0 : 1)
                    .arg(n.captured(2));
            return QString();
        }();
        // The first 13 characters are "Vermietung[0]" or "Vermietung[1]", up to the closing
        // bracket. As the pattern above puts everything into one property, its count is 1.
        if (variable.startsWith(QLatin1String("Vermietung[")))
            t.setWert(variable.left(13) + QStringLiteral(".Anzahl"), 1);
        if (variable.isEmpty())
            continue;
        bool euro = false;
        EuroType betrag = wert.toEuro(&euro);
        if (euro && wert.getTyp() == 'E') {
            // The deviation is in cents and comes off each field of that number before it is added
            // to the sum: 120000 less 50000 leaves 70000, that is 700.00 euros. A negative
            // deviation raises the amount.
            if (abweichungen.contains(kz))
                betrag = EuroType::fromCents(betrag.cents() - qint64(abweichungen.value(kz).toDouble()));
            summen[variable] = EuroType::fromCents(summen.value(variable).cents() + betrag.cents());
        } else {
            // Anything that is not a euro amount is set directly, so of several fields for one
            // variable the last one stands.
            t.setWert(variable, wert);
        }
    }
    for (auto it = summen.cbegin(); it != summen.cend(); ++it)
        t.setWert(it.key(), DatenTyp(it.value()));
    for (auto it = anzahlen.cbegin(); it != anzahlen.cend(); ++it)
        t.setWert(it.key(), it.value());
    t.setWert(QStringLiteral("Kinder.Anzahl"), kinder);
    // Married, in a partnership, or widowed in the year itself (§26(1)): the
    // couple is assessed as the return chooses, jointly or separately.
    TaxCalc::waehleVeranlagung(t, ehegatte);
    t.Grunddaten().setLeer(false);
    TaxCalc::berechne(t);

    ElsterAPI::SteuerbescheidData d;
    // The same return is assessed under the same number, whenever it comes.
    const QByteArray felder = QJsonDocument(datensatz.value(QStringLiteral("felder")).toArray()).toJson(QJsonDocument::Compact);
    const QByteArray hash = QCryptographicHash::hash(felder, QCryptographicHash::Sha256);
    // The first three hash bytes form a 24-bit number, reduced to five digits: 12 34 56 (hex) is
    // 1193046, which gives 93046 and "11/000/93046". The casts to quint8 are needed because char
    // may be signed, and a byte from 0x80 up would otherwise spread into the higher bits.
    const quint32 nummer = (quint32(quint8(hash[0])) << 16 | quint32(quint8(hash[1])) << 8 | quint8(hash[2])) % 100000;
    d.steuernummer = QStringLiteral("11/000/%1").arg(nummer, 5, 10, QLatin1Char('0'));
    // A return that names its tax number is assessed under it.
    for (const QJsonValue& v : datensatz.value(QStringLiteral("felder")).toArray())
        if (v.toObject().value(QStringLiteral("kz")).toString() == QLatin1String("0000101")) {
            // Taken from "text", not from "wert". An empty entry or one longer than 20 characters
            // leaves the derived number in place.
            const QString given = v.toObject().value(QStringLiteral("text")).toString().trimmed();
            if (!given.isEmpty() && given.size() <= 20)
                d.steuernummer = given;
        }
    d.finanzamt = QStringLiteral("Finanzamt (lokale Stelle)");
    d.jahr = jahr;
    // The date of the assessments, fixed by the office's "bescheiddatum.txt"
    // (yyyy-MM-dd) for runs that compare with kept references; else today.
    d.bescheiddatum = QDate::currentDate();
    QFile datum(m_data + QStringLiteral("/bescheiddatum.txt"));
    if (datum.open(QIODevice::ReadOnly) && datum.size() < 64) {
        // trimmed() allows for a line break at the end of the file. Text that is no valid date
        // leaves today's date standing.
        const QDate fest = QDate::fromString(QString::fromLatin1(datum.readAll()).trimmed(), Qt::ISODate);
        if (fest.isValid())
            d.bescheiddatum = fest;
    }
    d.ticket = ticket;
    d.festgesetzt = t.euro(QStringLiteral("FestzusetzendeEinkommensteuer")).cents();
    // Each name is both the variable that is read and the label in the assessment; the amounts are
    // passed on as whole cents in text form.
    for (const char* name : {"SummeDerEinkuenfte", "ZuVersteuerndesEinkommen", "FestzusetzendeEinkommensteuer",
                             "Solidaritaetszuschlag", "Kirchensteuer", "ZahlungErstattungAbschlusszahlung"})
        d.werte.append({QString::fromLatin1(name), QString::number(t.euro(QString::fromLatin1(name)).cents())});
    return d.toJsonObject();
}

// Chooses the plain assessment, seals it to the return's key and writes it to "bescheide". False
// means that the key could not be used or the file not be written, and process() then refuses the
// return.
bool Finanzamt::placeAssessment(const QByteArray& publicKey, const QString& ticket, const QJsonObject& datensatz,
                                QString* why) const
{
    QByteArray bescheid;
    const QFileInfoList prepared =
        QDir(m_data + QStringLiteral("/vorbereitet")).entryInfoList({QStringLiteral("*.json")}, QDir::Files, QDir::Name);
    // Prepared files are served in the order of their names, "001.json" before "002.json". Each is
    // removed once read, so it serves a single return, and assess() is not run for that return.
    if (!prepared.isEmpty()) {
        ElsterSpool::readBounded(prepared.first().absoluteFilePath(), ElsterSpool::MaxFile, bescheid);
        QFile::remove(prepared.first().absoluteFilePath());
    } else {
        bescheid = ElsterAPI::Steuerbescheid(ElsterAPI::SteuerbescheidData::fromJsonObject(assess(datensatz, ticket)))
                       .toJson();
    }
    QByteArray sealed;
    if (!ElsterKrypto::encryptFor(publicKey, bescheid, sealed)) {
        if (why)
            *why = QStringLiteral("Der Abrufschlüssel ist ungültig.");
        return false;
    }
    // The key id stands in the file name and in the content. The ticket in the name keeps several
    // assessments for the same key in separate files.
    const QString keyId = ElsterKrypto::keyId(publicKey);
    const QJsonObject file{{QStringLiteral("schluessel"), keyId},
                           {QStringLiteral("ticket"), ticket},
                           {QStringLiteral("daten"), QString::fromLatin1(sealed.toBase64())}};
    return ElsterSpool::writeAtomically(ElsterSpool(m_spool).bescheide(), keyId + QLatin1Char('-') + ticket + QStringLiteral(".bescheid"),
                                        QJsonDocument(file).toJson(QJsonDocument::Compact), why);
}

// The certificates travel inside the answer itself, sealed to the key from the envelope, and not
// through "bescheide" as assessments do.
QJsonObject Finanzamt::answerBelegabruf(const QString& id, const QJsonObject& t, const QJsonObject& anfrage,
                                        const QString& signer) const
{
    // Certificates go only to the person who signed for them.
    if (signer.isEmpty())
        return reject(id, 105, QStringLiteral("Bescheinigungen werden nur mit einem ELSTER-Zertifikat abgerufen."));
    const QByteArray key = t.value(QStringLiteral("abrufschluessel")).toString().toLatin1();
    const int jahr = anfrage.value(QStringLiteral("jahr")).toInt();
    QJsonArray belege;
    const QFileInfoList files = QDir(m_data + QStringLiteral("/bescheinigungen"))
                                    .entryInfoList({QStringLiteral("*.json")}, QDir::Files, QDir::Name);
    for (const QFileInfo& fi : files) {
        QByteArray bytes;
        // A file that cannot be read is passed over, so that the others are still delivered.
        if (!ElsterSpool::readBounded(fi.absoluteFilePath(), ElsterSpool::MaxFile, bytes))
            continue;
        QJsonObject beleg = KLT::JsonReader::document(bytes).object();
        // Owner and year must both match exactly. The owner is then removed from the copy in
        // memory; the file keeps it.
        if (beleg.value(QStringLiteral("inhaber")).toString() != signer || beleg.value(QStringLiteral("jahr")).toInt() != jahr)
            continue;
        beleg.remove(QStringLiteral("inhaber"));
        belege.append(beleg);
    }
    QByteArray sealed;
    // Finding no certificate is no error: an empty list is sealed and accepted like any other.
    // Only a missing or unusable key leads to a refusal.
    if (key.isEmpty() || !ElsterKrypto::encryptFor(key, QJsonDocument(belege).toJson(QJsonDocument::Compact), sealed))
        return reject(id, 104, QStringLiteral("Der Abrufschlüssel ist ungültig."));
    // Noted only once sealing has succeeded, with the number of certificates and not their
    // content.
    note(QJsonObject{{QStringLiteral("id"), id},
                     {QStringLiteral("zeit"), QDateTime::currentDateTime().toString(Qt::ISODate)},
                     {QStringLiteral("signiert"), true},
                     {QStringLiteral("unterzeichner"), signer},
                     {QStringLiteral("datenart"), int(ElsterAPI::DatenartBelegabruf)},
                     {QStringLiteral("bescheinigungen"), belege.size()}});
    return QJsonObject{{QStringLiteral("id"), id},
                       {QStringLiteral("status"), QStringLiteral("angenommen")},
                       {QStringLiteral("belege"), QString::fromLatin1(sealed.toBase64())}};
}

// Compact JSON contains no line breaks, so one line is one entry and the file can be read line by
// line. Append creates the file if need be but not its folder. If it cannot be opened, nothing is
// written and the caller goes on to its answer.
void Finanzamt::note(const QJsonObject& entry) const
{
    QFile f(m_data + QStringLiteral("/protokoll.jsonl"));
    if (f.open(QIODevice::Append))
        f.write(QJsonDocument(entry).toJson(QJsonDocument::Compact) + '\n');
}
