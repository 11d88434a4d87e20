// Connecting the client database and exchanging the case processing dates.
#include "mvdlg.h"
#include "mvlink.h"

#include <platform/casefile/fallinfo.h>
#include <platform/core/globalinst.h>
#include <platform/core/project.h>
#include <platform/core/varkelparameter.h>
#include <platform/gui/mandantglobal.h>
#include <platform/system/log.h>

#include <QDate>
#include <QDir>
#include <QFileInfo>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QVariant>

namespace {

// One row per exchanged value. Both directions of mv_updateBearbeitungsdaten walk this table, so a
// new field needs only a new row here and its column in FallAngaben.
struct DateColumn {
    const char* key;
    const char* column;
    // True sends the value through dateForDb and dateFromDb; false copies it as plain text, as for
    // the initials and the note.
    bool isDate;
};

// FileProperties key <-> FallAngaben column.
const DateColumn kDates[] = {
    {"BearbeitungUnterlagenErhaltenAm", "DatumUnterlagen", true},
    {"BearbeitungAbgabefrist", "DatumFrist", true},
    {"BearbeitungErklaerungErstelltAm", "DatumErstellt", true},
    {"BearbeitungErklaerungAnMandant", "DatumErklaerungAnMandant", true},
    {"BearbeitungErklaerungAnFinanzamt", "DatumEingereicht", true},
    {"BearbeitungBescheidErhaltenAm", "DatumBescheidErhalten", true},
    {"BearbeitungBescheidDatum", "DatumBescheid", true},
    {"BearbeitungFristablauf", "DatumFristablauf", true},
    {"BearbeitungBescheidGeprueftAm", "DatumBescheidGeprueft", true},
    {"BearbeitungBescheidEinspruchAm", "DatumEinspruchEingelegt", true},
    {"BearbeitungFolgebescheidErhaltenAm", "DatumFolgebescheid", true},
    {"BearbeitungFolgeeinspruchAm", "DatumFolgeeinspruch", true},
    {"BearbeitungFallAbgeschlossenAm", "DatumFallAbgeschlossen", true},
    {"BearbeitungErklaerungBearbeiter", "BearbeiterkuerzelErstellt", false},
    {"BearbeitungBescheidBearbeiter", "BearbeiterkuerzelGeprueft", false},
    {"BearbeitungBescheidEinspruchBearbeiter", "BearbeiterkuerzelEinspruchEingelegt", false},
    {"FallNotiz", "Notizen", false},
};

// Dates are stored as ISO text ("yyyy-MM-dd"), an empty date as NULL.
QVariant dateForDb(const DatenTyp& value)
{
    // A value that does not convert and one that converts to an invalid date both end as a NULL of
    // string type.
    bool ok = false;
    const zDate d = value.toZDate(&ok);
    if (!ok || !d.isValid())
        return QVariant(QVariant::String);
    return d.toQDate().toString(Qt::ISODate);
}

DatenTyp dateFromDb(const QVariant& value)
{
    // Only the first ten characters count, so "2020-03-31T00:00:00" reads as 2020-03-31. NULL,
    // empty or malformed text gives an empty value.
    const QDate d = QDate::fromString(value.toString().left(10), Qt::ISODate);
    return d.isValid() ? DatenTyp(d) : DatenTyp();
}

} // namespace

// Null has several causes: a data source is there already, the path was refused, or the connection
// call itself gave null. Of the checks made here, only the refused path is logged.
QSqlDatabase* mv_connectMandantDB()
{
    if (KLT::Project::isModiActive(MANDVERW))
        klt_logAssert("mandverw/mvdlg", __LINE__, QStringLiteral("!KLT::Project::isModiActive( PROGRAM_MODE::MANDVERW )"));
    if (!VarkelParameter::isMVMode())
        klt_logAssert("mandverw/mvdlg", __LINE__, QStringLiteral("kx_getConstVarkelParameterPtr()->isMVMode()"));
    MandantGlobal* g = GetMandantGlobal(1);
    // The old number must be compared before SetMandantNr overwrites it, otherwise a change of
    // client would go unnoticed and the old connection would stay.
    const unsigned long number = mv_getMandantNr();
    if (g->GetMandantNr() != number)
        g->SetDBConnectMandant_Ptr(nullptr); // another client: its rows go with the connection
    // The numbers always follow the peer, also when the client's row is read already.
    g->SetMandantNr(number);
    g->SetFallNr(mv_getFallNr());
    g->SetFallJahr(mv_getFallJahr());
    if (g->GetDataSource(0))
        return nullptr;

    // The peer names the database with its full path; it must be there.
    const QString path = mv_getDatenbankName();
    const QFileInfo info(path);
    if (path.isEmpty() || !info.isAbsolute() || !info.isFile()) {
        kx_logWarning(QStringLiteral("Mandantenverwaltung: Mandantendatenbank \"%1\" ist kein vorhandener vollständiger Pfad")
                          .arg(path));
        return nullptr;
    }
    // GetDBConnectMandant_Ptr takes no arguments, so the folder and the database name are put into
    // the global state before it is called.
    g->SetMandantenDir(QDir::toNativeSeparators(info.absolutePath()));
    GlobalInst::instance().SetDB_Name(MandantGlobal::DbSlot, info.fileName());
    QSqlDatabase* db = g->GetDBConnectMandant_Ptr();
    g->GetDetailSource(1);
    // Client number 0 means no client: the folder name is then left as it was.
    if (number != 0)
        if (const QSqlRecord* row = g->GetDataSource(1))
            g->SetMandantDir(row->value(QStringLiteral("Dir")).toString());
    // The case is known by its file name.
    g->SetFallName(QFileInfo(mv_getFallDateiName()).fileName());
    return db;
}

