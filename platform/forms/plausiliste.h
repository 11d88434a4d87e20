#pragma once
// The entry check of the open case (the plausibility list): the checks of
// the form set (FormSchema::checks) run over the case's records with the
// form engine, and the messages that pass the list's filter mode are shown
// in a list; a click on a message opens its dialog
// (kxMainWidgetFactory::openDialogByDlgPath) at the message's field.
//
// The filter mode is a set of bits (docs/formats.md, "Entry check"): which
// sources are asked and which kinds of message they may give. The buttons
// of a list (kltPlausilistenWidget::FilterButton) narrow what is shown.
//
// The list opens as a dialog (kltPlausilistenDialog) or as a flyout at the
// right edge of the main window (kltPlausilistenFlyout); of each there is at
// most one, which open() reuses and kill() closes.
#include <platform/forms/formschema.h>

#include <QDialog>
#include <QFrame>
#include <QList>
#include <QPointer>
#include <QString>

#include <functional>

class DatenBase;
class QLabel;
class QToolButton;
class QTreeWidget;
class QTreeWidgetItem;

namespace kxPlausi {

// Bits of the filter mode.
enum FilterBit : quint32 {
    FormChecks = 0x1,      // the form set's checks over the case's entries
    ElsterChecks = 0x2,    // only the ELSTER checks of the form set
    ErrorKind = 0x1000,    // messages of kind error
    ElsterKind = 0x10000,  // messages of kind ELSTER
    HintKind = 0x20000,    // hints
    TipKind = 0x40000,     // tips
};
// The sources of the form set; the program adds the others at start-up
// (setSource).
constexpr quint32 BuiltSources = FormChecks | ElsterChecks;
// Bits of the sources outside the form set's checks.
enum SourceBit : quint32 {
    CertificateNotes = 0x4,     // notes of the certificates taken over from the tax office
    TopicsNotWorkedOn = 0x10,   // topics chosen but without any entry
    PreviousYearData = 0x20,    // entries taken over from the previous year's case
    LastTransmission = 0x80,    // what the tax office refused in the last transmission
    TopicsNotMarked = 0x800,    // topics the theme choice left out
};

struct Message {
    FormCheck::Kind kind = FormCheck::Error;
    QString text;        // expanded
    QString dlgPath;     // the dialog the message opens
    QString recordPath;  // the record it was found in, empty for a check on the case
    QString field;
    QString checkId;
    int person = 3;      // 1 taxpayer, 2 spouse, 3 both
};

// Whether a check of that kind is asked for by the mode.
bool wants(quint32 filterMode, FormCheck::Kind kind);
// Whether the mode asks for a source the program builds.
bool hasBuiltSource(quint32 filterMode);
// A source outside the form set's checks: its messages for the active case
// and the person (3 both). Its messages are listed whatever kind bits the
// mode holds. An empty source removes the bit's.
using Source = std::function<QList<Message>(int person)>;
void setSource(quint32 bit, Source source);
// The messages of the checks for the case `root`, in the order of the checks
// and, within a check, of the records; person 3 keeps both persons'.
QList<Message> run(const QList<FormCheck>& checks, DatenBase* root, quint32 filterMode, int person = 3);
// An error for each value outside its field's range, or beyond the field its
// `notAbove` names (a share of the wage above the wage), for the fields
// without a check of their own: what a file, an import or a takeover brought
// in is named as a typed value would be refused.
QList<Message> boundsExceeded(const FormSchema& schema, DatenBase* root, quint32 filterMode, int person = 3);
// The same for the installed form set and the active case, followed by the
// messages of the other sources the mode asks for.
QList<Message> runForActiveCase(quint32 filterMode, int person = 3);
// The German name of a kind as the list shows it.
QString kindText(FormCheck::Kind kind);

// Hints and tips the user marked as read: kept by the program (in the case),
// asked and switched through these hooks with the message's path (its
// record, else its dialog) and its check's id. Without hooks none is read.
struct ReadState {
    std::function<bool(const QString& path, const QString& name)> isRead;
    std::function<void(const QString& path, const QString& name)> toggle;
};
void setReadState(ReadState hooks);
bool canBeRead(const Message& m);
QString readPath(const Message& m);
bool isRead(const Message& m);

} // namespace kxPlausi

class kltPlausilistenWidget : public QWidget
{
    Q_OBJECT
public:
    // Buttons of the list: which of them a list shows is its button set.
    enum FilterButton : int {
        Alle = 0x1,
        Fehler = 0x2,
        Hinweise = 0x4,
        Tipps = 0x8,
        Aktualisieren = 0x10,
        // Buttons of the topic lists; shown once the topic lists exist.
        ThemenMarkieren = 0x200,
        ThemenBearbeiten = 0x400,
        ThemenDrucken = 0x800,
    };

    kltPlausilistenWidget(QWidget* parent, const QString& title, quint32 filterMode, int buttons, bool first,
                          int person);

    void setup(const QString& title, quint32 filterMode, int buttons, bool first, int person);
    quint32 filterMode() const { return m_filterMode; }
    int buttons() const { return m_buttons; }
    QString title() const;
    // Runs the checks again and fills the rows.
    void refresh();
    const QList<kxPlausi::Message>& messages() const { return m_messages; }
    // The rows shown (after the button filter): "<kind>: <text> – <dialog title>".
    QStringList rowTexts() const;
    QTreeWidget* list() const { return m_list; }
    QToolButton* button(FilterButton which) const;
    // Opens the dialog of the shown row, as a click does; false when none opened.
    bool activateRow(int row);
    // The read mark of a shown hint or tip (column "Gelesen"), as its
    // check box sets it; false for a row that takes no mark.
    bool setRowRead(int row, bool read);
    bool isRowRead(int row) const;

signals:
    void messageActivated(const QString& dlgPath);

private:
    void fill();

    QLabel* m_title;
    QLabel* m_notice;
    QTreeWidget* m_list;
    QList<QToolButton*> m_buttonWidgets;
    QList<kxPlausi::Message> m_messages;
    quint32 m_filterMode = 0;
    int m_buttons = 0;
    int m_shown = kltPlausilistenWidget::Alle;
    int m_person = 3;
    bool m_first = false;
    bool m_filling = false;
};

class kltPlausilistenDialog : public QDialog
{
    Q_OBJECT
public:
    // Opens the list as a dialog (or fills the open one anew) and shows it.
    static kltPlausilistenDialog* open(QWidget* parent, const QString& title, quint32 filterMode, int buttons,
                                       bool first, bool modal, int person);
    static void kill();
    static kltPlausilistenDialog* instance();
    // The filter mode of the open dialog, 0 when none is open.
    static quint32 GetFiltermode();
    kltPlausilistenWidget* widget() const { return m_widget; }

private:
    explicit kltPlausilistenDialog(QWidget* parent);
    kltPlausilistenWidget* m_widget;
};

class kltPlausilistenFlyout : public QFrame
{
    Q_OBJECT
public:
    // Opens the list as a flyout at the right edge of the parent window (or
    // fills the open one anew). The title is rich text.
    static kltPlausilistenFlyout* open(QWidget* parent, const QString& title, quint32 filterMode, int buttons,
                                       bool first, bool modal, int person);
    // Closes the open flyout; the program calls it when a case ends.
    static void kill();
    static kltPlausilistenFlyout* instance();
    static quint32 GetFiltermode();
    kltPlausilistenWidget* widget() const { return m_widget; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    explicit kltPlausilistenFlyout(QWidget* parent);
    void place();
    kltPlausilistenWidget* m_widget;
};
