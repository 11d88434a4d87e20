/*
 * Shows the records behind a list of form pages as a table of form, field and value, and lets the
 * user edit the values with undo. showPages builds the table and keeps one Row per table row;
 * later steps find record and field through that Row, by path and not by record pointer. An entry
 * runs from the delegate's editor to setFieldText, which checks it and pushes a
 * kxFormRecordCommand; the command writes through applyValue, which stores, redraws and announces.
 * Each access goes through shownCase, so rows of a case that has been closed change nothing.
 */
#include "kxformview.h"

#include "viewerparts.h"

#include <platform/core/datenbase.h>
#include <platform/core/formpaths.h>
#include <platform/core/projektindex.h>

#include <QComboBox>
#include <QCompleter>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QStyledItemDelegate>

#include <algorithm>

using namespace kxViewerParts;

// ---------------------------------------------------------------- form view

namespace {

// Edits open in the value column: a list of the choices, else a line.
class kxFieldDelegate : public QStyledItemDelegate
{
public:
    explicit kxFieldDelegate(kxFormView* view) : QStyledItemDelegate(view), m_view(view) {}

    // Returning null for a column or row without an editable field means that no editor opens
    // there.
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem&, const QModelIndex& index) const override
    {
        const kxFieldSchema* field = fieldOf(index);
        if (!field)
            return nullptr;
        if (field->type == kxFieldType::Choice || field->type == kxFieldType::YesNo) {
            auto* box = new QComboBox(parent);
            box->addItem(QString());  // nothing chosen
            if (field->type == kxFieldType::YesNo)
                box->addItems({QStringLiteral("Ja"), QStringLiteral("Nein")});
            for (const kxFieldChoice& c : field->choices)
                box->addItem(c.text);
            // What the user types stays what was typed: completed to a
            // choice it begins, else refused by the check, never a guess.
            box->setEditable(true);
            // Typed text must not become a new entry of the list; it goes to the check in
            // setFieldText as it stands.
            box->setInsertPolicy(QComboBox::NoInsert);
            if (QCompleter* completer = box->completer()) {
                completer->setCaseSensitivity(Qt::CaseInsensitive);
                completer->setCompletionMode(QCompleter::InlineCompletion);
            }
            box->setToolTip(field->help);
            return box;
        }
        auto* line = new QLineEdit(parent);
        line->setToolTip(field->help);
        if (field->type == kxFieldType::Date)
            line->setPlaceholderText(QStringLiteral("TT.MM.JJJJ"));
        return line;
    }
    void setEditorData(QWidget* editor, const QModelIndex& index) const override
    {
        // A text refused before wins over the stored value, so the user can correct it. The test
        // is for null, not empty, because null is the answer for "nothing refused in this row".
        QString text = m_view->takeRefusedText(index.row());
        if (text.isNull())
            text = index.data(Qt::DisplayRole).toString();
        if (auto* box = qobject_cast<QComboBox*>(editor)) {
            // findText answers -1 for a text that is no choice; std::max turns that into 0, the
            // empty entry. setEditText then puts the text itself into the line, so a refused "Jx"
            // is shown as typed although no entry matches it.
            box->setCurrentIndex(std::max(0, box->findText(text)));
            box->setEditText(text);
        }
        else if (auto* line = qobject_cast<QLineEdit*>(editor))
            line->setText(text);
    }
    void setModelData(QWidget* editor, QAbstractItemModel*, const QModelIndex& index) const override
    {
        QString text;
        if (auto* box = qobject_cast<QComboBox*>(editor))
            text = box->currentText();
        else if (auto* line = qobject_cast<QLineEdit*>(editor))
            text = line->text();
        // The result is not needed here: a refusal is noted in m_rejected, where commitPendingEdit
        // reads it, and setFieldText arranges the reopening itself.
        m_view->setFieldText(index.row(), text);
    }

private:
    const kxFieldSchema* fieldOf(const QModelIndex& index) const
    {
        if (index.column() != ValueColumn || !m_view->isEditableRow(index.row()))
            return nullptr;
        // schemaAt cannot be null here, since showPages sets a fieldSchema only on rows that also
        // have a schemaEntry.
        return m_view->schemaAt(index.row())->field(m_view->fieldAt(index.row()));
    }
    kxFormView* m_view;
};

} // namespace

