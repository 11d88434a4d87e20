// The field synchronisation between the case and the client's PersData row,
// driven by the mapping table MandantenFelder.
#include "mvdlg.h"
#include "mvlink.h"

#include <platform/casefile/casetakeover.h>
#include <platform/casefile/fallinfo.h>
#include <platform/core/bundesland.h>
#include <platform/core/datehelper.h>
#include <platform/core/datenbase.h>
#include <platform/core/personenlist.h>
#include <platform/core/project.h>
#include <platform/core/varkelparameter.h>
#include <platform/gui/kxcommonapplication.h>
#include <platform/gui/mandantglobal.h>
#include <platform/services/message.h>
#include <platform/system/log.h>

#include <QRegularExpression>
#include <QSet>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTableWidget>
#include <QVariant>

namespace {

// Compares the fields of the case with the client's row in PersData and carries values over in
// either direction. mv_abgleichFelder does this in five modes: 1 lists the differences in a table,
// 2 writes the ticked ones into the client row, 3 writes the ticked ones into the case, 4 fills a
// new case and 5 writes all differences into the client row. It walks the sections from
// mv_getAbgleichEintraege, reads the mapping rows of each, converts both values to one form and
// then compares. Writes to the client database collect in one DbWrites, which is committed or
// rolled back at the end, before the client row is read again.
struct Difference {
    // Made by mv_rowKey and stored with the table row, so that a later run finds the user's tick
    // for the same field.
    QString key;
    QString bezeichnung;
    QString stammdatenWert;
    QString falldatenWert;
    bool importieren = true;
};

// The writes of one run into the client database: one transaction, the
// first failure kept.
struct DbWrites {
    // While this is null, run() does nothing and finish() reports success, so modes that write
    // only into the case can share the same code.
    QSqlDatabase* db = nullptr;
    bool open = false;
    // The first error text; once it is set, run() skips every further statement and finish() rolls
    // back.
    QString failure;

