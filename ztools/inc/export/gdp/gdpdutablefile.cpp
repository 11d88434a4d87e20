/*
 * Turns database rows into semicolon-separated table files in Windows-1252 and gathers what went
 * wrong for the caller. gdpdu_runTables drives a run: for each selected table a job builds header,
 * type line and records, the writer asks about overwriting, encodes and saves, and the index tree
 * receives a matching Table entry. gdpdu_buildFromQuery fills such a table from SQL, formatting
 * fields by their column's form and appending them to one growing string. Failures collect in one
 * process-wide list, which gdpdu_runTables does not clear, so it has to be emptied before a new
 * run.
 */
#include "gdpdutablefile.h"

#include "gdpduexportsettings.h"
#include "gdpduindex.h"

#include <platform/core/eurotype.h>
#include <platform/gui/kxcommonapplication.h>
#include <platform/services/message.h>
#include <platform/system/log.h>

#include <QCoreApplication>
#include <QDate>
#include <QDir>
#include <QFileInfo>
#include <QProgressBar>
#include <QSaveFile>
#include <QSqlDriver>
#include <QTextCodec>
#include <QVariant>

#include <sqlite3.h>

namespace {

QStringList& failures()
{
    static QStringList all;
    return all;
}

QTextCodec* ansi()
{
    static QTextCodec* codec = QTextCodec::codecForName("windows-1252");
    return codec;
}

// The column (1-based) of position pos in a record line, counting ";"
// outside double quotes.
int columnAt(const QString& line, int pos)
{
    int column = 1;
    bool quoted = false;
    for (int i = 0; i < pos && i < line.size(); ++i) {
        // A doubled quote inside a field flips the flag twice and leaves it as it was. In "a;b";5
        // the first semicolon is quoted, so the 5 is in column 2.
        if (line.at(i) == QLatin1Char('"'))
            quoted = !quoted;
        else if (line.at(i) == QLatin1Char(';') && !quoted)
            ++column;
    }
    return column;
}

// The quoted form appended in place: most texts need no change.
void appendQuoted(QString& out, const QString& text)
{
    // The enclosing quotes let semicolons stand unescaped in the text; only a quote is doubled, so
    // a"b becomes "a""b".
    out += QLatin1Char('"');
    const QChar* p = text.constData();
    const int n = text.size();
    bool plain = true;
    for (int i = 0; i < n && plain; ++i) {
        const ushort c = p[i].unicode();
        plain = c != '"' && c != '\n' && c != '\r';
    }
    if (plain) {
        out += text;
    } else {
        for (int i = 0; i < n; ++i) {
            const QChar c = p[i];
            if (c == QLatin1Char('"'))
                out += QLatin1String("\"\"");
            else if (c == QLatin1Char('\r') || c == QLatin1Char('\n')) {
                // A line break (also "\r\n") becomes one blank.
                out += QLatin1Char(' ');
                if (c == QLatin1Char('\r') && i + 1 < n && p[i + 1] == QLatin1Char('\n'))
                    ++i;
            } else {
                out += c;
            }
        }
    }
    out += QLatin1Char('"');
}

// dd.mm.yyyy of an ISO date, appended; nothing for a text that is no date.
void appendDate(QString& out, const QString& iso)
{
    // Only the first ten characters count: 2019-03-20 gives 20.03.2019 with or without a time
    // after it, and a shorter or differently separated text appends nothing.
    if (iso.size() < 10 || iso.at(4) != QLatin1Char('-') || iso.at(7) != QLatin1Char('-'))
        return;
    const QChar* p = iso.constData();
    int v[8];
    const int at[8] = {0, 1, 2, 3, 5, 6, 8, 9};
    for (int i = 0; i < 8; ++i) {
        const ushort c = p[at[i]].unicode();
        if (c < '0' || c > '9')
            return;
        v[i] = c - '0';
    }
    const int year = v[0] * 1000 + v[1] * 100 + v[2] * 10 + v[3];
    // Digits alone are not enough: 2019-02-30 passes the loop and is dropped here.
    if (!QDate::isValid(year, v[4] * 10 + v[5], v[6] * 10 + v[7]))
        return;
    const QChar text[10] = {p[8], p[9], QLatin1Char('.'), p[5], p[6], QLatin1Char('.'), p[0], p[1], p[2], p[3]};
    out.append(text, 10);
}

void appendInteger(QString& out, qint64 v)
{
    char buf[24];
    int i = sizeof buf;
    const bool negative = v < 0;
    // Adding 1 before negating keeps the lowest qint64 from overflowing; for -5 it is 4 + 1 = 5.
    quint64 u = negative ? quint64(-(v + 1)) + 1 : quint64(v);
    // Digits are filled in from the end of the buffer, whose 24 places hold the longest value with
    // its sign. The test comes after the body so that 0 still gives one digit.
    do {
        buf[--i] = char('0' + u % 10);
        u /= 10;
    } while (u);
    if (negative)
        buf[--i] = '-';
    out += QLatin1String(buf + i, int(sizeof buf) - i);
}

// A text column's UTF-8 bytes, quoted; plain ASCII goes in without a copy.
void appendQuotedUtf8(QString& out, const char* p, int n, QString& scratch)
{
    bool ascii = true;
    // Bytes below 0x80 read the same in UTF-8 and Latin-1, so QLatin1String can take them as they
    // are. A quote or line break also leaves this path, as appendQuoted has to alter it.
    for (int i = 0; i < n && ascii; ++i) {
        const unsigned char c = static_cast<unsigned char>(p[i]);
        ascii = c < 0x80 && c != '"' && c != '\n' && c != '\r';
    }
    if (ascii) {
        out += QLatin1Char('"');
        out += QLatin1String(p, n);
        out += QLatin1Char('"');
        return;
    }
    scratch = QString::fromUtf8(p, n);
    appendQuoted(out, scratch);
}

void appendCents(QString& out, qint64 cents)
{
    // The sign is written apart because -5 / 100 is 0 and would lose it: -5 gives -0,05.
    if (cents < 0) {
        out += QLatin1Char('-');
        cents = -cents;
    }
    appendInteger(out, cents / 100);
    out += QLatin1Char(',');
    const int rest = int(cents % 100);
    out += QLatin1Char(char('0' + rest / 10));
    out += QLatin1Char(char('0' + rest % 10));
}

} // namespace

