/*
 * Keeps one cash book per case slot as an SQLite database whose lasting copy is a document inside
 * the case. The first access unpacks that document into a private working file, brings its schema
 * up to date and leaves the connection open for later calls. An import commits to the working file
 * first and then copies the whole file back into the case, so a case that refuses the copy also
 * discards the import. The serial of the case ties a book to the case it was made for, and a slot
 * that holds another case gets a new book.
 */
#include "kontoglobal.h"

#include "kontenplan.h"
#include "kontosql.h"

#include <platform/core/documentcontainer.h>
#include <platform/system/log.h>
#include <platform/system/privatefiles.h>
#include <platform/system/safefile.h>

#include <QCoreApplication>
#include <QDateTime>
#include <QFile>
#include <QHash>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

#include <array>
#include <atomic>
#include <memory>

const QString KontoGlobal::UmsatzTable = QStringLiteral("eurUmsatz");
const QString KontoGlobal::DocumentName = QStringLiteral("Kassenbuch.sqlite");
// The document is found in the case by this value, not by DocumentName. Changing it would leave
// existing cash books unfound, and open() would start an empty one beside them.
const QString KontoGlobal::DocumentId = QStringLiteral("kassenbuch");
const QString KontoGlobal::BuchungTable = QStringLiteral("eurBuchung");