    void begin()
    {
        if (db && !open)
            open = db->transaction();
    }
    void run(const QString& statement, const QVariantList& values)
    {
        if (!db || !failure.isEmpty())
            return;
        // The transaction starts with the first statement, so a run that writes nothing opens
        // none.
        begin();
        QSqlQuery q(*db);
        if (!q.prepare(statement)) {
            failure = q.lastError().text();
            return;
        }
        // Values are bound by position, so their order must match the question marks, with the
        // client number last for the WHERE part.
        for (const QVariant& v : values)
            q.addBindValue(v);
        if (!q.exec())
            failure = q.lastError().text();
    }
    // True when everything was written.
    bool finish()
    {
        // Without an open transaction there is nothing to commit, and the result depends only on
        // whether a failure was noted.
        if (!open)
            return failure.isEmpty();
        open = false;
        if (failure.isEmpty() && db->commit())
            return true;
        // When the commit itself failed, its error is read before the rollback, which may set an
        // error of its own.
        if (failure.isEmpty())
            failure = db->lastError().text();
        db->rollback();
        return false;
    }
};

QString quoted(QSqlDatabase* db, const QString& column)
{
    // Column names cannot be bound as values, so they are escaped by the driver before they go
    // into the statement text.
    return db->driver()->escapeIdentifier(column, QSqlDriver::FieldName);
}

QString text(const QSqlRecord& row, const QString& column)
{
    const int i = row.indexOf(column);
    // A column the row lacks reads as empty text, so callers need no check of their own.
    return i >= 0 ? row.value(i).toString() : QString();
}

int number(const QString& value)
{
    bool ok = false;
    const int n = value.trimmed().toInt(&ok);
    // Empty or non-numeric text counts as 0, so " 1 " gives 1 and "ja" gives 0. For the contact
    // marks this means that an unset mark leaves the contact fields out.
    return ok ? n : 0;
}

// Turns the case variable into text that can be compared with the column's text. The mapping's
// type decides the form; a missing variable or a type not handled here gives empty text.
QString caseValue(const Variable* var, const QString& typ)
{
    if (!var)
        return QString();
    if (typ.isEmpty() || typ == QLatin1String("UNDEF_TYPE"))
        return var->toQString();
    if (typ == QLatin1String("DATE_TYPE"))
        return DateHelper::getString(var->toZDate(), QString());
    if (typ == QLatin1String("INT_TYPE"))
        return QString::number(var->toInt());
    if (typ == QLatin1String("UINT_TYPE"))
        return QString::number(var->toUInt());
    return QString();
}

// Removes spaces already present and sets one after every fourth character except the last:
// "DE12345678" becomes "DE12 3456 78", while "DE123456" becomes "DE12 3456" with no space at the
// end.
QString grouped(QString iban)
{
    iban.remove(QLatin1Char(' '));
    QString out;
    for (int i = 0; i < iban.size(); ++i) {
        out += iban.at(i);
        if ((i + 1) % 4 == 0 && i + 1 < iban.size())
            out += QLatin1Char(' ');
    }
    return out;
}

// A full street "Hauptstraße 12a, Hinterhaus" in its parts: street, house
// number, suffix and addition.
struct StreetParts {
    QString street, number, suffix, addition;
};
StreetParts splitStreet(const QString& full)
{
    StreetParts p;
    QString rest = full.trimmed();
    // The first comma divides the text, so "Weg 1, Hof, links" has the addition "Hof, links".
    const int comma = rest.indexOf(QLatin1Char(','));
    if (comma >= 0) {
        p.addition = rest.mid(comma + 1).trimmed();
        rest = rest.left(comma).trimmed();
    }
    // The number must stand at the end, after a space. "Am Markt 12-14" gives the street "Am
    // Markt", number "12" and suffix "-14"; "Weg 5 b" gives number "5" and suffix "b".
    static const QRegularExpression tail(QStringLiteral("^(.*\\S)\\s+(\\d+)\\s*([A-Za-z]?(?:[-/]\\d+)?)$"));
    const QRegularExpressionMatch m = tail.match(rest);
    if (m.hasMatch()) {
        p.street = m.captured(1);
        p.number = m.captured(2);
        p.suffix = m.captured(3);
    } else {
        // Without a number at the end, as in "Hauptstraße" or "Weg12", the whole text is the
        // street and number and suffix stay empty.
        p.street = rest;
    }
    return p;
}

// Street, house number with its suffix and the address addition as one text.
QString mergeStreet(const QString& street, const QString& number, const QString& suffix, const QString& addition)
{
    QString out = street.trimmed();
    // Number and suffix are joined without a space, so "12" and "a" give "12a"; with both empty,
    // no space is left after the street.
    const QString no = (number + suffix).trimmed();
    if (!no.isEmpty())
        out += (out.isEmpty() ? QString() : QStringLiteral(" ")) + no;
    if (!addition.trimmed().isEmpty())
        out += QStringLiteral(", ") + addition.trimmed();
    return out;
}

// "12a" as its number "12" and suffix "a"; a text without leading digits
// is the number as it stands.
void splitNumber(const QString& text, QString* number, QString* suffix)
{
    // Spaces between number and suffix and at the end are dropped, so "12 a " gives "12" and "a",
    // which mergeStreet joins to "12a".
    static const QRegularExpression re(QStringLiteral("^\\s*(\\d+)\\s*(.*?)\\s*$"));
    const QRegularExpressionMatch m = re.match(text);
    *number = m.hasMatch() ? m.captured(1) : text.trimmed();
    *suffix = m.hasMatch() ? m.captured(2) : QString();
}

bool isOneOf(const QString& value, std::initializer_list<const char*> names)
{
    for (const char* n : names)
        if (value == QLatin1String(n))
            return true;
    return false;
}

// The client row's combined streets (taxpayer, spouse, master data) built
// again from their parts, written with the run's other writes.
void rebuildCombinedStreets(DbWrites& writes, qulonglong client)
{
    // After a failure the run is going to be rolled back, so nothing is read or built any more.
    if (!writes.db || !writes.failure.isEmpty())
        return;
    // The row is read again over the same connection, which sees the run's own uncommitted writes.
    // The copy taken before the comparison would still hold the old street parts.
    QSqlQuery q(*writes.db);
    q.prepare(QStringLiteral("SELECT * FROM PersData WHERE MandantNr = ?"));
    q.addBindValue(client);
    if (!q.exec() || !q.next())
        return;
    const QSqlRecord row = q.record();
    // Builds one person's street by the column prefix. With the abroad mark at "1" the foreign
    // street is taken as it stands, and the domestic parts are ignored.
    auto street = [&row](const QString& prefix) {
        if (text(row, prefix + QStringLiteral("WohntImAusland")) == QLatin1String("1"))
            return text(row, prefix + QStringLiteral("AuslandStrasse"));
        QString number;
        QString suffix;
        splitNumber(text(row, prefix + QStringLiteral("HausnummerUndZusatz")), &number, &suffix);
        return mergeStreet(text(row, prefix + QStringLiteral("NurStrasse")), number, suffix,
                           text(row, prefix + QStringLiteral("Adressergaenzung")));
    };
    const QString taxpayer = street(QStringLiteral("mv1_"));
    // The spouse's own parts count only when the mark for a separate address is "1"; otherwise the
    // taxpayer's street is written for both.
    const QString spouse = text(row, QStringLiteral("mv2_AdressdatenNichtMandant")) == QLatin1String("1")
                               ? street(QStringLiteral("mv2_"))
                               : taxpayer;
    // The master data have no address abroad.
    QString number;
    QString suffix;
    splitNumber(text(row, QStringLiteral("st1_HausnummerUndZusatz")), &number, &suffix);
    const QString master = mergeStreet(text(row, QStringLiteral("st1_NurStrasse")), number, suffix,
                                       text(row, QStringLiteral("st1_Adressergaenzung")));
    QStringList sets;
    QVariantList values;
    // Columns the row does not have are left out, because naming one would make the whole
    // statement fail and roll back the run.
    for (const auto& [column, value] : {std::pair<QString, QString>{QStringLiteral("StrasseHNrMG"), taxpayer},
                                        {QStringLiteral("StrasseHNrEP"), spouse},
                                        {QStringLiteral("st1_Strasse"), master}})
        if (row.indexOf(column) >= 0) {
            sets << quoted(writes.db, column) + QStringLiteral(" = ?");
            values << value;
        }
    if (sets.isEmpty())
        return;
    // Added after the column values, because the WHERE placeholder is the last one in the
    // statement.
    values << client;
    writes.run(QStringLiteral("UPDATE PersData SET %1 WHERE MandantNr = ?").arg(sets.join(QStringLiteral(", "))), values);
}

// After a new case for the client: the spouse's data go when the marital
// status does not call for them. A couple under §26 on at least one day of
// the year keeps them unless the spouses are assessed separately without
// both persons' data; anyone else keeps them only when widowed in the year
// or in the mode that asks for both persons.
void dropSpouseDataNotCalledFor()
{
    const ProjektIndex active = ProjektIndex::activeIndex();
    Steuer* steuer = GetSteuerPtr(active);
    const PersonenList* persons = steuer ? PN(active, 0) : nullptr;
    if (!persons)
        return;
    // Two cases with opposite tests. If spouse data may be entered, they go only when both
    // declarations are off and the special separate assessment applies. If not, they go unless the
    // spouse was widowed in the year or the mode is ZUZAHLUNG; a single person in another mode
    // therefore loses them.
    const bool drop = persons->DarfDatenDesEhegattenEintragen()
                          ? !persons->getBeideErklaerungen() && persons->isStpflVeranlagung(PersonenList::BESONDEREVERANLAGUNG)
                          : !persons->getVerwitwetImSteuerjahr(1) && !KLT::Project::isModiActive(ZUZAHLUNG);
    if (drop)
        DatendesEheGattenloeschen(steuer, BESITZER_EHEGATTE, false);
}

} // namespace