// One undoable change of the case made in a form view: a field's value, or a
// repeated record added or removed.
class kxFormRecordCommand : public QUndoCommand
{
public:
    enum Kind { Value, AddRecord, RemoveRecord };
    kxFormRecordCommand(kxFormView* view, Kind kind, const QString& recordPath, const QString& field = QString(),
                        const DatenTyp& before = DatenTyp(), const DatenTyp& after = DatenTyp())
        : m_view(view), m_kind(kind), m_path(recordPath), m_field(field), m_before(before), m_after(after)
    {
        setText(kind == Value ? QStringLiteral("Eingabe %1").arg(field)
                              : kind == AddRecord ? QStringLiteral("Eintrag hinzufügen") : QStringLiteral("Eintrag entfernen"));
    }
    // QUndoStack::push calls redo at once, so this also makes the change the first time, not just
    // after an undo.
    void redo() override
    {
        if (m_kind == Value)
            m_view->applyValue(m_path, m_field, m_after);
        else
            apply(m_kind == AddRecord);
    }
    void undo() override
    {
        if (m_kind == Value)
            m_view->applyValue(m_path, m_field, m_before);
        else
            apply(m_kind != AddRecord);
    }

private:
    // Adds (a copy of what was removed, or an empty record) or removes the record.
    void apply(bool add)
    {
        // With the case gone the command does nothing, but it still counts as done or undone on
        // the stack.
        Steuer* steuer = m_view->shownCase();
        if (!steuer)
            return;
        if (add) {
            // m_removed is filled by an earlier removal. Undoing a removal, or redoing an addition
            // that was undone, thus brings back the record with its contents; the first run of an
            // addition has no copy and creates an empty record.
            if (m_removed) {
                QString parentPath, name;
                Varlist::SeparatePath(m_path, parentPath, name, QLatin1Char('\\'), true);
                // A path without a backslash names a record directly below the case, so the case
                // itself is the parent. Otherwise the parent is looked up and created if need be.
                DatenBase* parent = parentPath.isEmpty() && !m_path.contains(QLatin1Char('\\'))
                                        ? steuer
                                        : steuer->GetDB(parentPath, true, true, true);
                if (parent) {
                    // The case gets a clone of its own, so the copy held by the command is not
                    // shared with the tree.
                    parent->addChild(m_removed->clone());
                    parent->SetSichernNoetig();
                }
            } else {
                steuer->GetDB(m_path, true, true, true);
            }
        } else if (DatenBase* record = steuer->GetDB(m_path)) {
            // The copy must be taken before release, as the record cannot be read afterwards and
            // undo would have nothing to restore.
            m_removed = record->clone();
            DatenBase::release(record);
        }
        // Adding or removing a record changes the number of rows and the titles, so the table is
        // read again before others are told of the change.
        m_view->reread();
        m_view->announce(m_path);
    }

    kxFormView* m_view;
    Kind m_kind;
    QString m_path;
    QString m_field;
    DatenTyp m_before;
    DatenTyp m_after;
    std::unique_ptr<DatenBase> m_removed;
};

namespace {
// One hook serves all form views. As a local static it is created at first use, so it can be set
// before any view exists.
kxFormView::ComputedPage& computedPage()
{
    static kxFormView::ComputedPage hook;
    return hook;
}
} // namespace

void kxFormView::setComputedPageHook(ComputedPage hook)
{
    computedPage() = std::move(hook);
}

kxFormView::kxFormView(QWidget* parent) : QTableWidget(0, 3, parent)
{
    setObjectName(QStringLiteral("kxFormView"));
    setHorizontalHeaderLabels({QStringLiteral("Formular"), QStringLiteral("Feld"), QStringLiteral("Wert")});
    horizontalHeader()->setStretchLastSection(true);
    horizontalHeader()->resizeSection(0, 220);
    horizontalHeader()->resizeSection(1, 320);
    verticalHeader()->hide();
    setWordWrap(false);
    // CurrentChanged opens the editor as soon as a value cell becomes current, so Tab leads
    // straight into typing in the next field.
    setEditTriggers(QAbstractItemView::CurrentChanged | QAbstractItemView::DoubleClicked
                    | QAbstractItemView::EditKeyPressed | QAbstractItemView::AnyKeyPressed);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setTabKeyNavigation(true);
    // The view does not take ownership of a delegate; the delegate is freed because its
    // constructor makes the view its parent.
    setItemDelegateForColumn(ValueColumn, new kxFieldDelegate(this));
}

