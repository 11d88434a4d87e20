/*
 * Gathers the tax numbers and the notes of the active case into one HTML text and shows it in a
 * modal dialog. html() does all the collecting: it replaces the number macros, takes the marks
 * from kxPlausiCollector in the order they come, and finds each heading through the navigation
 * tree. The constructor asks for that text once, so an open window does not follow later changes.
 */
#include "kxnotesoverview.h"

#include "kxnaviview.h"
#include "kxplausicollector.h"

#include <platform/core/projektindex.h>
#include <platform/expressions/parserreplace.h>
#include <platform/expressions/parserstruct.h>
#include <platform/services/interaction.h>
#include <platform/services/message.h>

#include <QDialogButtonBox>
#include <QTextBrowser>
#include <QVBoxLayout>

kxNotesOverview::kxNotesOverview(QWidget* parent) : QDialog(parent), m_browser(new QTextBrowser(this))
{
    setObjectName(QStringLiteral("kxNotesOverview"));
    setWindowTitle(QStringLiteral("Notizen und Lesezeichen"));
    auto* layout = new QVBoxLayout(this);
    m_browser->setObjectName(QStringLiteral("notesText"));
    m_browser->setHtml(html());
    layout->addWidget(m_browser, 1);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
    // The Close button has the reject role, so this is the signal it raises; accepted() would not
    // come from it.
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
    resize(560, 420);
}

QString kxNotesOverview::html()
{
    Steuer* steuer = GetSteuerPtr(ProjektIndex::activeIndex());
    if (!steuer)
        return QString();
    // The numbers are the taxpayer's: the context is the taxpayer's record.
    parseStruct ps(steuer, QStringLiteral("Aa_[M]\\Aa0001_"));
    const QString numbers = kx_macroPlain(kx_replaceMacroText(
        QStringLiteral("Steuernummer: $STEUERNUMMER\nIdentifikationsnummer: $IDENTIFIKATIONSNUMMER"), &ps, nullptr));
    // Escape first, then insert the break tags: the other way round the escaping would turn the
    // tags into visible text. The notes below follow the same order.
    QString out = QStringLiteral("<p>") + numbers.toHtmlEscaped().replace(QLatin1Char('\n'), QStringLiteral("<br/>"))
                  + QStringLiteral("</p>");
    QList<kxPlausiInfo> marked;
    kxPlausiCollector::collectMarkierteDialoge(marked);
    const kxNaviTree_* tree = kxNaviTree_::getTree();
    int shown = 0;
    for (const kxPlausiInfo& info : marked) {
        // A note whose record has no node, or any note while no tree is set, is still listed, with
        // its raw record path as the heading.
        const int at = tree ? tree->indexOfDataPath(info.getDBPath()) : -1;
        const QString where = at >= 0 ? tree->titlePath(at, QStringLiteral(" > ")) : info.getDBPath();
        out += QStringLiteral("<h3>") + where.toHtmlEscaped() + QStringLiteral("</h3><p>")
               + info.getDetails().toHtmlEscaped().replace(QLatin1Char('\n'), QStringLiteral("<br/>"))
               + QStringLiteral("</p>");
        ++shown;
    }
    if (!shown)
        out += QStringLiteral("<p>Dieser Fall hat noch keine Notizen. Eine Notiz schreiben Sie auf der Seite eines "
                              "Formulars mit \"Notiz...\".</p>");
    return out;
}

void kxNotesOverview::open(QWidget* parent)
{
    // html() returns an empty text without a case, so without this check the user would get a
    // blank window instead of an explanation.
    if (!GetSteuerPtr(ProjektIndex::activeIndex())) {
        KltServices::showMessage(parent, QStringLiteral("Hinweis"), QStringLiteral("Es ist kein Fall geöffnet."),
                                 KltServices::MessageIcon::Information, KLT::DialogButton::Ok, KLT::DialogButton::Ok);
        return;
    }
    kxNotesOverview dialog(parent);
    KltServices::Interaction::execDialog(&dialog);
}