QString gdpdu_quoted(const QString& text)
{
    QString out;
    appendQuoted(out, text);
    return out;
}

QString gdpdu_dateText(const QString& iso)
{
    QString out;
    appendDate(out, iso);
    return out;
}

QString gdpdu_numberText(const QVariant& value)
{
    if (value.isNull())
        return QString();
    switch (value.userType()) {
    case QMetaType::Double:
    case QMetaType::Float: {
        QString t = QString::number(value.toDouble(), 'f', 6);
        // Trailing zeros go, then the point itself: 12.500000 ends as 12,5 and 10.000000 as 10.
        // Requiring a point stops the loop there, so the zero of 10 stays.
        while (t.contains(QLatin1Char('.')) && (t.endsWith(QLatin1Char('0')) || t.endsWith(QLatin1Char('.'))))
            t.chop(1);
        return t.replace(QLatin1Char('.'), QLatin1Char(','));
    }
    case QMetaType::QString: {
        QString t = value.toString();
        return t.replace(QLatin1Char('.'), QLatin1Char(','));
    }
    default:
        return QString::number(value.toLongLong());
    }
}

QString gdpdu_decimal2Text(double value)
{
    return QString::number(value, 'f', 2).replace(QLatin1Char('.'), QLatin1Char(','));
}

QString gdpdu_centsText(qint64 cents)
{
    QString out;
    appendCents(out, cents);
    return out;
}

void gdpdu_headerOf(const QList<GdpduColumn>& columns, GdpduTableText& out)
{
    QStringList header, types;
    for (const GdpduColumn& c : columns) {
        header << QString::fromLatin1(c.header);
        types << QString::fromLatin1(c.type);
    }
    out.header = header.join(QLatin1Char(';'));
    out.types = types.join(QLatin1Char(';'));
}