namespace {

// Qt keeps connections in one process-wide registry by name. GetKontoGlobal() builds a new book
// before the old one in the slot is destroyed, so two books of a slot exist for a moment and must
// not share a name.
QString nextConnectionName()
{
    static std::atomic<int> counter{0};
    return QStringLiteral("kasse-%1").arg(++counter);
}

// Version 1: the key-value table and the turnovers.
const char* const SchemaStep1[] = {
    "CREATE TABLE IF NOT EXISTS eurInfo ("
    "Schluessel TEXT PRIMARY KEY, "
    "Wert TEXT NOT NULL DEFAULT '')",
    "CREATE TABLE IF NOT EXISTS eurUmsatz ("
    "UmsatzID INTEGER PRIMARY KEY, "
    "Konto TEXT NOT NULL DEFAULT '', "
    "Datum TEXT NOT NULL, "
    "Valuta TEXT NOT NULL DEFAULT '', "
    "Betrag INTEGER NOT NULL, "
    "Gegenpartei TEXT NOT NULL DEFAULT '', "
    "IBAN TEXT NOT NULL DEFAULT '', "
    "Verwendungszweck TEXT NOT NULL DEFAULT '', "
    "Kategorie TEXT NOT NULL DEFAULT '', "
    "Importart INTEGER NOT NULL DEFAULT -1, "
    "Importiert TEXT NOT NULL DEFAULT '', "
    "Verbucht INTEGER NOT NULL DEFAULT 0)",
    "CREATE INDEX IF NOT EXISTS eurUmsatzTag ON eurUmsatz (Konto, Datum)",
};

// Version 2: bookings, templates with the regular bookings, noted reminders.
const char* const SchemaStep2[] = {
    "CREATE TABLE IF NOT EXISTS eurBuchung ("
    "BuchungID INTEGER PRIMARY KEY, "
    "Datum TEXT NOT NULL, "
    "Betrag INTEGER NOT NULL, "
    "Konto TEXT NOT NULL DEFAULT '', "
    "Gegenkonto TEXT NOT NULL DEFAULT '', "
    "Buchungstext TEXT NOT NULL DEFAULT '', "
    "VorlageID INTEGER NOT NULL DEFAULT 0, "
    "Faellig TEXT NOT NULL DEFAULT '', "
    "StornoVon INTEGER NOT NULL DEFAULT 0, "
    "Storniert INTEGER NOT NULL DEFAULT 0, "
    "Erfasst TEXT NOT NULL DEFAULT '')",
    // Each due day of a regular booking is booked once.
    "CREATE UNIQUE INDEX IF NOT EXISTS eurBuchungFaellig ON eurBuchung (VorlageID, Faellig) WHERE VorlageID > 0",
    "CREATE TABLE IF NOT EXISTS eurVorlage ("
    "VorlageID INTEGER PRIMARY KEY, "
    "Bezeichnung TEXT NOT NULL DEFAULT '', "
    "Konto TEXT NOT NULL DEFAULT '', "
    "Gegenkonto TEXT NOT NULL DEFAULT '', "
    "Betrag INTEGER NOT NULL DEFAULT 0, "
    "Buchungstext TEXT NOT NULL DEFAULT '', "
    "Intervall INTEGER NOT NULL DEFAULT 0, "
    "Beginn TEXT NOT NULL DEFAULT '', "
    "Ende TEXT NOT NULL DEFAULT '', "
    "Erinnerung INTEGER NOT NULL DEFAULT 0, "
    "Standard INTEGER NOT NULL DEFAULT 0)",
    "CREATE TABLE IF NOT EXISTS eurErinnerung ("
    "VorlageID INTEGER NOT NULL, "
    "Faellig TEXT NOT NULL, "
    "Gemeldet TEXT NOT NULL DEFAULT '', "
    "PRIMARY KEY (VorlageID, Faellig))",
};

// Version 3: receipt, tax key and turnover of a booking; the carry-forward
// balances live in "eurInfo".
const char* const SchemaStep3[] = {
    "ALTER TABLE eurBuchung ADD COLUMN Beleg TEXT NOT NULL DEFAULT ''",
    "ALTER TABLE eurBuchung ADD COLUMN Steuerschluessel INTEGER NOT NULL DEFAULT 0",
    "ALTER TABLE eurBuchung ADD COLUMN UmsatzID INTEGER NOT NULL DEFAULT 0",
};

// Version 4: member state and rate of a one-stop-shop sale.
const char* const SchemaStep4[] = {
    "ALTER TABLE eurBuchung ADD COLUMN EuLand TEXT NOT NULL DEFAULT ''",
    "ALTER TABLE eurBuchung ADD COLUMN EuSatz INTEGER NOT NULL DEFAULT 0",
};

const char* const ReadVersion = "SELECT Wert FROM eurInfo WHERE Schluessel = 'Schemaversion'";
// Replaces the row on an upgrade, because Schluessel is the primary key and holds 'Schemaversion'
// once.
const char* const WriteVersion = "INSERT OR REPLACE INTO eurInfo (Schluessel, Wert) VALUES ('Schemaversion', ?)";
const char* const MaxUmsatzKey = "SELECT MAX(UmsatzID) FROM eurUmsatz";
// The columns stand in the order of keyOf()'s parameters, and updateUmsatz() reads them by
// position.
const char* const UmsatzKeys = "SELECT Konto, Datum, Betrag, Gegenpartei, Verwendungszweck FROM eurUmsatz";
// Eleven placeholders, bound by position 0 to 10 in updateUmsatz(); a column added here shifts
// those numbers. Verbucht is fixed at 0, so a new turnover counts as open in
// countOffeneUmsaetze().
const char* const InsertUmsatz =
    "INSERT INTO eurUmsatz (UmsatzID, Konto, Datum, Valuta, Betrag, Gegenpartei, IBAN, Verwendungszweck, "
    "Kategorie, Importart, Importiert, Verbucht) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, 0)";
const char* const AllUmsaetze =
    "SELECT UmsatzID, Konto, Datum, Valuta, Betrag, Gegenpartei, IBAN, Verwendungszweck, Kategorie, Importart "
    "FROM eurUmsatz ORDER BY UmsatzID";
const char* const OpenUmsaetze = "SELECT COUNT(*) FROM eurUmsatz WHERE Verbucht = 0";

// Stored rows and incoming rows must both go through this function, or they would not compare
// equal. The separator keeps fields apart: without it "ab" + "c" and "a" + "bc" would give the
// same key. Party and purpose are compared with runs of white space reduced to one blank, while
// the account must match exactly. Value date, IBAN and category don't take part.
QString keyOf(const QString& konto, const QDate& datum, qint64 cents, const QString& person, const QString& text)
{
    const QChar sep(0x1f);
    return konto + sep + datum.toString(Qt::ISODate) + sep + QString::number(cents) + sep + person.simplified()
           + sep + text.simplified();
}

// A null text would be bound as NULL; the text columns hold '' instead.
QString text(const QString& s)
{
    return s.isNull() ? QStringLiteral("") : s;
}

// An invalid date becomes a non-null empty string, since Valuta is NOT NULL and a bound NULL would
// be refused.
QString isoOrEmpty(const QDate& d)
{
    return d.isValid() ? d.toString(Qt::ISODate) : QStringLiteral("");
}

using Books = std::array<std::unique_ptr<KontoGlobal>, ProjektIndex::SlotCount>;

// The post routine is registered once, at the first call, and runs when the QCoreApplication is
// destroyed. The array itself lives on until the static objects go, but is empty by then.
Books& books()
{
    static Books all;
    static const bool cleanup = [] {
        // Connections and working files go before Qt's own statics.
        qAddPostRoutine(kx_releaseKontoGlobals);
        return true;
    }();
    (void)cleanup;
    return all;
}

} // namespace

