#pragma once
// The tooltip store: help texts of the interface by section and key, read
// from the resource ":/platform/core/translations/tooltips.tsv" (section,
// key, text; tab-separated, "#" starts a comment line, "<br>" for a line
// break). Texts may carry text macros; the caller expands them.
// GUI thread only.
#include <QHash>
#include <QString>

class kxTooltips
{
public:
    static kxTooltips* getInstance();
    // The text under section and key (both compared without regard to
    // case); the default when there is none.
    QString getTooltip(const QString& section, const QString& key, const QString& defaultText = QString()) const;
    // Puts a text in place of the stored one for this run (tests, editions).
    void setTooltip(const QString& section, const QString& key, const QString& text);

private:
    kxTooltips();
    QHash<QString, QString> m_texts;
};