kxFormView::~kxFormView() = default;

// Finds the case the rows were read from. The slot alone is not enough, since another case may be
// opened in it later: if the rows came from slot 2 with serial 7 and slot 2 now holds serial 9,
// the answer is null.
Steuer* kxFormView::shownCase() const
{
    Steuer* steuer = m_caseSlot >= 0 ? GetSteuerPtr(ProjektIndex(m_caseSlot)) : nullptr;
    return steuer && steuer->serial() == m_caseSerial ? steuer : nullptr;
}

bool kxFormView::showsActiveCase() const
{
    Steuer* active = activeCase();
    return active && m_caseSlot == ProjektIndex::activeIndex().slot() && active->serial() == m_caseSerial;
}

// Appends the table row and its Row together. Table row r and m_rows.at(r) must describe the same
// field, because the other methods use one index for both.
void kxFormView::addRow(const Row& row, const QString& title, const QString& label, const QString& value)
{
    const int r = rowCount();
    insertRow(r);
    auto* titleItem = new QTableWidgetItem(title);
    auto* labelItem = new QTableWidgetItem(label);
    auto* valueItem = new QTableWidgetItem(value);
    titleItem->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
    labelItem->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
    // The field schema alone decides whether a row can be edited; isEditableRow asks the same
    // question, so flags and check agree.
    const bool editable = row.fieldSchema != nullptr;
    valueItem->setFlags(editable ? Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsEditable
                                 : Qt::ItemIsEnabled | Qt::ItemIsSelectable);
    if (row.fieldSchema && !row.fieldSchema->help.isEmpty()) {
        labelItem->setToolTip(row.fieldSchema->help);
        valueItem->setToolTip(row.fieldSchema->help);
    }
    setItem(r, 0, titleItem);
    setItem(r, 1, labelItem);
    setItem(r, ValueColumn, valueItem);
    m_rows.append(row);
}

QString kxFormView::valueText(const Row& row) const
{
    Steuer* steuer = shownCase();
    // Looked up afresh each time, because undo and redo can remove the record and put another
    // object in its place.
    const DatenBase* record = steuer ? steuer->findDB(row.recordPath) : nullptr;
    const Variable* var = record ? record->getVar(row.field) : nullptr;
    // Empty: the value of the field it takes over from, while it has none of its own.
    if (record && row.fieldSchema && !row.fieldSchema->shownFrom.isEmpty() && (!var || var->value().toQString().isEmpty()))
        if (const Variable* older = record->getVar(row.fieldSchema->shownFrom))
            var = older;
    if (!var)
        return QString();
    return row.fieldSchema ? kxFieldCheck::format(*row.fieldSchema, var->value()) : var->value().toQString();
}