QString mv_getFallVerzeichnis()
{
    const MandantGlobal* g = GetMandantGlobal(1);
    if (g->GetFallNr() == 0)
        return QString();
    // Nested from the outside in: folder "C:/M", client folder "0007" and case "A" give
    // "C:/M/0007/A".
    return QDir(QDir(g->GetMandantenDir()).filePath(g->GetMandantDir())).filePath(g->GetFallName());
}

// A null dict stands for the running case: the work is done on a copy of its properties, which is
// written back only when reading from the database. The result is 1 also without a connection, and
// when reading finds no row.
int mv_updateBearbeitungsdaten(FilePropertiesDict* dict, bool toClientDb)
{
    FilePropertiesDict active;
    FilePropertiesDict* target = dict;
    if (!target) {
        active = FallInfo::activeProperties();
        target = &active;
    }
    MandantGlobal* g = GetMandantGlobal(1);
    QSqlDatabase* db = g->GetDBConnectMandant_Ptr();
    if (!db)
        return 1; // nothing connected: nothing to exchange
    const qulonglong client = g->GetMandantNr();
    const qulonglong fall = g->GetFallNr();

    if (toClientDb) {
        // The placeholders are positional. This loop and the binding loop below walk kDates in the
        // same order, so the 17 columns meet their own values, and client and case number follow
        // as the 18th and 19th.
        QStringList sets;
        for (const DateColumn& c : kDates)
            sets << QStringLiteral("%1 = ?").arg(QLatin1String(c.column));
        QSqlQuery q(*db);
        q.prepare(QStringLiteral("UPDATE FallAngaben SET %1 WHERE MandantNr = ? AND FallNr = ?").arg(sets.join(QStringLiteral(", "))));
        for (const DateColumn& c : kDates) {
            const DatenTyp value = target->value(QLatin1String(c.key));
            q.addBindValue(c.isDate ? dateForDb(value) : QVariant(value.toQString()));
        }
        q.addBindValue(client);
        q.addBindValue(fall);
        // An UPDATE that matches no row succeeds too, so the 1 below does not prove that a row was
        // changed.
        if (!q.exec()) {
            kx_logWarning(QStringLiteral("Mandantenverwaltung: Bearbeitungsdaten nicht geschrieben: %1").arg(q.lastError().text()));
            return -1;
        }
        return 1;
    }

    // The numbers are the program's own: built as text.
    QSqlQuery m(*db);
    // MandantNr is the key of the row; the case receives the separate column Nummer. Without a row
    // its present number stays.
    if (m.exec(QStringLiteral("SELECT * FROM Mandanten WHERE MandantNr = %1").arg(client)) && m.next())
        target->insert(QStringLiteral("SteuerpflichtigerMandantennummer"),
                       DatenTyp(m.value(QStringLiteral("Nummer")).toString()));
    QSqlQuery f(*db);
    // Without a matching row the loop is skipped and the processing values in the dictionary stay
    // untouched.
    if (f.exec(QStringLiteral("SELECT * FROM FallAngaben WHERE MandantNr = %1 AND FallNr = %2").arg(client).arg(fall))
        && f.next()) {
        const QSqlRecord row = f.record();
        // Once the row is found, each key is overwritten, also by empty values: a NULL date in the
        // database clears the date in the dictionary.
        for (const DateColumn& c : kDates) {
            const QVariant v = row.value(QLatin1String(c.column));
            target->insert(QLatin1String(c.key), c.isDate ? dateFromDb(v) : DatenTyp(v.toString()));
        }
    }
    // Only the copy has to be handed back; a dictionary given by the caller was changed in place.
    if (!dict)
        FallInfo::setActiveProperties(active);
    return 1;
}
