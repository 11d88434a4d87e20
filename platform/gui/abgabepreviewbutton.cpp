/*
 * Keeps one program-wide list of preview buttons and builds from it the row of buttons for a
 * dialog. Entries are registered first; entriesFor then picks those that fit the dialog's path and
 * the active case, and makeButtons turns them into widgets that post their command to the main
 * window. A row reflects the list and the case at the moment it is built and does not follow later
 * changes.
 */
#include "abgabepreviewbutton.h"

#include <platform/core/datapath.h>
#include <platform/core/personenlist.h>
#include <platform/core/projektindex.h>
#include <platform/gui/kxcommonapplication.h>
#include <platform/gui/kxwmcommand.h>

#include <QHBoxLayout>
#include <QPushButton>

namespace KLT {

namespace {

// The list is created at first use, so it is ready however early a registration comes. The
// reference lets the functions below change the list itself.
QList<AbgabePreviewbuttonServices::Entry>& registry()
{
    static QList<AbgabePreviewbuttonServices::Entry> entries;
    return entries;
}

} // namespace

void AbgabePreviewbuttonServices::registerWidgets()
{
    // Two pages with two buttons each make four entries. The same command on both pages stays
    // separate, since an entry is replaced only if path and command both agree.
    for (const char* page : {"CHECK[B]", "STEUER[M]"}) {
        registerWidget({QString::fromLatin1(page), QStringLiteral("ELSTER-Vorschau"), 1423});
        registerWidget({QString::fromLatin1(page), QStringLiteral("ELSTER-Vorschau Ehegatte/Lebenspartner"), 1424, true});
    }
}

void AbgabePreviewbuttonServices::registerWidget(const Entry& entry)
{
    QList<Entry>& all = registry();
    // Overwriting in place keeps the entry's position, and with it the order of the buttons in the
    // row.
    for (Entry& e : all)
        if (e.command == entry.command && kxPath(e.pathPrefix) == kxPath(entry.pathPrefix)) {
            e = entry;
            return;
        }
    all << entry;
}

void AbgabePreviewbuttonServices::clear()
{
    registry().clear();
}

QList<AbgabePreviewbuttonServices::Entry> AbgabePreviewbuttonServices::entries()
{
    return registry();
}

QList<AbgabePreviewbuttonServices::Entry> AbgabePreviewbuttonServices::entriesFor(const QString& dlgPath)
{
    QList<Entry> found;
    // Dialog paths are compared without regard to case.
    const kxPath path(dlgPath.toUpper());
    const PersonenList* persons = PN(ProjektIndex::activeIndex());
    // Without a person list this is false, so the spouse's entries drop out.
    const bool both = persons && persons->getBeideErklaerungenAbgabe();
    for (const Entry& e : registry())
        if (!dlgPath.isEmpty() && path.startsWith(kxPath(e.pathPrefix.toUpper())) && (!e.spouse || both))
            found << e;
    return found;
}

QWidget* AbgabePreviewbuttonServices::makeButtons(const QString& dlgPath, QWidget* parent)
{
    const QList<Entry> found = entriesFor(dlgPath);
    if (found.isEmpty())
        return nullptr;
    auto* row = new QWidget(parent);
    row->setObjectName(QStringLiteral("abgabeVorschau"));
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    for (const Entry& e : found) {
        auto* button = new QPushButton(e.text, row);
        button->setObjectName(QStringLiteral("vorschau_%1").arg(e.command));
        const quint16 command = e.command;
        // The command is copied because the entries are gone once this function returns. The main
        // window is looked up at the click, and without one the click does nothing. With the row
        // as context, the connection ends when the row is destroyed.
        QObject::connect(button, &QPushButton::clicked, row, [command] {
            if (QWidget* main = kxCommonApplication::commonMainWidget())
                KLT::global::PostQtWmCommand(*main, command, 0u);
        });
        layout->addWidget(button);
    }
    layout->addStretch(1);
    return row;
}

} // namespace KLT