void kxFormView::showPages(const QList<Identifikator>& pages)
{
    // A caller may pass m_pages itself to read the same pages again; then there is nothing to
    // copy.
    if (&pages != &m_pages)
        m_pages = pages;
    const QList<Identifikator> shown = m_pages;
    Steuer* steuer = activeCase();
    // Read from another case than before: what could be undone belongs to
    // that one.
    if (!showsActiveCase())
        m_undo.clear();
    // Has to follow the check above: once slot and serial are those of the active case,
    // showsActiveCase() would be true and the undo steps of the former case would stay. Slot -1
    // stands for no case and makes shownCase() null.
    m_caseSlot = steuer ? ProjektIndex::activeIndex().slot() : -1;
    m_caseSerial = steuer ? steuer->serial() : 0;
    setUpdatesEnabled(false);
    setRowCount(0);
    m_rows.clear();
    // Row numbers mean something else after the rebuild, so a queued reopening of a refused field
    // must find its row no longer valid.
    m_refusedRow = -1;
    for (const Identifikator& page : shown) {
        const QString path = kxFormPaths::pathFor(page);
        const kxRecordSchema* schemaEntry = kxFormSchemas::schemaFor(path);
        // A form of a repeated record (children, employers) shows each instance.
        QList<DatenBase*> records;
        if (DatenBase* record = recordFor(page))
            records << record;
        // All instances are listed when the page's path is that of the schema itself or no record
        // was found for the page. A page that names one instance keeps just that record.
        if (schemaEntry && schemaEntry->repeat != kxRepeat::None && (records.isEmpty() || schemaEntry->path == path))
            records = kxFormPaths::instancesOf(steuer, schemaEntry->path, schemaEntry->repeat);
        else if (records.isEmpty())
            records = kxFormPaths::recordsOf(steuer, path);
        const QString base = page.getTitel().isEmpty() && schemaEntry ? schemaTitle(schemaEntry) : pageTitle(page);
        Row row;
        row.page = page;
        row.schemaEntry = schemaEntry;
        if (records.isEmpty() && schemaEntry && schemaEntry->editable() && schemaEntry->repeat == kxRepeat::None) {
            // A form the case has no record of yet: its empty fields, the record
            // is made with the first value.
            row.recordPath = path;
            for (const kxFieldSchema& f : schemaEntry->fields) {
                row.field = f.name;
                // The row points into the schema's field list and does not copy it, so the schema
                // must outlive the rows.
                row.fieldSchema = &f;
                addRow(row, base, f.label, QString());
            }
            continue;
        }
        // These rows get neither record path nor field schema and are therefore read-only. An
        // empty answer from the hook falls through to the row that says there is no data.
        if (records.isEmpty() && computedPage()) {
            const QList<QPair<QString, QString>> lines = computedPage()(page);
            for (const auto& line : lines)
                addRow(row, base, line.first, line.second);
            if (!lines.isEmpty())
                continue;
        }
        if (records.isEmpty()) {
            // A page without record data still shows, so the user sees which form it is.
            // A repeated record says how the first one is made.
            QString none = QStringLiteral("(keine Daten)");
            if (schemaEntry && schemaEntry->repeat != kxRepeat::None) {
                const QString what = schemaEntry->repeatLabel.isEmpty() ? QStringLiteral("Eintrag") : schemaEntry->repeatLabel;
                none = QStringLiteral("Noch keine Einträge – mit „%1 hinzufügen“ legen Sie einen an.").arg(what);
            }
            addRow(row, base, QString(), none);
            continue;
        }
        int count = 0;
        for (DatenBase* record : records) {
            ++count;
            // A page without a schema can still lead to records that have one, so each record is
            // then asked by its own path.
            const kxRecordSchema* own = schemaEntry ? schemaEntry : kxFormSchemas::schemaFor(record->GetPath());
            QString title = base;
            if (own && own->repeat != kxRepeat::None) {
                // The record's place among all of its kind, also on the page of one of them.
                const int at = records.size() > 1 ? -1 : kxFormPaths::instancesOf(steuer, own->path, own->repeat).indexOf(record);
                title = QStringLiteral("%1 – %2 %3").arg(base, own->repeatLabel.isEmpty() ? QStringLiteral("Eintrag")
                                                                                             : own->repeatLabel)
                            .arg(at >= 0 ? at + 1 : count);
            }
            else if (records.size() > 1 || recordFor(page) != record)
                title = QStringLiteral("%1 (%2)").arg(base).arg(record->key().nummer);
            row.recordPath = record->GetPath();
            row.schemaEntry = own;
            if (own && own->editable()) {
                for (const kxFieldSchema& f : own->fields) {
                    row.field = f.name;
                    row.fieldSchema = &f;
                    addRow(row, title, f.label, valueText(row));
                }
                continue;
            }
            // row is reused for the following records. Without the reset, one that cannot be
            // edited would inherit the field schema of an editable record before it and become
            // editable.
            row.fieldSchema = nullptr;
            for (const Variable* var : record->variables()) {
                // The row keeps the full name, while the schema is asked by the plain name; a
                // variable the schema does not know appears under its full name with its raw text.
                row.field = var->getFullName();
                // A written record's fields give the titles and the formats.
                const kxFieldSchema* f = own ? own->field(var->getName()) : nullptr;
                addRow(row, title, f ? f->label : row.field,
                       f ? kxFieldCheck::formatDisplay(*f, var->value()) : var->value().toQString());
            }
        }
    }
    // Updates were switched off above to avoid painting half-built rows. The loop must not return
    // early, or the table would stay frozen.
    setUpdatesEnabled(true);
}

