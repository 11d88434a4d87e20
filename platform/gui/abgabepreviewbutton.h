#pragma once
// The preview buttons of the filing pages: which page shows which button is
// registered here, and every case dialog asks the registry for the buttons
// of its path when it is built. The main window registers the program's
// buttons when it is made (registerWidgets); a button sends its command to
// the main window, which shows the preview of what would be filed.
#include <QList>
#include <QString>

class QPushButton;
class QWidget;

namespace KLT {

class AbgabePreviewbuttonServices
{
public:
    struct Entry {
        QString pathPrefix; // the dialog paths the button stands on (this path and those below it)
        QString text;
        quint16 command = 0; // sent to the main window by a click
        bool spouse = false; // only while both persons file a return each
    };

    // The program's buttons: the ELSTER preview of the taxpayer and of the
    // spouse on the pages of checking and filing and of the tax computation.
    // Registering again replaces the former registration.
    static void registerWidgets();
    // One more button; a second one of the same path and command replaces the first.
    static void registerWidget(const Entry& entry);
    static void clear();
    static QList<Entry> entries();

    // The entries for a dialog path (compared without regard to case) as
    // the active case shows them.
    static QList<Entry> entriesFor(const QString& dlgPath);
    // The buttons for the dialog path in a row of their own (parent's child),
    // null when the path has none.
    static QWidget* makeButtons(const QString& dlgPath, QWidget* parent);
};

} // namespace KLT