QString STBStruct::duplicateKey() const
{
    // Line breaks of the purpose count as blanks, as in the bank's own key.
    return keyOf(konto, datum, betrag.cents(), gegenpartei, verwendungszweck);
}

// Only notes the serial; no file or connection is made until open(). That serial is what open()
// and storeIntoCase() later compare with the case in the slot.
KontoGlobal::KontoGlobal(ProjektIndex slot) : m_slot(slot), m_connection(nextConnectionName())
{
    if (const Steuer* steuer = GetSteuerPtr(slot))
        m_caseSerial = steuer->serial();
}

KontoGlobal::~KontoGlobal()
{
    Clear();
}

void KontoGlobal::fail(const QString& what, const QString& detail)
{
    m_lastError = detail.isEmpty() ? what : what + QStringLiteral(": ") + detail;
    kx_logError(QStringLiteral("Kassenbuch: %1").arg(m_lastError));
}

// Opens the book if needed, then calls each once per row with the query standing on that row. An
// empty result is a success without calls; false means that the book did not open or the statement
// failed. The callback must not call Clear(), as the query still uses the connection.
bool KontoGlobal::readRows(const char* sql, std::initializer_list<QVariant> values, const QString& what,
                           const std::function<void(const QSqlQuery&)>& each)
{
    if (!open())
        return false;
    QSqlQuery q(m_db);
    q.setForwardOnly(true);
    if (!KontoSql::run(q, sql, values)) {
        fail(what, q.lastError().text());
        return false;
    }
    while (q.next())
        each(q);
    return true;
}

// Drops the working copy, including anything committed but not yet stored in the case; the next
// open() unpacks the case's document again. Calling it on a book that was never opened does
// nothing.
void KontoGlobal::Clear()
{
    if (m_db.isValid()) {
        m_db.close();
        // The member must let go of the connection before removeDatabase(), otherwise Qt still
        // sees it in use and warns.
        m_db = QSqlDatabase();
        QSqlDatabase::removeDatabase(m_connection);
    }
    if (!m_path.isEmpty()) {
        // Deleted after the connection is closed, as some platforms refuse to delete an open file.
        QFile::remove(m_path);
        QFile::remove(m_path + QStringLiteral("-journal"));
        m_path.clear();
    }
}

// Cheap to call before every access: an open connection returns at once. Otherwise the case is
// checked, its document unpacked, the connection opened and the schema upgraded, in that order. A
// failure after the connection was added ends in Clear(), so the next call starts afresh.
bool KontoGlobal::open()
{
    if (m_db.isValid() && m_db.isOpen())
        return true;
    const Steuer* steuer = GetSteuerPtr(m_slot);
    if (!steuer || steuer->serial() != m_caseSerial) {
        fail(QStringLiteral("Der Fall des Kassenbuchs ist nicht mehr geöffnet"), QString());
        return false;
    }
    const QString folder = DocumentContainer::privateTempFolder();
    if (folder.isEmpty()) {
        fail(QStringLiteral("Kein privater Arbeitsordner"), QString());
        return false;
    }
    // Slot and serial in the name keep the files of different cases apart, so destroying an old
    // book does not delete the file of its successor.
    m_path = QStringLiteral("%1/kassenbuch-%2-%3.sqlite").arg(folder).arg(m_slot.slot()).arg(m_caseSerial);
    // The working file starts as the case's document (or empty for a new
    // cash book); a journal left beside an earlier one must not be rolled
    // back into it. The document is unpacked whole or not at all.
    QFile::remove(m_path + QStringLiteral("-journal"));
    bool unpacked = false;
    for (const CaseDocument& doc : steuer->documents()) {
        if (doc.uuid != DocumentId)
            continue;
        QString why;
        if (!KltSafeFile::write(m_path, doc.data, &why) || !KltPrivateFiles::narrowFile(m_path)) {
            fail(QStringLiteral("Das Kassenbuch des Falls lässt sich nicht auspacken"), why);
            QFile::remove(m_path);
            m_path.clear();
            return false;
        }
        unpacked = true;
        break;
    }
    // Without a document a leftover file of the same name must not pass for the case's cash book;
    // SQLite creates an empty one on opening.
    if (!unpacked)
        QFile::remove(m_path);
    m_db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_connection);
    m_db.setDatabaseName(m_path);
    if (!m_db.open()) {
        fail(QStringLiteral("Das Kassenbuch lässt sich nicht öffnen"), m_db.lastError().text());
        Clear();
        return false;
    }
    if (!createSchema()) {
        // A damaged or newer document stays in the case untouched.
        Clear();
        return false;
    }
    // Without a chart the cash book still works; the chart's readers find no tables.
    Kontenplan::attach(m_db, getKontenplanName());
    return true;
}