bool kxFormView::selection(const Identifikator& id)
{
    clearSelection();
    bool found = false;
    for (int row = 0; row < m_rows.size(); ++row) {
        if (m_rows.at(row).page != id)
            continue;
        // The items in column 0 are not editable, so making this cell current opens no editor in
        // spite of the CurrentChanged trigger.
        if (!found)
            setCurrentCell(row, 0);
        selectRow(row);
        found = true;
    }
    return found;
}

QStringList kxFormView::rowTexts() const
{
    QStringList out;
    for (int row = 0; row < rowCount(); ++row) {
        const Row& r = m_rows.at(row);
        const QString head = r.recordPath.isEmpty() ? item(row, 0)->text() : r.recordPath;
        const QString field = r.recordPath.isEmpty() ? item(row, 1)->text() : r.field;
        out << head + QLatin1Char('\\') + field + QStringLiteral(" = ") + item(row, ValueColumn)->text();
    }
    return out;
}

// Answers the first match or -1. Paths are compared as kxPath, not as plain strings, so keep to
// that when comparing them elsewhere.
int kxFormView::rowOf(const QString& recordPath, const QString& field) const
{
    const kxPath wanted(recordPath);
    for (int row = 0; row < m_rows.size(); ++row)
        if (m_rows.at(row).field == field && kxPath(m_rows.at(row).recordPath) == wanted)
            return row;
    return -1;
}

// Any row number may be passed, also -1 or one past the end; this and the accessors below then
// answer false, empty or null.
bool kxFormView::isEditableRow(int row) const
{
    return row >= 0 && row < m_rows.size() && m_rows.at(row).fieldSchema;
}

QString kxFormView::recordPathAt(int row) const
{
    return row >= 0 && row < m_rows.size() ? m_rows.at(row).recordPath : QString();
}

QString kxFormView::fieldAt(int row) const
{
    return row >= 0 && row < m_rows.size() ? m_rows.at(row).field : QString();
}

const kxRecordSchema* kxFormView::schemaAt(int row) const
{
    return row >= 0 && row < m_rows.size() ? m_rows.at(row).schemaEntry : nullptr;
}

void kxFormView::setMessage(const QString& text)
{
    // Listeners hear of changes only, so the same refusal twice in a row sends one signal.
    if (m_message == text)
        return;
    m_message = text;
    emit messageChanged(text);
}

void kxFormView::announce(const QString& recordPath)
{
    emit caseDataChanged(recordPath);
    kxFormSchemas::notifyChanged(recordPath);
}