int gdpdu_buildFromQuery(QSqlDatabase* db, const QString& sql, const QVariantList& binds,
                         const QList<GdpduColumn>& columns, GdpduTableText& out)
{
    gdpdu_headerOf(columns, out);
    // Until rows arrive, out holds one empty record: four columns give three semicolons. It stays
    // in place for a closed database, a query that cannot be prepared and an empty result, which
    // all return 0.
    const QString empty = QString(qMax(0, columns.size() - 1), QLatin1Char(';'));
    out.records = empty + QLatin1Char('\n');
    // The rows are read straight from SQLite: a large journal is written at
    // the speed of the database, without a boxed value per field.
    const QVariant handle = db && db->isOpen() ? db->driver()->handle() : QVariant();
    // The driver hands out its handle in a QVariant; the type name is checked first, since the
    // cast is right only for an SQLite connection.
    sqlite3* h = handle.isValid() && qstrcmp(handle.typeName(), "sqlite3*") == 0
                     ? *static_cast<sqlite3* const*>(handle.constData())
                     : nullptr;
    if (!h)
        return 0;
    sqlite3_stmt* stmt = nullptr;
    const QByteArray text = sql.toUtf8();
    if (sqlite3_prepare_v2(h, text.constData(), int(text.size()), &stmt, nullptr) != SQLITE_OK) {
        kx_logWarning(QStringLiteral("GDPdU-Export: Abfrage nicht ausführbar: %1").arg(QString::fromUtf8(sqlite3_errmsg(h))));
        sqlite3_finalize(stmt);
        return 0;
    }
    for (int i = 0; i < binds.size(); ++i) {
        // Values are bound as text, so SQL comparing a bind with a number depends on column
        // affinity or a cast. SQLITE_TRANSIENT makes SQLite copy the bytes, which is needed
        // because v ends with each pass. Parameters count from 1.
        const QByteArray v = binds.at(i).toString().toUtf8();
        sqlite3_bind_text(stmt, i + 1, v.constData(), int(v.size()), SQLITE_TRANSIENT);
    }
    // Column positions by name, without regard to case.
    QVector<int> at;
    const int count = sqlite3_column_count(stmt);
    for (const GdpduColumn& c : columns) {
        // -1 stays for a column the query does not deliver; its fields are then formatted like
        // NULL.
        int found = -1;
        for (int i = 0; i < count && found < 0; ++i)
            if (QString::fromUtf8(sqlite3_column_name(stmt, i)).compare(QLatin1String(c.field), Qt::CaseInsensitive) == 0)
                found = i;
        at << found;
    }
    int step = sqlite3_step(stmt);
    if (step != SQLITE_ROW) {
        if (step != SQLITE_DONE)
            kx_logWarning(QStringLiteral("GDPdU-Export: Abfrage fehlgeschlagen: %1").arg(QString::fromUtf8(sqlite3_errmsg(h))));
        sqlite3_finalize(stmt);
        return 0;
    }
    QString records;
    records.reserve(1 << 20);
    // Scratch space reused from field to field. textValue returns a reference to it, so a result
    // holds only until the next call.
    QString value;
    do {
        for (int i = 0; i < columns.size(); ++i) {
            if (i > 0)
                records += QLatin1Char(';');
            const GdpduColumn& c = columns.at(i);
            const int col = at.at(i);
            // The type is asked before the value is fetched, because sqlite3_column_text may
            // convert the value and the type is undefined after that.
            const int type = col >= 0 ? sqlite3_column_type(stmt, col) : SQLITE_NULL;
            auto textValue = [&]() -> const QString& {
                const char* p = reinterpret_cast<const char*>(sqlite3_column_text(stmt, col));
                value = p ? QString::fromUtf8(p, sqlite3_column_bytes(stmt, col)) : QString();
                return value;
            };
            switch (c.form) {
            // NULL gives an empty, unquoted field here and in the next two forms. Integers keep
            // all their digits; text only has its points turned into commas.
            case GdpduForm::Number:
                if (type == SQLITE_INTEGER)
                    appendInteger(records, sqlite3_column_int64(stmt, col));
                else if (type == SQLITE_FLOAT)
                    records += gdpdu_numberText(QVariant(sqlite3_column_double(stmt, col)));
                else if (type != SQLITE_NULL)
                    records += QString(textValue()).replace(QLatin1Char('.'), QLatin1Char(','));
                break;
            case GdpduForm::Decimal2:
                if (type != SQLITE_NULL)
                    records += gdpdu_decimal2Text(sqlite3_column_double(stmt, col));
                break;
            case GdpduForm::Cents:
                if (type != SQLITE_NULL)
                    appendCents(records, sqlite3_column_int64(stmt, col));
                break;
            case GdpduForm::Text:
                if (type == SQLITE_NULL) {
                    records += QLatin1String("\"\"");
                } else {
                    const char* p = reinterpret_cast<const char*>(sqlite3_column_text(stmt, col));
                    appendQuotedUtf8(records, p ? p : "", p ? sqlite3_column_bytes(stmt, col) : 0, value);
                }
                break;
            case GdpduForm::Date:
                // The quotes are written whatever comes between them, so NULL or an invalid date
                // gives an empty quoted field.
                records += QLatin1Char('"');
                if (type != SQLITE_NULL)
                    appendDate(records, textValue());
                records += QLatin1Char('"');
                break;
            case GdpduForm::Enum: {
                // NULL and codes outside the list fall back to entry 0: with three texts, code 7
                // gives the first one. Without a list the field is an empty text.
                const qint64 code = type == SQLITE_NULL ? 0 : sqlite3_column_int64(stmt, col);
                const int n = c.enumTexts ? c.enumTexts->size() : 0;
                appendQuoted(records, n == 0 ? QString() : c.enumTexts->at(code >= 0 && code < n ? int(code) : 0));
                break;
            }
            }
        }
        records += QLatin1Char('\n');
        step = sqlite3_step(stmt);
    } while (step == SQLITE_ROW);
    if (step != SQLITE_DONE)
        kx_logWarning(QStringLiteral("GDPdU-Export: Abfrage abgebrochen: %1").arg(QString::fromUtf8(sqlite3_errmsg(h))));
    sqlite3_finalize(stmt);
    out.records = records;
    return 1;
}

