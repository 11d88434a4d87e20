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
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTextCodec>
#include <QVariant>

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
        if (line.at(i) == QLatin1Char('"'))
            quoted = !quoted;
        else if (line.at(i) == QLatin1Char(';') && !quoted)
            ++column;
    }
    return column;
}

} // namespace

QString gdpdu_quoted(const QString& text)
{
    QString t = text;
    t.replace(QLatin1Char('"'), QLatin1String("\"\""));
    t.replace(QLatin1String("\r\n"), QLatin1String(" "));
    t.replace(QLatin1Char('\n'), QLatin1Char(' '));
    t.replace(QLatin1Char('\r'), QLatin1Char(' '));
    return QLatin1Char('"') + t + QLatin1Char('"');
}

QString gdpdu_dateText(const QString& iso)
{
    const QDate day = QDate::fromString(iso.left(10), Qt::ISODate);
    return day.isValid() ? day.toString(QStringLiteral("dd.MM.yyyy")) : QString();
}

QString gdpdu_numberText(const QVariant& value)
{
    if (value.isNull())
        return QString();
    switch (value.userType()) {
    case QMetaType::Double:
    case QMetaType::Float: {
        QString t = QString::number(value.toDouble(), 'f', 6);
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
    return EuroType::fromCents(cents).getText(2, 0);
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
    const QString empty = QString(qMax(0, columns.size() - 1), QLatin1Char(';'));
    out.records = empty;
    if (!db) {
        out.records += QLatin1Char('\n');
        return 0;
    }
    QSqlQuery q(*db);
    q.setForwardOnly(true);
    bool ran = q.prepare(sql);
    for (const QVariant& v : binds)
        q.addBindValue(v);
    ran = ran && q.exec();
    if (!ran)
        kx_logWarning(QStringLiteral("GDPdU-Export: Abfrage nicht ausführbar: %1").arg(q.lastError().text()));
    if (!ran || !q.next()) {
        out.records += QLatin1Char('\n');
        return 0;
    }
    // Column positions once; the lookup ignores case.
    const QSqlRecord record = q.record();
    QVector<int> at;
    for (const GdpduColumn& c : columns)
        at << record.indexOf(QString::fromLatin1(c.field));
    QString records;
    records.reserve(1 << 16);
    do {
        for (int i = 0; i < columns.size(); ++i) {
            if (i > 0)
                records += QLatin1Char(';');
            const GdpduColumn& c = columns.at(i);
            const QVariant v = at.at(i) >= 0 ? q.value(at.at(i)) : QVariant();
            switch (c.form) {
            case GdpduForm::Number: records += gdpdu_numberText(v); break;
            case GdpduForm::Decimal2: records += v.isNull() ? QString() : gdpdu_decimal2Text(v.toDouble()); break;
            case GdpduForm::Cents: records += v.isNull() ? QString() : gdpdu_centsText(v.toLongLong()); break;
            case GdpduForm::Text: records += gdpdu_quoted(v.toString()); break;
            case GdpduForm::Date: records += gdpdu_quoted(gdpdu_dateText(v.toString())); break;
            case GdpduForm::Enum: {
                const qint64 code = v.toLongLong();
                const int n = c.enumTexts ? c.enumTexts->size() : 0;
                records += gdpdu_quoted(n == 0 ? QString() : c.enumTexts->at(code >= 0 && code < n ? int(code) : 0));
                break;
            }
            }
        }
        records += QLatin1Char('\n');
    } while (q.next());
    out.records = records;
    return 1;
}

bool gdpdu_encodeAnsi(const QString& text, const QString& table, QByteArray& out, QString* failure)
{
    QTextCodec::ConverterState state(QTextCodec::ConvertInvalidToNull);
    out = ansi()->fromUnicode(text.constData(), text.size(), &state);
    if (state.invalidChars == 0)
        return true;
    // Name the place of the first character the code page lacks.
    for (int i = 0; i < text.size(); ++i) {
        const QChar ch = text.at(i);
        const bool pair = ch.isHighSurrogate() && i + 1 < text.size();
        const QString one = pair ? text.mid(i, 2) : QString(ch);
        if (ansi()->canEncode(one))
            continue;
        const int lineStart = text.lastIndexOf(QLatin1Char('\n'), i - 1) + 1;
        const int lineEnd = text.indexOf(QLatin1Char('\n'), i);
        const QString line = text.mid(lineStart, lineEnd < 0 ? -1 : lineEnd - lineStart);
        const int lineNo = text.leftRef(lineStart).count(QLatin1Char('\n')) + 1;
        const int column = columnAt(line, i - lineStart);
        const QString header = text.left(text.indexOf(QLatin1Char('\n')));
        const QString columnName = header.split(QLatin1Char(';')).value(column - 1);
        if (failure)
            *failure = QStringLiteral("Tabelle %1, Spalte %2, Zeile %3: Das Zeichen „%4“ lässt sich im Zeichensatz "
                                      "Windows-1252 nicht schreiben.")
                           .arg(table, columnName.isEmpty() ? QString::number(column) : columnName)
                           .arg(lineNo)
                           .arg(one);
        return false;
    }
    if (failure)
        *failure = QStringLiteral("Tabelle %1: Der Text lässt sich im Zeichensatz Windows-1252 nicht schreiben.").arg(table);
    return false;
}

int GdpduTableFileWriter::confirmOverwrite(const QString& path, int checkOnly, const QString& header,
                                           const QString& records, const QString& table)
{
    const QFileInfo info(path);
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
    QByteArray bytes;
    QString failure;
    if (!gdpdu_encodeAnsi(header + QLatin1Char('\n') + records + QLatin1Char('\n'), name, bytes, &failure)) {
        gdpdu_addRunFailure(failure);
        return 0;
    }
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
    QDomElement media = tree ? tree->getNode(QStringLiteral("Media"), QDomElement(), QString()) : QDomElement();
    const QString exportDir = QStringLiteral("%1/%2").arg(settings.folder, QStringLiteral("GDP_Export"));
    if (settings.folder.isEmpty() || !QFileInfo(settings.folder).isDir())
        return 0;
    if (!QFileInfo(exportDir).isDir() && !QDir().mkpath(exportDir)) {
        gdpdu_addRunFailure(QStringLiteral("Der Ordner %1 lässt sich nicht anlegen.").arg(QDir::toNativeSeparators(exportDir)));
        return 0;
    }
    int selected = 0;
    settings.checkSelection(GDPDUExportSettings::CheckTables, &selected);
    int step = 0;
    if (selected > 0) {
        const bool both = settings.years.size() > 1 && settings.years.at(0)->selected && settings.years.at(1)->selected;
        step = 100 / (selected * (both ? 2 : 1));
    }
    writer.resetRemember();
    int written = 0;
    for (int i = 0; i < settings.tables.size() && i < jobs.size(); ++i) {
        if (settings.tables.at(i)->selected != 1)
            continue;
        if (progress) {
            progress->setValue(progress->value() + step);
            QCoreApplication::processEvents();
        }
        const GdpduTableJob& job = jobs.at(i);
        GdpduTableText text;
        if (!job.build(text))
            continue;
        const QString file = job.fileBase + suffix;
        written += writer.confirmOverwrite(QStringLiteral("%1/%2").arg(exportDir, file), 0, text.header, text.records,
                                           job.name);
        if (tree && !media.isNull())
            media.appendChild(tree->addTable(file, job.name, job.description, text.header, text.types));
    }
    if (progress) {
        progress->setValue(100);
        QCoreApplication::processEvents();
    }
    return written;
}