// Answers true when the value is stored or was already there, false when it was refused. Each
// refusal for the user sets m_rejected and a message.
bool kxFormView::setFieldText(int row, const QString& text)
{
    if (!isEditableRow(row)) {
        m_rejected = true;
        setMessage(QStringLiteral("Dieses Feld kann hier nicht geändert werden."));
        return false;
    }
    // A copy, because pushing the command runs listeners that may rebuild m_rows; a reference
    // could then dangle.
    const Row r = m_rows.at(row);
    // The page was read from a case that is open no longer: what was typed
    // there goes into no other case.
    if (!shownCase()) {
        m_rejected = true;
        setMessage(QStringLiteral("Diese Seite gehört zu einem Fall, der nicht mehr geöffnet ist; die Eingabe wurde "
                                  "nicht übernommen."));
        return false;
    }
    // A tax number must fit the state the record names.
    int taxState = 0;
    // taxState stays 0 when the field names no state field or the record has no value for it.
    if (!r.fieldSchema->stateField.isEmpty())
        if (Steuer* steuer = shownCase())
            if (const DatenBase* record = steuer->findDB(r.recordPath))
                if (const Variable* v = record->getVar(r.fieldSchema->stateField))
                    taxState = v->value().toInt();
    kxFieldCheck::Result result = kxFieldCheck::parse(*r.fieldSchema, text, taxState);
    // A share of the wage cannot be more than the wage the record holds.
    if (result.ok && r.schemaEntry)
        if (Steuer* steuer = shownCase()) {
            const QString why =
                kxFieldCheck::aboveBound(*r.schemaEntry, *r.fieldSchema, result.value, steuer->findDB(r.recordPath));
            if (!why.isEmpty()) {
                // Turned into an ordinary refusal, so that message, restored value and reopening
                // are handled once below.
                result.ok = false;
                result.error = why;
            }
        }
    if (!result.ok) {
        m_rejected = true;
        // The stored value stays and is shown again.
        setMessage(QStringLiteral("%1: %2").arg(r.fieldSchema->label, result.error));
        item(row, ValueColumn)->setText(valueText(r));
        // What the user typed in the field's editor opens again there for
        // correction (a text set otherwise has no editor to return to).
        if (state() != EditingState)
            return false;
        // Kept until the new editor fetches it through takeRefusedText. The row number also tells
        // the queued call below whether it is still wanted.
        m_refusedRow = row;
        m_refusedText = text;
        // Queued, because this runs while the view is still committing the old editor; reopening
        // must wait until the view has finished and the focus has moved.
        QMetaObject::invokeMethod(this, [this, row] {
            // In the meantime showPages may have rebuilt the table, the text may have been
            // fetched, or another row may have been refused. In each case this call is out of
            // date.
            if (m_refusedRow != row || row >= rowCount())
                return;
            if (state() == EditingState) {
                QWidget* open = indexWidget(currentIndex());
                if (currentIndex().row() == row || !open) {
                    // Still open on the refused text: nothing to hand over.
                    takeRefusedText(row);
                    return;
                }
                // Tab went on to the next field: the refused one comes first.
                closeEditor(open, QAbstractItemDelegate::NoHint);
            }
            setCurrentCell(row, ValueColumn);
            edit(model()->index(row, ValueColumn));
        }, Qt::QueuedConnection);
        return false;
    }
    // Clears the message of an earlier refusal, also when the value turns out to be unchanged.
    setMessage(QString());
    Steuer* steuer = shownCase();
    if (!steuer)
        return false;
    const DatenBase* record = steuer->findDB(r.recordPath);
    const Variable* var = record ? record->getVar(r.field) : nullptr;
    // A missing record or variable counts as an empty value, so undo can lead back to empty.
    const DatenTyp before = var ? var->value() : DatenTyp();
    // No undo step for an entry that changes nothing: leaving an empty field empty does not create
    // the record. The cell is still set again, so the text typed gives way to the usual format.
    if (before == result.value || (before.isEmptyValue() && result.value.isEmptyValue())) {
        item(row, ValueColumn)->setText(valueText(r));
        return true;
    }
    // push runs the command's redo, so the value is stored, shown and announced when this line
    // returns.
    m_undo.push(new kxFormRecordCommand(this, kxFormRecordCommand::Value, r.recordPath, r.field, before, result.value));
    return true;
}

void kxFormView::refreshValues()
{
    // The row being edited is left out: setting its item would make the view load the stored value
    // into the open editor and overwrite what the user is typing.
    const int editing = state() == EditingState ? currentIndex().row() : -1;
    for (int row = 0; row < m_rows.size(); ++row)
        if (row != editing && m_rows.at(row).fieldSchema)
            item(row, ValueColumn)->setText(valueText(m_rows.at(row)));
    emit valuesRefreshed();
}

// Hands the refused text over once. Row and text are cleared, so the next editor opened there
// starts from the stored value.
QString kxFormView::takeRefusedText(int row)
{
    if (row != m_refusedRow)
        return QString();
    m_refusedRow = -1;
    return std::exchange(m_refusedText, QString());
}