bool gdpdu_encodeAnsi(const QString& text, const QString& table, QByteArray& out, QString* failure,
                      const QString& headerAbove)
{
    // With this flag, characters the code page lacks are counted and turned into nulls, so the
    // bytes in out are of use only when true is returned.
    QTextCodec::ConverterState state(QTextCodec::ConvertInvalidToNull);
    out = ansi()->fromUnicode(text.constData(), text.size(), &state);
    if (state.invalidChars == 0)
        return true;
    // Name the place of the first character the code page lacks.
    for (int i = 0; i < text.size(); ++i) {
        const QChar ch = text.at(i);
        // A surrogate pair is tested and reported as one character, since half of it would be
        // unreadable in the message.
        const bool pair = ch.isHighSurrogate() && i + 1 < text.size();
        const QString one = pair ? text.mid(i, 2) : QString(ch);
        if (ansi()->canEncode(one))
            continue;
        const int lineStart = text.lastIndexOf(QLatin1Char('\n'), i - 1) + 1;
        const int lineEnd = text.indexOf(QLatin1Char('\n'), i);
        const QString line = text.mid(lineStart, lineEnd < 0 ? -1 : lineEnd - lineStart);
        const int above = headerAbove.isNull() ? 0 : 1;
        const int lineNo = text.leftRef(lineStart).count(QLatin1Char('\n')) + 1 + above;
        const int column = columnAt(line, i - lineStart);
        const QString header = above ? headerAbove : text.left(text.indexOf(QLatin1Char('\n')));
        const QString columnName = header.split(QLatin1Char(';')).value(column - 1);
        if (failure)
            *failure = QStringLiteral("Tabelle %1, Spalte %2, Zeile %3: Das Zeichen „%4“ lässt sich im Zeichensatz "
                                      "Windows-1252 nicht schreiben.")
                           .arg(table, columnName.isEmpty() ? QString::number(column) : columnName)
                           .arg(lineNo)
                           .arg(one);
        return false;
    }
    // Reached when the conversion as a whole reported an error but no single character fails on
    // its own.
    if (failure)
        *failure = QStringLiteral("Tabelle %1: Der Text lässt sich im Zeichensatz Windows-1252 nicht schreiben.").arg(table);
    return false;
}

int GdpduTableFileWriter::confirmOverwrite(const QString& path, int checkOnly, const QString& header,
                                           const QString& records, const QString& table)
{
    const QFileInfo info(path);
    // The question comes only for existing files and until the box is ticked. From then on
    // m_overwrite keeps the last answer, so a remembered no skips later existing files, while new
    // ones are still written.
    if (!m_remember && info.exists()) {
        const QString text = QStringLiteral("Möchten Sie die vorhandene Export-Datei \"%1\" überschreiben?").arg(info.fileName());
        KltServices::Message question(kxCommonApplication::commonMainWidget(),
                                      QStringLiteral("Vorhandene Dateien überschreiben"), text,
                                      KLT::DialogButton::Yes | KLT::DialogButton::No, KLT::DialogButton::Yes);
        question.setIcon(KltServices::MessageIcon::Question);
        question.setCheckbox(QStringLiteral("Auswahl für weitere Dateien merken?"), false);
        question.exec();
        m_remember = question.isChecked();
        // Only a yes overwrites; closing the question is a no.
        m_overwrite = question.pressedButton() == int(KLT::DialogButton::Yes);
    }
    const bool mayWrite = !info.exists() || m_overwrite;
    if (checkOnly)
        return mayWrite ? 1 : 0;
    if (!mayWrite)
        return 0;
    const QString name = table.isEmpty() ? info.completeBaseName() : table;
    // Both parts are encoded before the file is touched, so text outside Windows-1252 leaves an
    // existing file as it was.
    QByteArray bytes;
    QString failure;
    if (!gdpdu_encodeAnsi(header + QLatin1Char('\n'), name, bytes, &failure)) {
        gdpdu_addRunFailure(failure);
        return 0;
    }
    // The records apart: a failure names their line after the header.
    QByteArray body;
    if (!gdpdu_encodeAnsi(records, name, body, &failure, header)) {
        gdpdu_addRunFailure(failure);
        return 0;
    }
    bytes += body;
    // Every record ends its line; no empty record follows the last one.
    if (!bytes.endsWith('\n'))
        bytes += '\n';
    // The target is replaced only by commit, which has to come last: after a failed open or a
    // short write the old file remains.
    QSaveFile out(path);
    if (!out.open(QIODevice::WriteOnly) || out.write(bytes) != bytes.size() || !out.commit()) {
        gdpdu_addRunFailure(QStringLiteral("Die Datei %1 lässt sich nicht schreiben: %2")
                                .arg(QDir::toNativeSeparators(path), out.errorString()));
        out.cancelWriting();
        return 0;
    }
    return 1;
}

