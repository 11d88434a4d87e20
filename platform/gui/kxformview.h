#pragma once
// The table of a form viewer (kxFormView): the rows of the records its pages
// name, each field's value edited in place.
#include <platform/core/identifikator.h>
#include <platform/core/kxformfield.h>

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <QTableWidget>
#include <QUndoStack>
#include <QVector>

#include <functional>

class DatenTyp;
class Steuer;

// The table of a form viewer: one row per field of each shown page. Fields
// the form set describes are edited in the value column (Tab moves to the
// next field, Enter confirms); what a user types is checked by the field's
// type, a rejected text keeps the stored value and shows a German message.
// Every change goes through the view's undo stack, marks the case changed
// and is announced (kxFormSchemas::notifyChanged). Texts of the case are shown
// as plain text.
class kxFormView : public QTableWidget
{
    Q_OBJECT
public:
    explicit kxFormView(QWidget* parent);
    ~kxFormView() override;
    // Pages that hold no record of the case but lines the program works out
    // as they are shown (the submission's checklist): the lines (label,
    // text) of a page, empty for every other page. Set at start-up.
    using ComputedPage = std::function<QList<QPair<QString, QString>>(const Identifikator& page)>;
    static void setComputedPageHook(ComputedPage hook);
    // Fills the rows from the pages' records in the active case.
    void showPages(const QList<Identifikator>& pages);
    // Reads the values of the shown pages again.
    void reread() { showPages(m_pages); }
    // Shows the case's values again in the rows (the rows and an open entry
    // stay): after the program filled fields from others. The pages that
    // show the rows follow (valuesRefreshed).
    void refreshValues();
    // Selects the rows of that page; false when it is not shown.
    bool selection(const Identifikator& id);
    // The rows' text: "record path\\variable = value" (the page title for a
    // page without record), in row order.
    QStringList rowTexts() const;

    // The row of a field of a record, -1 when not shown.
    int rowOf(const QString& recordPath, const QString& field) const;
    bool isEditableRow(int row) const;
    QString recordPathAt(int row) const;
    QString fieldAt(int row) const;
    const kxRecordSchema* schemaAt(int row) const;
    // Checks and stores the text of a row's field, as the user's entry does.
    // False (the stored value kept, the message shown) when rejected or the
    // row takes no entry.
    bool setFieldText(int row, const QString& text);
    // The entry open in the value column, stored; false when it was rejected
    // (with keepRejected the entry then stays open, else it is closed).
    bool commitPendingEdit(bool keepRejected = false);
    // The text of a refused entry, handed once to the editor that opens
    // again on its field so the user corrects it; empty for another row.
    QString takeRefusedText(int row);
    // The case the rows were read from, while it is open; null once another
    // case took its place (its slot emptied or filled anew). Every read and
    // every entry of the view goes to this case alone, never to one opened
    // after it.
    Steuer* shownCase() const;
    // The rows were read from the case open now.
    bool showsActiveCase() const;
    bool isEditing() const { return state() == QAbstractItemView::EditingState; }
    // The last message of a rejected entry (empty after a good one).
    const QString& message() const { return m_message; }

    // Repeated records of the row's page: a new instance after the last, or
    // the row's instance removed (both undoable).
    bool addInstance(int row);
    // The record the last addInstance made (empty before any).
    QString lastAddedPath() const { return m_lastAdded; }
    bool removeInstance(int row);
    QUndoStack* undoStack() { return &m_undo; }

    // Stores a value without undo step; used by the undo commands.
    bool applyValue(const QString& recordPath, const QString& field, const DatenTyp& value);

signals:
    void messageChanged(const QString& text);
    void caseDataChanged(const QString& recordPath);
    // The case's values were shown again in the rows (refreshValues).
    void valuesRefreshed();

protected:
    QModelIndex moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    struct Row {
        Identifikator page;
        QString recordPath;  // empty for the "(keine Daten)" row
        QString field;
        const kxRecordSchema* schemaEntry = nullptr;
        const kxFieldSchema* fieldSchema = nullptr;
    };
    void addRow(const Row& row, const QString& title, const QString& label, const QString& value);
    void setMessage(const QString& text);
    void announce(const QString& recordPath);
    QString valueText(const Row& row) const;
    int nextEditableRow(int from, int step) const;

    QList<Identifikator> m_pages;
    QVector<Row> m_rows;
    QUndoStack m_undo;
    QString m_lastAdded;
    QString m_message;
    // The case the rows were read from: its slot and its serial (a case read
    // anew into the slot is another case, even at the same address).
    int m_caseSlot = -1;
    quint64 m_caseSerial = 0;
    bool m_rejected = false;
    int m_refusedRow = -1;
    QString m_refusedText;
    friend class kxFormRecordCommand;
};