// Reads the stored version and runs only the steps above it: a book at version 2 gets steps 3 and
// 4, a new one gets all. SQLite may open a file that is no database without complaint, so damage
// can first show in the query here.
bool KontoGlobal::createSchema()
{
    QSqlQuery q(m_db);
    int version = 0;
    // A database without "eurInfo" is a new one; any other failure (not a
    // database at all) ends here.
    if (!q.exec(QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table' AND name = 'eurInfo'"))) {
        fail(QStringLiteral("Das Kassenbuch des Falls ist beschädigt"), q.lastError().text());
        return false;
    }
    if (q.next()) {
        if (!q.exec(QString::fromLatin1(ReadVersion))) {
            fail(QStringLiteral("Das Kassenbuch des Falls ist beschädigt"), q.lastError().text());
            return false;
        }
        version = q.next() ? q.value(0).toInt() : 0;
    }
    if (version > SchemaVersion) {
        fail(QStringLiteral("Das Kassenbuch wurde mit einer neueren Programmversion angelegt (Version %1)")
                 .arg(version),
             QString());
        return false;
    }
    // A new step takes effect for existing books only if SchemaVersion is raised with it, because
    // an equal version leaves here.
    if (version == SchemaVersion)
        return true;
    // Each later version adds its step here; all steps run in one transaction.
    if (!m_db.transaction()) {
        fail(QStringLiteral("Das Kassenbuch lässt sich nicht anlegen"), m_db.lastError().text());
        return false;
    }
    // Rolls back by itself on the first failing statement, so the callers below just return false.
    auto runStep = [&](const char* const* begin, const char* const* end) {
        for (const char* const* sql = begin; sql != end; ++sql) {
            if (!q.exec(QString::fromLatin1(*sql))) {
                fail(QStringLiteral("Das Kassenbuch lässt sich nicht anlegen"), q.lastError().text());
                m_db.rollback();
                return false;
            }
        }
        return true;
    };
    // The order matters, as steps 3 and 4 alter a table that step 2 creates. Adding a column can't
    // be repeated on the same table, so the steps and the version number must be committed
    // together.
    if (version < 1 && !runStep(std::begin(SchemaStep1), std::end(SchemaStep1)))
        return false;
    if (version < 2 && !runStep(std::begin(SchemaStep2), std::end(SchemaStep2)))
        return false;
    if (version < 3 && !runStep(std::begin(SchemaStep3), std::end(SchemaStep3)))
        return false;
    if (version < 4 && !runStep(std::begin(SchemaStep4), std::end(SchemaStep4)))
        return false;
    q.prepare(QString::fromLatin1(WriteVersion));
    q.addBindValue(QString::number(SchemaVersion));
    if (!q.exec() || !m_db.commit()) {
        fail(QStringLiteral("Das Kassenbuch lässt sich nicht anlegen"), q.lastError().text());
        m_db.rollback();
        return false;
    }
    return true;
}

// The pointer refers to this object's own member. It stays owned by the book and must not outlive
// it; null means that open() failed.
QSqlDatabase* KontoGlobal::GetDBConnectKonto_Ptr()
{
    return open() ? &m_db : nullptr;
}

// Accepts only the pointer handed out by GetDBConnectKonto_Ptr() and only the turnover table. MAX
// over an empty table is NULL, which reads as 0; a refused or failed query gives 0 too.
unsigned long KontoGlobal::getMaxKey(QSqlDatabase* db, const QString& table)
{
    if (!db || db != &m_db || table != UmsatzTable) {
        kx_logWarning(QStringLiteral("Kassenbuch: getMaxKey für die Tabelle \"%1\" nicht möglich").arg(table));
        return 0;
    }
    QSqlQuery q(m_db);
    if (!q.exec(QString::fromLatin1(MaxUmsatzKey))) {
        fail(QStringLiteral("Der höchste Schlüssel ist nicht lesbar"), q.lastError().text());
        return 0;
    }
    return q.next() ? q.value(0).toULongLong() : 0;
}

// Adds the turnovers not yet stored, numbered from startKey, and returns the next free key. With
// startKey 8 and three new rows the keys are 8, 9 and 10, the result is 11 and added is 3. An
// unchanged startKey means either failure or nothing new; m_lastUpdate.failed tells them apart.
unsigned long KontoGlobal::updateUmsatz(unsigned long startKey, QList<STBStruct>* rows)
{
    m_lastError.clear();
    m_lastUpdate = UpdateResult();
    m_lastUpdate.read = rows ? rows->size() : 0;
    // Set in advance so that each early return counts as a failure; only the two successful exits
    // reset it.
    m_lastUpdate.failed = true;
    if (!rows) {
        fail(QStringLiteral("Keine Umsätze übergeben"), QString());
        return startKey;
    }
    // All rows are checked before anything is written, so one bad row rejects the whole import.
    // The message counts from 1.
    for (int i = 0; i < rows->size(); ++i) {
        if (!rows->at(i).isValid()) {
            fail(QStringLiteral("Umsatz %1 hat kein gültiges Datum oder keinen Betrag")
                     .arg(i + 1),
                 QString());
            return startKey;
        }
    }
    if (!open())
        return startKey;
    // Keys must lie above the highest stored one. An empty table gives 0, so the smallest usable
    // startKey is 1.
    if (startKey <= getMaxKey(&m_db, UmsatzTable)) {
        fail(QStringLiteral("Der Schlüssel %1 ist schon vergeben").arg(startKey),
             QString());
        return startKey;
    }

    // How often each turnover is there already.
    QHash<QString, int> stored;
    {
        QSqlQuery q(m_db);
        q.setForwardOnly(true);
        if (!q.exec(QString::fromLatin1(UmsatzKeys))) {
            fail(QStringLiteral("Die Umsätze des Kassenbuchs sind nicht lesbar"), q.lastError().text());
            return startKey;
        }
        while (q.next())
            ++stored[keyOf(q.value(0).toString(), QDate::fromString(q.value(1).toString(), Qt::ISODate),
                           q.value(2).toLongLong(), q.value(3).toString(), q.value(4).toString())];
    }

    if (!beginChange())
        return startKey;
    const QString now = QDateTime::currentDateTime().toString(Qt::ISODate);
    QSqlQuery insert(m_db);
    insert.prepare(QString::fromLatin1(InsertUmsatz));
    QHash<QString, int> brought;
    unsigned long key = startKey;
    for (const STBStruct& row : *rows) {
        const QString k = row.duplicateKey();
        // Compares counts, not mere presence, because two equal payments on one day can both be
        // real. With two stored and three brought, the first two are skipped and the third is
        // inserted; with none stored, all three go in.
        if (++brought[k] <= stored.value(k))
            continue;
        insert.bindValue(0, qulonglong(key));
        insert.bindValue(1, text(row.konto));
        insert.bindValue(2, row.datum.toString(Qt::ISODate));
        insert.bindValue(3, isoOrEmpty(row.valuta));
        insert.bindValue(4, row.betrag.cents());
        insert.bindValue(5, text(row.gegenpartei));
        insert.bindValue(6, text(row.iban));
        insert.bindValue(7, text(row.verwendungszweck));
        insert.bindValue(8, text(row.kategorie));
        insert.bindValue(9, row.importart);
        insert.bindValue(10, now);
        if (!insert.exec()) {
            fail(QStringLiteral("Ein Umsatz ließ sich nicht speichern"),
                 insert.lastError().text());
            m_db.rollback();
            return startKey;
        }
        ++key;
    }
    // Nothing new: the case is left alone and not marked as needing to be saved.
    if (key == startKey) {
        m_db.rollback();
        m_lastUpdate.failed = false;
        return startKey;
    }
    if (!m_db.commit()) {
        fail(QStringLiteral("Die Umsätze ließen sich nicht speichern"),
             m_db.lastError().text());
        m_db.rollback();
        return startKey;
    }
    // Has to follow the commit, since the file is copied as it stands on disk.
    if (!storeIntoCase()) {
        // The case did not take the new state: back to what the case holds.
        Clear();
        return startKey;
    }
    m_lastUpdate.added = int(key - startKey);
    m_lastUpdate.failed = false;
    return key;
}

// Replaces the data of the existing document or appends a new one the first time. The serial is
// checked again because another case may have taken the slot since open(), and the book must not
// land in it.
bool KontoGlobal::storeIntoCase()
{
    Steuer* steuer = GetSteuerPtr(m_slot);
    if (!steuer || steuer->serial() != m_caseSerial) {
        fail(QStringLiteral("Der Fall des Kassenbuchs ist nicht mehr geöffnet"),
             QString());
        return false;
    }
    QFile file(m_path);
    if (!file.open(QIODevice::ReadOnly)) {
        fail(QStringLiteral("Das Kassenbuch ließ sich nicht in den Fall übernehmen"), file.errorString());
        return false;
    }
    const QByteArray bytes = file.readAll();
    for (CaseDocument& doc : steuer->documents()) {
        if (doc.uuid == DocumentId) {
            doc.data = bytes;
            steuer->SetSichernNoetig();
            return true;
        }
    }
    steuer->documents().append(CaseDocument{DocumentId, DocumentName, bytes});
    steuer->SetSichernNoetig();
    return true;
}

// Returns an empty list both for an empty book and for a failed read; the failure is recorded
// through fail().
QList<STBStruct> KontoGlobal::umsaetze()
{
    QList<STBStruct> out;
    readRows(AllUmsaetze, {}, QStringLiteral("Die Umsätze des Kassenbuchs sind nicht lesbar"),
             [&out](const QSqlQuery& q) { out << KontoSql::umsatzOf(q); });
    return out;
}

// Returns -1 on failure, so that 0 can mean that no turnover is open.
int KontoGlobal::countOffeneUmsaetze()
{
    if (!open())
        return -1;
    QSqlQuery q(m_db);
    if (!q.exec(QString::fromLatin1(OpenUmsaetze)) || !q.next()) {
        fail(QStringLiteral("Die Umsätze des Kassenbuchs sind nicht lesbar"), q.lastError().text());
        return -1;
    }
    return q.value(0).toInt();
}

// The array owns the book. The returned pointer ends when a later call finds the slot empty or
// holding another case, so fetch it again instead of keeping it.
KontoGlobal* GetKontoGlobal(ProjektIndex slot, bool)
{
    // Must come before the array access, which uses the slot number as its index unchecked.
    if (!slot.isValid())
        return nullptr;
    const Steuer* steuer = GetSteuerPtr(slot);
    std::unique_ptr<KontoGlobal>& book = books()[size_t(slot.slot())];
    if (!steuer) {
        book.reset();
        return nullptr;
    }
    if (!book || book->caseSerial() != steuer->serial())
        book = std::make_unique<KontoGlobal>(slot);
    return book.get();
}

void kx_releaseKontoGlobals()
{
    for (std::unique_ptr<KontoGlobal>& book : books())
        book.reset();
}

// Books the open turnovers of the active case and returns their number, or a negative value if
// there is no book or booking failed. The three parameters have no effect.
int kx_umsatzUebernahme(int, const QString&, bool)
{
    KontoGlobal* book = GetKontoGlobal(ProjektIndex::activeIndex());
    if (!book)
        return -1;
    const int booked = book->verbucheOffeneUmsaetze();
    if (booked < 0)
        kx_logWarning(QStringLiteral("Umsatzübernahme: nichts verbucht: %1").arg(book->lastError()));
    else
        kx_logInfo(QStringLiteral("Umsatzübernahme: %1 Umsätze nach der Kategorisierung verbucht").arg(booked));
    return booked;
}