bool kxFormView::applyValue(const QString& recordPath, const QString& field, const DatenTyp& value)
{
    Steuer* steuer = shownCase();
    if (!steuer)
        return false;
    // The three flags let the missing record be created, which is how the first value of a form
    // without a record gets its place.
    DatenBase* record = steuer->GetDB(recordPath, true, true, true);
    Variable* var = record ? record->getVar(field, QString(), true) : nullptr;
    if (!var)
        return false;
    var->setValue(value);
    record->SetSichernNoetig();
    // The row may be missing, since an undo can concern a record that is not among the pages shown
    // now. The value is stored and announced all the same.
    const int row = rowOf(recordPath, field);
    if (row >= 0)
        item(row, ValueColumn)->setText(valueText(m_rows.at(row)));
    announce(recordPath);
    return true;
}

// Puts an open editor's text through the check before something else happens. True also when no
// editor is open; false when the text was refused.
bool kxFormView::commitPendingEdit(bool keepRejected)
{
    if (state() != QAbstractItemView::EditingState)
        return true;
    QWidget* editor = indexWidget(currentIndex());
    if (!editor)
        return true;
    // commitData returns nothing. The result comes back through the delegate's setModelData and
    // setFieldText, which sets m_rejected on refusal, so it must be cleared first.
    m_rejected = false;
    commitData(editor);
    const bool ok = !m_rejected;
    if (!ok && keepRejected)
        return false;  // the entry stays open with what the user typed
    closeEditor(editor, QAbstractItemDelegate::NoHint);
    return ok;
}

// Adds an instance of the same kind as the record in this row. It works from the row saying that
// there are no entries too, because that row also carries the schema.
bool kxFormView::addInstance(int row)
{
    const kxRecordSchema* schemaEntry = schemaAt(row);
    Steuer* steuer = shownCase();
    if (!schemaEntry || schemaEntry->repeat == kxRepeat::None || !steuer)
        return false;
    const QString path = kxFormPaths::nextInstancePath(steuer, schemaEntry->path, schemaEntry->repeat);
    if (path.isEmpty())
        return false;
    // Done before the push, so that a pending entry becomes an undo step of its own below the new
    // record.
    commitPendingEdit();
    // Set before the push, because the push already announces the change and listeners may ask for
    // the new path.
    m_lastAdded = path;
    m_undo.push(new kxFormRecordCommand(this, kxFormRecordCommand::AddRecord, path));
    return true;
}

bool kxFormView::removeInstance(int row)
{
    const kxRecordSchema* schemaEntry = schemaAt(row);
    // An empty path is the row of a form that has no entries yet, where there is nothing to
    // remove.
    if (!schemaEntry || schemaEntry->repeat == kxRepeat::None || recordPathAt(row).isEmpty())
        return false;
    Steuer* steuer = shownCase();
    if (!steuer || !steuer->GetDB(recordPathAt(row)))
        return false;
    m_undo.push(new kxFormRecordCommand(this, kxFormRecordCommand::RemoveRecord, recordPathAt(row)));
    return true;
}

// Walks in the direction of step and skips read-only rows: if rows 0 and 2 are editable and 1 is
// not, 0 with step 1 gives 2. A start of -1 with step 1 begins at row 0; -1 is the answer when no
// field is left.
int kxFormView::nextEditableRow(int from, int step) const
{
    for (int row = from + step; row >= 0 && row < m_rows.size(); row += step)
        if (isEditableRow(row))
            return row;
    return -1;
}

QModelIndex kxFormView::moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers)
{
    // Tab and Shift+Tab go from field to field, as in a form.
    if (action == MoveNext || action == MovePrevious) {
        const int row = nextEditableRow(currentIndex().isValid() ? currentIndex().row() : -1,
                                        action == MoveNext ? 1 : -1);
        if (row >= 0)
            return model()->index(row, ValueColumn);
        // Past the last or before the first field the cursor stays where it is and does not wrap
        // round.
        return currentIndex();
    }
    return QTableWidget::moveCursor(action, modifiers);
}

void kxFormView::keyPressEvent(QKeyEvent* event)
{
    // Enter on a field not being edited opens it.
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && state() != EditingState
        && isEditableRow(currentRow())) {
        // While an editor is open Enter is left to it and the base class, so that the entry is
        // finished and not opened again.
        edit(model()->index(currentRow(), ValueColumn));
        return;
    }
    QTableWidget::keyPressEvent(event);
}
