#pragma once
// Runs the links of texts: "slot:///main/<slot>(QString=<argument>)" calls a
// main-window slot, web and mail addresses go to the desktop, "help:///"
// names a help page, "mbrbrowser:///<n>" opens model letter n in the
// sample-letter browser.
//
// Slot links can reach main-window actions that change or delete things, so
// they run only for the few slots the program's own texts use (allowedSlots)
// and only when the text is one of the program's own (Origin::ProgramText).
// A link from any other text (case data, downloaded news, a file's contents)
// is refused and logged.
#include <QObject>
#include <QString>
#include <QStringList>

class kxLinkAction : public QObject
{
    Q_OBJECT
public:
    enum class Origin { ProgramText, OutsideText };
    enum class Result { Done, Refused, Unknown };

    static kxLinkAction* getSingleInstanz();

    Result doLinkAction(const QString& link, Origin origin = Origin::ProgramText);

    static QStringList allowedSlots();
    // The parts of a slot link; false when the link is not one.
    static bool parseSlotLink(const QString& link, QString* slot, QString* argument, bool* hasArgument);

signals:
    // A help page was asked for ("help:///tech/import.html" gives "tech/import.html").
    void helpRequested(const QString& page);

private:
    kxLinkAction() = default;
};
