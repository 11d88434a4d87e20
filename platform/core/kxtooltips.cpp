/*
 * Loads the tooltip table once, when getInstance() first builds the store, into a hash with one
 * combined key per text. Lookups and replacements at run time form their key with the same slot(),
 * so they meet the loaded entries whatever the case of the letters.
 */
#include "kxtooltips.h"

#include <platform/system/log.h>

#include <QFile>
#include <QStringList>

static void initTooltipResources()
{
    Q_INIT_RESOURCE(platform_core);
}

namespace {
QString slot(const QString& section, const QString& key)
{
    // The separator character keeps pairs such as ("a", "bc") and ("ab", "c") apart.
    return section.toLower() + QLatin1Char('\x1f') + key.toLower();
}
} // namespace

kxTooltips* kxTooltips::getInstance()
{
    static kxTooltips store;
    return &store;
}

kxTooltips::kxTooltips()
{
    initTooltipResources();
    QFile file(QStringLiteral(":/platform/core/translations/tooltips.tsv"));
    if (!file.open(QIODevice::ReadOnly)) {
        kx_logError(QStringLiteral("Die Liste der Tooltips fehlt."));
        return;
    }
    const QStringList lines = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'));
    for (int i = 0; i < lines.size(); ++i) {
        const QString line = lines.at(i);
        if (line.trimmed().isEmpty() || line.startsWith(QLatin1Char('#')))
            continue;
        const QStringList cols = line.split(QLatin1Char('\t'));
        if (cols.size() < 3 || cols.at(1).trimmed().isEmpty()) {
            kx_logError(QStringLiteral("Liste der Tooltips, Zeile %1: nicht lesbar").arg(i + 1));
            continue;
        }
        // Tabs inside the text are put back by joining the third and later columns; when a section
        // and key occur twice, the later line wins.
        m_texts.insert(slot(cols.at(0).trimmed(), cols.at(1).trimmed()), cols.mid(2).join(QLatin1Char('\t')).trimmed());
    }
}

QString kxTooltips::getTooltip(const QString& section, const QString& key, const QString& defaultText) const
{
    return m_texts.value(slot(section, key), defaultText);
}

void kxTooltips::setTooltip(const QString& section, const QString& key, const QString& text)
{
    m_texts.insert(slot(section, key), text);
}