// Joins dialog and field name with a backslash, as in "Aa0001_\aa1_Telefon". The table fill and
// the search for ticks must both use this form, or no tick is found.
QString mv_rowKey(const QString& dlgname, const QString& dlgfeldname)
{
    return dlgname + QLatin1Char('\\') + dlgfeldname;
}

// Sets one named case variable in the given record, or in the active case when the record is null.
// The flag is handed on to getVar; if that yields no variable, nothing is written and the result
// is false.
bool mv_setFallWert(const DatenTyp& value, const QString& name, DatenBase* daten, bool flag)
{
    DatenBase* target = daten;
    if (!target)
        target = GetSteuerPtr(ProjektIndex::activeIndex());
    if (!target)
        return false;
    Variable* var = target->getVar(name, QString(), flag);
    if (!var)
        return false;
    // A whole-number field takes the value cut to a whole number.
    DatenTyp v = value;
    // Cut toward zero, so 12.7 becomes 12 and -3.9 becomes -3. An empty value skips this and stays
    // empty, and text that is no number is passed on unchanged.
    if (var->getTyp() == DatenTyp::INT_TYPE && !value.isEmptyValue()) {
        bool ok = false;
        const double d = value.toDouble(&ok);
        if (ok)
            v = DatenTyp(qint64(d));
    }
    var->setValue(v);
    return true;
}

