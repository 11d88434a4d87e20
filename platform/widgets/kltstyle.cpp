/*
 * Keeps the colour schemes as a constant table and applies one of them to the whole application.
 * The query functions look a number up in that table and build a palette or style sheet from the
 * entry, with 0 and unknown numbers falling back to the desktop style. kx_setStyle checks the
 * number, remembers the scheme it settles on and then sets palette and sheet; the remembered
 * number is what currentStyle answers.
 */
#include "kltstyle.h"

#include <platform/system/log.h>

#include <QApplication>
#include <QColor>
#include <QStyle>

namespace {

// One row of the scheme table. The order of the colours must match the roles array in
// stylePalette, because the two are paired by index alone.
struct SchemeDef {
    int number;
    const char* name;
    // Window, window text, base, alternate base, text, button, button text,
    // highlight, highlighted text, tool tip base, tool tip text, link.
    const char* colours[12];
    const char* sheet;
};

// The standard scheme (0) has no definition of its own: it is the desktop
// style's palette without a sheet.
const SchemeDef schemes[] = {
    {1, "Hell",
     {"#f4f6f9", "#1d2733", "#ffffff", "#eef2f7", "#1d2733", "#e6ebf2", "#1d2733", "#2f6fb3", "#ffffff", "#ffffe1",
      "#1d2733", "#1f5fa6"},
     "QMenuBar { background: #e6ebf2; }"
     "QToolBar { background: #eef2f7; border: none; }"},
    {2, "Dunkel",
     {"#2b2f36", "#e8eaed", "#1f2227", "#2a2e34", "#e8eaed", "#3a3f47", "#e8eaed", "#4a90d9", "#ffffff", "#3a3f47",
      "#e8eaed", "#8ab4f8"},
     "QMenuBar { background: #23262b; color: #e8eaed; }"
     "QMenuBar::item:selected { background: #4a90d9; }"
     "QToolBar { background: #23262b; border: none; }"
     "QToolTip { color: #e8eaed; background: #3a3f47; border: 1px solid #5f6670; }"},
    {3, "Hoher Kontrast",
     {"#000000", "#ffffff", "#000000", "#101010", "#ffffff", "#000000", "#ffff00", "#00ffff", "#000000", "#000000",
      "#ffffff", "#ffff00"},
     "QMenuBar { background: #000000; color: #ffffff; }"
     "QMenuBar::item:selected { background: #00ffff; color: #000000; }"
     "QPushButton, QToolButton { border: 2px solid #ffffff; }"
     "QToolTip { color: #ffffff; background: #000000; border: 2px solid #ffff00; }"},
};

// Answers a pointer into the static table, valid for the whole run, or nullptr for 0 and for
// numbers without an entry.
const SchemeDef* find(int number)
{
    for (const SchemeDef& s : schemes)
        if (s.number == number)
            return &s;
    return nullptr;
}

// Changed by kx_setStyle alone.
int g_current = 0;

} // namespace

namespace KLT {

QList<StyleScheme> styleSchemes()
{
    // The standard scheme is put in front by hand because the table has no row for it.
    QList<StyleScheme> list{{0, QStringLiteral("Standard")}};
    for (const SchemeDef& s : schemes)
        list.append({s.number, QString::fromUtf8(s.name)});
    return list;
}

bool isStyleScheme(int number)
{
    return number == 0 || find(number);
}

QPalette stylePalette(int number)
{
    // Starts from the style's own palette, not the application's current one, so no colour of a
    // previously applied scheme carries over.
    QPalette palette = QApplication::style() ? QApplication::style()->standardPalette() : QPalette();
    const SchemeDef* s = find(number);
    if (!s)
        return palette;
    const QPalette::ColorRole roles[12] = {QPalette::Window,      QPalette::WindowText, QPalette::Base,
                                           QPalette::AlternateBase, QPalette::Text,     QPalette::Button,
                                           QPalette::ButtonText,  QPalette::Highlight,  QPalette::HighlightedText,
                                           QPalette::ToolTipBase, QPalette::ToolTipText, QPalette::Link};
    // Fills the active, inactive and disabled groups alike; the disabled texts are replaced below,
    // so that step has to come after this loop.
    for (int i = 0; i < 12; ++i)
        palette.setColor(QPalette::All, roles[i], QColor(QString::fromLatin1(s->colours[i])));
    // Disabled texts stay readable but set apart from enabled ones.
    QColor disabled = palette.color(QPalette::Active, QPalette::WindowText);
    // The scheme's window text colour at 45 percent opacity, which lets the background show
    // through and so works on light and dark schemes.
    disabled.setAlphaF(0.45);
    for (QPalette::ColorRole role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        palette.setColor(QPalette::Disabled, role, disabled);
    return palette;
}

QString styleSheet(int number)
{
    const SchemeDef* s = find(number);
    return s ? QString::fromUtf8(s->sheet) : QString();
}

int currentStyle()
{
    return g_current;
}

} // namespace KLT

bool kx_setStyle(int number)
{
    const bool known = KLT::isStyleScheme(number);
    if (!known)
        kx_logWarning(QStringLiteral("Farbschema %1 ist unbekannt, das Standard-Farbschema wird verwendet.").arg(number));
    // An unknown number such as 7 logs a warning, applies 0 and answers false, so currentStyle
    // then gives 0.
    const int applied = known ? number : 0;
    g_current = applied;
    // Palette and sheet need a QApplication. Without one the choice is still remembered, and the
    // answer still tells whether the number was known.
    if (!qobject_cast<QApplication*>(QCoreApplication::instance()))
        return known;
    QApplication::setPalette(KLT::stylePalette(applied));
    // For scheme 0 the sheet is empty, which removes the sheet of the scheme before it.
    qApp->setStyleSheet(KLT::styleSheet(applied));
    return known;
}