GdpduTableFileWriter& gdpdu_eurFileWriter()
{
    // A separate object from the logbook's writer, so an answer remembered in one export does not
    // carry over to the other.
    static GdpduTableFileWriter w;
    return w;
}

GdpduTableFileWriter& gdpdu_fabuFileWriter()
{
    static GdpduTableFileWriter w;
    return w;
}

int gdpdu_confirmOverwrite(const QString& path, int checkOnly, const QString& header, const QString& records)
{
    return gdpdu_eurFileWriter().confirmOverwrite(path, checkOnly, header, records);
}

int gdpdu_confirmOverwriteFabu(const QString& path, int checkOnly, const QString& header, const QString& records)
{
    return gdpdu_fabuFileWriter().confirmOverwrite(path, checkOnly, header, records);
}

void gdpdu_clearRunFailures()
{
    failures().clear();
}

void gdpdu_addRunFailure(const QString& text)
{
    kx_logError(QStringLiteral("GDPdU-Export: ") + text);
    failures() << text;
}

QStringList gdpdu_runFailures()
{
    return failures();
}

int gdpdu_runTables(const GDPDUExportSettings& settings, QProgressBar* progress, kxDomDocumentExportTree* tree,
                    const QString& suffix, const QList<GdpduTableJob>& jobs, GdpduTableFileWriter& writer)
{
    // Without a tree, or without Media in it, the files are still written and just the index
    // entries are left out.
    QDomElement media = tree ? tree->getNode(QStringLiteral("Media"), QDomElement(), QString()) : QDomElement();
    const QString exportDir = QStringLiteral("%1/%2").arg(settings.folder, QStringLiteral("GDP_Export"));
    // The chosen folder must exist already; only the subfolder is created. This return gives 0
    // without adding a failure.
    if (settings.folder.isEmpty() || !QFileInfo(settings.folder).isDir())
        return 0;
    if (!QFileInfo(exportDir).isDir() && !QDir().mkpath(exportDir)) {
        gdpdu_addRunFailure(QStringLiteral("Der Ordner %1 lässt sich nicht anlegen.").arg(QDir::toNativeSeparators(exportDir)));
        return 0;
    }
    int selected = 0;
    settings.checkSelection(GDPDUExportSettings::CheckTables, &selected);
    int step = 0;
    // With nothing selected step stays 0, which avoids a division by zero. Three tables give 33
    // each, or 16 when two years are selected.
    if (selected > 0) {
        const bool both = settings.years.size() > 1 && settings.years.at(0)->selected && settings.years.at(1)->selected;
        step = 100 / (selected * (both ? 2 : 1));
    }
    writer.resetRemember();
    int written = 0;
    // Tables and jobs belong together by position, so both lists need the same order; the shorter
    // one ends the loop.
    for (int i = 0; i < settings.tables.size() && i < jobs.size(); ++i) {
        if (settings.tables.at(i)->selected != 1)
            continue;
        if (progress) {
            progress->setValue(progress->value() + step);
            QCoreApplication::processEvents();
        }
        const GdpduTableJob& job = jobs.at(i);
        GdpduTableText text;
        // A builder that returns false leaves its table out of both the folder and the index.
        if (!job.build(text))
            continue;
        const QString file = job.fileBase + suffix;
        written += writer.confirmOverwrite(QStringLiteral("%1/%2").arg(exportDir, file), 0, text.header, text.records,
                                           job.name);
        // The bare file name serves as URL, so it resolves only from an index lying in the same
        // folder as the tables.
        if (tree && !media.isNull())
            media.appendChild(tree->addTable(file, job.name, job.description, text.header, text.types));
    }
    if (progress) {
        progress->setValue(100);
        QCoreApplication::processEvents();
    }
    return written;
}