// Runs one synchronisation; "what" is the mode and mv2qvk the direction, true meaning into the
// case. The result is the number of differing fields, counted before the ticks are looked at, so
// in modes 2 and 3 it includes differences the user did not choose.
int mv_abgleichFelder(int what, bool mv2qvk, quint32 modi, QTableWidget* table, const int* produktjahr)
{
    // Modes 1, 2 and 3 need the table, as it shows the differences or holds the ticks; 4 and 5 can
    // run without one.
    if (!((what == 4 || what == 5) || table))
        klt_logAssert("mandverw/mvdlg", __LINE__, QStringLiteral("( ( what == 4 ) || ( what == 5 ) ) || table"));
    // Modes 2 and 5 write into the client row and 3 and 4 into the case, so the direction must
    // agree; only mode 1 may run either way.
    if (!((what == 2 || what == 5) ? !mv2qvk : true))
        klt_logAssert("mandverw/mvdlg", __LINE__, QStringLiteral("( ( what == 2 ) || ( what == 5 ) ) ? !mv2qvk : true"));
    if (!((what == 3 || what == 4) ? mv2qvk : true))
        klt_logAssert("mandverw/mvdlg", __LINE__, QStringLiteral("( ( what == 3 ) || ( what == 4 ) ) ? mv2qvk : true"));

    // Mode 5 works with 2019 whatever year is passed, and a null pointer means 2019 too. The year
    // selects the mapping rows, the alternative tax office section and several of the conversions
    // below.
    const int year = what == 5 ? 2019 : (produktjahr ? *produktjahr : 2019);
    // This points into the shared static list, so mv_getAbgleichEintraege must not be called again
    // before the loop is done.
    MVAbgleichEintrag* entries = mv_getAbgleichEintraege(mv2qvk, year);
    MandantGlobal* g = GetMandantGlobal(1);
    // Outside client-management mode there is no client database to compare with.
    const bool clientManagement = VarkelParameter::isMVMode();
    // Connects only when no client row is at hand. If there is still none afterwards, persPtr
    // stays null, the comparison and the database steps are skipped and the count is 0.
    if (clientManagement && !g->GetPersDataSource(1)) {
        mv_connectMandantDB();
        g->GetPersDataSource(1);
    }
    const QSqlRecord* persPtr = clientManagement ? g->GetPersDataSource(0) : nullptr;
    QSqlDatabase* db = persPtr ? g->GetDBConnectMandant_Ptr() : nullptr;

    // The rows the user left marked, by key.
    QSet<QString> marked;
    // Column 0 holds the key and column 3 the tick, the layout that mode 1 writes at the end.
    // Differences are worked out afresh and matched by key, so the row order and the texts in the
    // table have no effect.
    if (table)
        for (int r = 0; r < table->rowCount(); ++r) {
            const QTableWidgetItem* label = table->item(r, 0);
            const QTableWidgetItem* tick = table->item(r, 3);
            if (label && tick && tick->checkState() == Qt::Checked)
                marked.insert(label->data(Qt::UserRole).toString());
        }

    int count = 0;
    QList<Difference> differences;
    DbWrites writes;
    // In the other modes the pointer stays null, which turns run() into a no-op. The closing steps
    // set it again for runs towards the client database.
    writes.db = (what == 2 || what == 5) ? db : nullptr;

    if (persPtr && db) {
        // A copy, so that all fields are compared with the row as it was at the start of the run.
        const QSqlRecord pers = *persPtr;
        const qulonglong client = g->GetMandantNr();
        for (MVAbgleichEintrag* e = entries; !e->isEnd(); ++e) {
            // Only a new case gets missing sections made; in the other modes a section the case
            // lacks is passed over.
            if (what == 4)
                e->findeDaten(true);
            DatenBase* daten = e->findeDaten(false);
            if (!daten)
                continue;
            // The mapping names a dialog with its underscore but keeps the variant in a column of
            // its own, so "Aa0030" with 0x1019 is searched as "Aa0030_" and 4121.
            const QString section = e->dlgName() + QLatin1Char('_');
            QSqlQuery mapping(*db);
            // A limit of 0 means open on that side. For 2019, a row valid from 2016 with end 0
            // applies, while one from 2016 to 2018 does not.
            mapping.prepare(QStringLiteral("SELECT * FROM MandantenFelder WHERE (PRODUKTJAHR_AB = 0 OR PRODUKTJAHR_AB <= ?) "
                                           "AND (PRODUKTJAHR_BIS = 0 OR PRODUKTJAHR_BIS >= ?) AND dlgname = ? AND variante = ?"));
            mapping.addBindValue(year);
            mapping.addBindValue(year);
            mapping.addBindValue(section);
            mapping.addBindValue(int(e->variante()));
            if (!mapping.exec()) {
                kx_logWarning(QStringLiteral("Mandantenverwaltung: Feldzuordnung nicht lesbar: %1").arg(mapping.lastError().text()));
                // An unreadable mapping costs only this section; the others are still compared.
                continue;
            }
            // The client's contact marks matter for the listing and for writes into the case. In
            // modes 2 and 5 both count as set, so phone and e-mail always take part.
            const bool readsContacts = what == 1 || what == 3 || what == 4;
            const int kontakt1 = readsContacts ? number(text(pers, QStringLiteral("mv1_kontaktuebernahme"))) : 1;
            const int kontakt2 = readsContacts ? number(text(pers, QStringLiteral("mv2_kontaktuebernahme"))) : 1;

            while (mapping.next()) {
                const QString dlgname = mapping.value(QStringLiteral("dlgname")).toString();
                const QString dlgfeldname = mapping.value(QStringLiteral("dlgfeldname")).toString();
                const QString dbfeldname = mapping.value(QStringLiteral("dbfeldname")).toString();
                const QString bezeichnung = mapping.value(QStringLiteral("bezeichnung")).toString();
                const QString typ = mapping.value(QStringLiteral("typ")).toString();
                const bool intoCase = what == 3 || what == 4;

                // 7: rows left out.
                if (modi == 0x800 && dlgfeldname == QLatin1String("aa1_AusgeuebterBeruf"))
                    continue;
                // With the taxpayer's mark at 0, phone and e-mail are neither compared nor
                // counted; the spouse's mark does the same below for the Aa0006 fields.
                if (readsContacts && dlgname == QLatin1String("Aa0001_") && kontakt1 == 0
                    && isOneOf(dlgfeldname, {"aa1_Telefon", "aa1_eMail"}))
                    continue;
                if (readsContacts && dlgname == QLatin1String("Aa0006_") && kontakt2 == 0
                    && isOneOf(dlgfeldname, {"aa6_Telefon", "aa6_eMail"}))
                    continue;
                // 8: the client number goes into the case unasked.
                if (intoCase && ((dlgname == QLatin1String("Aa0001_") && dlgfeldname == QLatin1String("aa1_Mandantennummer"))
                                 || (dlgname == QLatin1String("Stamm001_") && dlgfeldname == QLatin1String("st1_Mandantennummer")))) {
                    // Written without a comparison, so it needs no tick, does not appear in the
                    // count and reaches the case in mode 3 as well as 4.
                    mv_setFallWert(DatenTyp(text(pers, dbfeldname)), dlgfeldname, daten, true);
                    continue;
                }
                // 9: the spouse's contact marks.
                if (intoCase && dlgname == QLatin1String("Aa0006_") && kontakt2 != 0 && !text(pers, dbfeldname).isEmpty()) {
                    // Set ahead of the comparison, so the transfer mark is there even when the
                    // phone number or address in the case already matches.
                    if (dlgfeldname == QLatin1String("aa6_Telefon"))
                        mv_setFallWert(DatenTyp(1), QStringLiteral("aa6_soll_Telefon_uebertragen"), daten, true);
                    else if (dlgfeldname == QLatin1String("aa6_eMail"))
                        mv_setFallWert(DatenTyp(1), QStringLiteral("aa6_soll_eMail_uebertragen"), daten, true);
                }
                // 10: the client's value; only columns PersData has are used.
                const int column = pers.indexOf(dbfeldname);
                QString dbValue;
                // A mapped column that PersData lacks is logged and compared as empty; the write
                // into the client row further down checks the index again.
                if (column < 0)
                    klt_logAssert("mandverw/mvdlg", __LINE__,
                                  QStringLiteral("Fields[dbfeldname] Datenbankfeld %1 nicht gefunden").arg(dbfeldname));
                else
                    dbValue = pers.value(column).toString();

                // The name used to find the case variable may change below, while dlgfeldname
                // stays as mapped because the row key and all later rules depend on it.
                QString varName = dlgfeldname;
                // 11: conversions of the client's value.
                if (intoCase) {
                    // An empty owner mark is read as "1". It must be filled before the comparison,
                    // or a case already holding 1 would count as different.
                    if (dlgfeldname == QLatin1String("ad20_binSelberKontoinhaber") && dbValue.isEmpty())
                        dbValue = QStringLiteral("1");
                    else if (dlgname == QLatin1String("Aa0030_") && year >= 2016
                             && dlgfeldname == QLatin1String("ad31_Bundesland.Beide"))
                        dbValue = QString::number(KLT::global::MapBundeslandNameToBundeslandType(dbValue, true));
                    // For a new case from 2019 on, the mapped test field is replaced by the real
                    // state field, and the state's name by its number, the form that field is
                    // given.
                    if (what == 4 && year >= 2019 && isOneOf(dlgname, {"Aa0001_", "Aa0006_"})
                        && isOneOf(dlgfeldname, {"aa1_TestBundesland", "aa6_TestBundesland"})) {
                        varName = dlgfeldname == QLatin1String("aa1_TestBundesland") ? QStringLiteral("aa1_Bundesland")
                                                                                    : QStringLiteral("aa6_Bundesland");
                        dbValue = QString::number(KLT::global::MapBundeslandNameToBundeslandType(dbValue, true));
                    }
                }
                // 12: older years compare the test fields.
                if (what == 1 && year < 2019) {
                    // For years before 2019 the listing reads the test field instead, so that the
                    // state is compared with the variable those cases use.
                    if (dlgfeldname == QLatin1String("_aa1_Bundesland"))
                        varName = QStringLiteral("aa1_TestBundesland");
                    else if (dlgfeldname == QLatin1String("_aa6_Bundesland"))
                        varName = QStringLiteral("aa6_TestBundesland");
                }
                // 13: the case variable, under its account name when needed.
                Variable* var = daten->getVar(varName);
                // The record may come from the alternative section, whose fields carry another
                // prefix: "aa20_IBAN" is then tried as "ad20_IBAN". If that fails too, var stays
                // null, the case's value counts as empty and nothing is set in the case for this
                // row.
                if (!var) {
                    QString other = varName;
                    other.replace(QStringLiteral("aa20_"), QStringLiteral("ad20_"));
                    other.replace(QStringLiteral("aa30_"), QStringLiteral("ad30_"));
                    varName = other;
                    var = daten->getVar(varName);
                }
                // 14, 15, 16: the case's value.
                QString fallValue = caseValue(var, typ);
                // Only the listing towards the client database groups the IBAN, so that the same
                // number written in blocks of four in the client row is not shown as a difference.
                if (what == 1 && !mv2qvk && dlgname == QLatin1String("Aa0020_") && dlgfeldname == QLatin1String("ad20_IBAN"))
                    fallValue = grouped(fallValue);
                // The case holds this state as a number and the client row as a name. Here the
                // case's value becomes the name; for modes 3 and 4 the client's name was turned
                // into a number above. Each comparison therefore has the same form on both sides.
                if ((what == 1 || what == 5 || (what == 2 && !mv2qvk)) && dlgname == QLatin1String("Aa0030_")
                    && year >= 2016 && dlgfeldname == QLatin1String("ad31_Bundesland.Beide") && var)
                    fallValue = KLT::global::MapBundeslandTypeToBundeslandName(var->toInt(), true);

                // 17: the comparison.
                bool different = dbValue != fallValue;
                // A number field of the case at 0 equals an empty column; otherwise each number
                // never filled in would be listed.
                if (different && isOneOf(typ, {"INT_TYPE", "UINT_TYPE"}) && dbValue.isEmpty()
                    && fallValue == QLatin1String("0"))
                    different = false;
                // Slash and space count as the same separator, so "12/345" equals "12 345". The
                // replacement stays in both values: if they still differ, the form with spaces is
                // the one shown or written.
                if (different && dbfeldname.endsWith(QLatin1String("IdentifikationsnummerString"))
                    && dlgfeldname.endsWith(QLatin1String("IdentifikationsnummerString"))) {
                    dbValue.replace(QLatin1Char('/'), QLatin1Char(' '));
                    fallValue.replace(QLatin1Char('/'), QLatin1Char(' '));
                    different = dbValue != fallValue;
                }
                // Both tax number rules below depend on this column test; other columns keep "Neu"
                // and their slashes as they are.
                const bool taxNumberColumn = dbfeldname.endsWith(QLatin1String("SteuernummerMG"))
                                             || dbfeldname.endsWith(QLatin1String("SteuernummerUnternehmen"));
                if (different && taxNumberColumn && dlgfeldname.endsWith(QLatin1String("aa30_Steuernummer"))) {
                    dbValue.replace(QLatin1Char('/'), QLatin1Char(' '));
                    fallValue.replace(QLatin1Char('/'), QLatin1Char(' '));
                    // "Neu" in the case stands for no tax number, so it matches an empty column
                    // and is not written into the client row as a number.
                    if (fallValue == QLatin1String("Neu"))
                        fallValue.clear();
                    different = dbValue != fallValue;
                }
                // The account variant of the field treats "Neu" the same way but compares the
                // separators exactly.
                if (different && taxNumberColumn && dlgfeldname.endsWith(QLatin1String("ad30_Steuernummer"))) {
                    if (fallValue == QLatin1String("Neu"))
                        fallValue.clear();
                    different = dbValue != fallValue;
                }
                // 18: the client number always goes into the client row.
                if (what == 5 && dbfeldname.endsWith(QLatin1String("aa1_Mandantennummer"))
                    && (dlgfeldname.endsWith(QLatin1String("aa1_Mandantennummer"))
                        || dlgfeldname.endsWith(QLatin1String("st1_Mandantennummer")))) {
                    // The number comes from the client data and not from the case, and the row is
                    // forced to differ. Every run in mode 5 therefore writes and counts it, even
                    // when nothing else changed.
                    fallValue = g->GetMandantNummer();
                    different = true;
                }
                if (!different)
                    continue;
                // Counted before the ticks are checked, so the result tells how many fields differ
                // and not how many were written.
                ++count;
                const QString key = mv_rowKey(dlgname, dlgfeldname);
                const bool ticked = marked.contains(key);

                if (what == 1) {
                    differences.append({key, bezeichnung, dbValue, fallValue, true});
                } else if (what == 2 || what == 5) {
                    // Mode 2 writes only what the user ticked; mode 5 takes every difference
                    // without asking.
                    if (what == 2 && !ticked)
                        continue;
                    if (column >= 0)
                        writes.run(QStringLiteral("UPDATE PersData SET %1 = ? WHERE MandantNr = ?")
                                       .arg(quoted(db, pers.fieldName(column))),
                                   {fallValue, client});
                    // Mode 5 ends here for this field, so the street is split into its parts only
                    // in mode 2.
                    if (what != 2)
                        continue;
                    // 24: the street's parts.
                    const char* prefix = nullptr;
                    // Only these three fields hold a full street; the prefix chooses whether the
                    // taxpayer's, spouse's or master data columns take the parts.
                    if (dlgname == QLatin1String("Aa0001_") && dlgfeldname == QLatin1String("aa1_StrasseHausNr"))
                        prefix = "mv1_";
                    else if (dlgname == QLatin1String("Aa0006_") && dlgfeldname == QLatin1String("aa6_Strasse"))
                        prefix = "mv2_";
                    else if (dlgname == QLatin1String("Stamm001_") && dlgfeldname == QLatin1String("st1_Strasse"))
                        prefix = "st1_";
                    if (prefix) {
                        // An empty street clears all its part columns, so that no old house number
                        // remains beside it.
                        const StreetParts parts = fallValue.isEmpty() ? StreetParts() : splitStreet(fallValue);
                        const QString withSuffix = parts.number.isEmpty() ? QString() : parts.number + parts.suffix;
                        const QString p = QLatin1String(prefix);
                        // "Hauptstraße 12a, Hinterhaus" is stored as street "Hauptstraße", number
                        // "12", suffix "a", both together "12a" and addition "Hinterhaus".
                        // rebuildCombinedStreets reads street, combined number and addition back
                        // at the end of the run, so these columns have to be written first.
                        writes.run(QStringLiteral("UPDATE PersData SET %1 = ?, %2 = ?, %3 = ?, %4 = ?, %5 = ? WHERE MandantNr = ?")
                                       .arg(quoted(db, p + QStringLiteral("NurStrasse")), quoted(db, p + QStringLiteral("Hausnummer")),
                                            quoted(db, p + QStringLiteral("Hausnummerzusatz")),
                                            quoted(db, p + QStringLiteral("HausnummerUndZusatz")),
                                            quoted(db, p + QStringLiteral("Adressergaenzung"))),
                                   {parts.street, parts.number, parts.suffix, withSuffix, parts.addition, client});
                    }
                } else if (intoCase) {
                    // Mode 3 follows the ticks; mode 4 sets every differing value in the case.
                    if (what == 3 && !ticked)
                        continue;
                    // var is null when neither the mapped name nor its "ad" form exists in the
                    // record; the field is then left alone.
                    if (var)
                        var->setValue(DatenTyp(dbValue));
                    if (what == 4 && table && !ticked)
                        continue;
                    // 23: the values that follow in the case.
                    const bool flag = !dbValue.isEmpty();
                    // Worked out for every row but used only in the state branches below, where
                    // dbValue still holds the state's name.
                    const int state = KLT::global::MapBundeslandNameToBundeslandType(dbValue, true);
                    // The case keeps marital status and state both as text and as a number in a
                    // second variable. Setting only the text would leave the number at its old
                    // value, so each of these branches sets the matching number as well.
                    if (dlgname == QLatin1String("Aa0001_") && dlgfeldname == QLatin1String("aa1_FamilienstandString"))
                        mv_setFallWert(DatenTyp(getFamilienStandFromString(dbValue)),
                                       QStringLiteral("aa1_Familienstand"), daten, flag);
                    else if ((dlgname == QLatin1String("Aa0001_") && dlgfeldname == QLatin1String("_aa1_Bundesland"))
                             || (dlgname == QLatin1String("Aa0006_") && dlgfeldname == QLatin1String("_aa6_Bundesland")))
                        mv_setFallWert(DatenTyp(state), QStringLiteral("_aa3_Bundesland"), daten, flag);
                    else if (dlgname == QLatin1String("Stamm001_") && dlgfeldname == QLatin1String("st1_Bundesland"))
                        mv_setFallWert(DatenTyp(state), QStringLiteral("_st1_Bundesland"), daten, flag);
                    else if (dlgname == QLatin1String("Bnr0001_") && dlgfeldname == QLatin1String("_bnr1_bundesland"))
                        mv_setFallWert(DatenTyp(state), QStringLiteral("bnr1_bundesland"), daten, flag);
                    else if (dlgname == QLatin1String("Aa0030_")
                             && isOneOf(dlgfeldname, {"aa30_AnderesBundesland", "ad30_AnderesBundesland"}))
                        mv_setFallWert(DatenTyp(state), QStringLiteral("_ad30_AnderesBundesland"), daten, flag);
                }
            }
        }
    }

    if (what == 1 && table) {
        // Rows of an earlier listing beyond the new count go away, and setItem replaces the
        // others; the table owns the items it is given.
        table->setRowCount(differences.size());
        for (int r = 0; r < differences.size(); ++r) {
            const Difference& d = differences.at(r);
            auto* label = new QTableWidgetItem(d.bezeichnung);
            // The key travels invisibly with the label, and the next run reads it from here to
            // learn which fields were ticked.
            label->setData(Qt::UserRole, d.key);
            table->setItem(r, 0, label);
            table->setItem(r, 1, new QTableWidgetItem(d.stammdatenWert));
            table->setItem(r, 2, new QTableWidgetItem(d.falldatenWert));
            auto* tick = new QTableWidgetItem(QString());
            tick->setTextAlignment(Qt::AlignVCenter);
            // The tick can be switched but the cell can be neither edited nor selected.
            tick->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable);
            tick->setCheckState(d.importieren ? Qt::Checked : Qt::Unchecked);
            table->setItem(r, 3, tick);
        }
    }

    // A listing that found differences stops here, since the user has yet to choose. With no
    // differences, mode 1 goes on to the closing steps at once, as the other modes do.
    if (!(what == 1 && count > 0)) {
        if (mv2qvk) {
            // 27: after a takeover the case keeps its own processing dates.
            QWidget* main = kxCommonApplication::commonMainWidget();
            // The mark is read and then set back to 0, so it holds off the update of the
            // processing dates for one run only.
            const int afterTakeover = main ? main->property("slotDoAfterDatenuebernameDialog").toInt() : 0;
            if (main)
                main->setProperty("slotDoAfterDatenuebernameDialog", 0u);
            if (afterTakeover == 0 && persPtr)
                mv_updateBearbeitungsdaten(nullptr, false);
        } else if (persPtr && db) {
            // Mode 1 reaches this point without a database in writes; from here on, the closing
            // steps need one.
            writes.db = db;
            // 28: the dates of the case as it was saved for the client, in
            // the run's transaction.
            const QString file = mv_getFallDateiName();
            FilePropertiesDict dict;
            // The dates are taken only when the peer has named the case file, its properties could
            // be read and no earlier write failed.
            if (!file.isEmpty() && FallInfo::StoreIntoDictExt(file, &dict) == 1 && writes.failure.isEmpty()) {
                // Opened by hand, because mv_updateBearbeitungsdaten does not go through run(),
                // which would otherwise start the transaction.
                writes.begin();
                // A negative result is noted as a failure, so finish() takes back the field values
                // too and does not leave half a run in the client row.
                if (mv_updateBearbeitungsdaten(&dict, true) < 0)
                    writes.failure = QStringLiteral("Die Bearbeitungsdaten des Falls wurden nicht angenommen.");
            }
            // 29: the combined streets follow their parts.
            if (year == 2019)
                rebuildCombinedStreets(writes, g->GetMandantNr());
        }
    }

    // Called in every mode; where nothing was opened and nothing failed it simply returns true.
    // The message box appears after the rollback, so the transaction is not held open while the
    // user reads it.
    if (!writes.finish()) {
        KltServices::Message::message(kxCommonApplication::appMainWidget(false), QStringLiteral("Fehler"),
                                      QStringLiteral("Die Änderungen konnten nicht in die Mandantenverwaltung "
                                                     "übernommen werden; dort ist nichts geändert.\n%1")
                                          .arg(writes.failure));
    }
    // Comes after finish(), so the row is read again in its final state, whether committed or
    // rolled back. A listing leaves the row as it was loaded.
    if (persPtr && what != 1)
        g->refreshPersData();

    // 30: after a new case for the client, no spouse data the marital status
    // does not call for. Outside client-management mode the new case is no
    // client's and keeps what its own assistant decided.
    if (what == 4 && clientManagement)
        dropSpouseDataNotCalledFor();
    return count;
}
