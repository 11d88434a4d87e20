/*
 * Turns the form numbers into a listing sorted by number and writes it as a CSV file.
 * entriesOfFormTable() derives names and numbers from the form table, and formEntries() reads such
 * entries back out of the translation table by key and source. exportFormulare() passes them
 * through lines(), which sorts them and fills the gaps, and then saves and opens the result. An
 * export therefore shows what the translation table holds at that moment, not the form table
 * directly.
 */
#include <mainapp/views/formularliste.h>

#include <mainapp/window/startup.h>
#include <platform/core/translate.h>
#include <platform/gui/kxtexteditor.h>
#include <platform/resources/resourcemodule.h>
#include <platform/services/desktop.h>
#include <platform/services/guards.h>
#include <platform/system/log.h>
#include <platform/system/safefile.h>

#include <QFile>
#include <QMap>
#include <QRegularExpression>

namespace QuonFormularListe {

namespace {
const QString Empty = QStringLiteral("___LEER___");
}

QStringList lines(const QHash<QString, QString>& entries)
{
    // The map sorts by number, which the gap search below relies on. It holds one name per number:
    // when two names share a number the later insert wins, and the order of a QHash is not fixed.
    QMap<uint, QString> byNumber;
    for (auto e = entries.constBegin(); e != entries.constEnd(); ++e) {
        if (e.key() == QLatin1String("IDM_FORMSTART") || e.key() == QLatin1String("IDM_FORMENDE"))
            continue;
        bool ok = false;
        // Empty, negative or non-numeric text fails here and the entry is dropped; blanks around
        // the number are tolerated.
        const uint number = e.value().trimmed().toUInt(&ok, 10);
        if (ok)
            byNumber.insert(number, e.key());
    }
    QStringList out;
    if (byNumber.isEmpty())
        return out;
    uint previous = byNumber.firstKey();
    for (auto it = byNumber.constBegin(); it != byNumber.constEnd(); ++it) {
        const uint n = it.key();
        // Keys ascend, so the unsigned difference cannot wrap. With 3 followed by 7 the difference
        // is 4, from is 4 and to is 6, which gives three filler lines before the line of 7.
        if (it != byNumber.constBegin() && n - previous > 1) {
            const uint from = previous + 1;
            const uint to = n - 1;
            // The numbers 10 and 111 leave 11 to 110, exactly 100, which are still listed singly;
            // 10 and 112 leave 101 and become the one line "11-111;___LEER___".
            if (to - from + 1 > uint(LongestListedGap))
                out << QStringLiteral("%1-%2;%3").arg(from).arg(to).arg(Empty);
            else
                for (uint k = from; k <= to; ++k)
                    out << QStringLiteral("%1;%2").arg(k).arg(Empty);
        }
        out << QStringLiteral("%1;%2").arg(n).arg(it.value());
        previous = n;
    }
    return out;
}

QHash<QString, QString> formEntries()
{
    return KLT::Translate::getInstance().filter(QRegularExpression(QStringLiteral("^IDM_.*")),
                                                QRegularExpression(QStringLiteral("^formular.h")));
}

QHash<QString, QString> entriesOfFormTable()
{
    QHash<QString, QString> entries;
    int first = 0;
    int last = 0;
    for (const QuonStartup::FormRecord& form : QuonStartup::formTable()) {
        // "Aa_[M]\Aa0001_" gives "IDM_AA0001".
        QString name = form.path.section(QLatin1Char('\\'), -1);
        // The bracket part goes first because it can hide a trailing underscore: "Bb12_[M]"
        // becomes "Bb12_", then "Bb12", and finally "IDM_BB12".
        name.remove(QRegularExpression(QStringLiteral("[\\[{].*$")));
        while (name.endsWith(QLatin1Char('_')))
            name.chop(1);
        name = QStringLiteral("IDM_") + name.toUpper().replace(QRegularExpression(QStringLiteral("[^A-Z0-9_]")),
                                                               QStringLiteral("_"));
        entries.insert(name, QString::number(form.formNr));
        // Zero stands for "no number yet"; a plain qMin would stay at 0 for positive form numbers.
        first = first ? qMin(first, form.formNr) : form.formNr;
        last = qMax(last, form.formNr);
    }
    // An empty form table yields no bounds either, so the caller gets an empty hash and not two
    // zeros.
    if (!entries.isEmpty()) {
        entries.insert(QStringLiteral("IDM_FORMSTART"), QString::number(first));
        entries.insert(QStringLiteral("IDM_FORMENDE"), QString::number(last));
    }
    return entries;
}

QString exportFormulare()
{
    const KltServices::WaitCursor wait;
    const QStringList list = lines(formEntries());
    if (list.isEmpty())
        return QString();
    const QString path = KLT_ApplicationDirectories::getFilenameInWriteableHomeDir(QStringLiteral("formulare.csv"));
    QString text;
    for (const QString& line : list)
        text += line + QLatin1Char('\n');
    // An earlier list stays whole when this one cannot be written.
    QString why;
    const bool written = KltSafeFile::write(path, text.toUtf8(), &why);
    if (!written)
        kx_logWarning(why);
    // Only the file of this run is opened, never one left over from before.
    if (!written)
        return QString();
    KltServices::Desktop::openUrl(KLT::global::kx_getNativeUrl(path));
    return path;
}

} // namespace QuonFormularListe
