#include "viewers.h"
#include "formpagewindow.h"

#include "kxformpage.h"
#include "kxnaviview.h"

#include <platform/widgets/infocenter.h>
#include "kxnotedialog.h"

#include "kxmainwindow.h"

#include <platform/core/datapath.h>
#include <platform/core/datenbase.h>
#include <platform/expressions/parserreplace.h>
#include <platform/core/projektindex.h>
#include <platform/services/dialogowner.h>
#include <platform/services/interaction.h>
#include <platform/services/literaltext.h>
#include <platform/services/message.h>
#include <platform/system/log.h>

#include <QAction>
#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QCompleter>
#include <QHash>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QApplication>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QShortcut>
#include <QStackedWidget>
#include <QStyledItemDelegate>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <QVBoxLayout>

#include <algorithm>
#include <utility>

// ---------------------------------------------------------------- form content

FormularSeite::~FormularSeite() = default;

int FormularSeite::delAnlage(int formNr)
{
    const int before = m_anlagen.size();
    m_anlagen.erase(std::remove_if(m_anlagen.begin(), m_anlagen.end(),
                                   [formNr](const Identifikator& id) { return id.getFormNr() == formNr; }),
                    m_anlagen.end());
    return before - m_anlagen.size();
}

void FormularSeite::addAnlage(int formNr, DatenBase* data, int)
{
    Identifikator id(formNr, 0, BESITZER_BEIDE, 1, 0);
    if (data && kxFormPaths::pathFor(id).isEmpty())
        id.setName(data->GetPath());
    m_anlagen.append(id);
}

FormularTypeBase::~FormularTypeBase() = default;

bool FormularTypeBase::containsPage(const Identifikator& id) const
{
    return m_pages.contains(id);
}

FormularSeite* FormularType::AllgAnlagen(int besitzer)
{
    if (besitzer == BESITZER_STPFL || besitzer == BESITZER_EHEGATTE)
        return &m_anlagen[besitzer - 1];
    return &m_anlagen[2];
}

// ---------------------------------------------------------------- form paths

namespace {
DatenBase* recordFor(const Identifikator& id)
{
    Steuer* steuer = GetSteuerPtr(ProjektIndex::activeIndex());
    const QString path = kxFormPaths::pathFor(id);
    if (!steuer || path.isEmpty())
        return nullptr;
    return steuer->GetDB(path);
}

// A schema title may speak of the case's persons ("$STEUERPFLICHTIGER"):
// its macros are expanded for the active case, as plain text.
QString schemaTitle(const kxRecordSchema* schemaEntry)
{
    const QString& title = schemaEntry->title;
    if (!title.contains(QLatin1Char('$')))
        return title;
    return kx_macroPlain(kx_replaceMacroText(title, nullptr, nullptr));
}

QString pageTitle(const Identifikator& id)
{
    if (!id.getTitel().isEmpty())
        return id.getTitel().contains(QLatin1Char('$')) ? kx_macroPlain(kx_replaceMacroText(id.getTitel(), nullptr, nullptr))
                                                        : id.getTitel();
    const QString path = kxFormPaths::pathFor(id);
    return path.isEmpty() ? QStringLiteral("Formular %1").arg(id.getFormNr()) : path;
}
} // namespace

// ---------------------------------------------------------------- form view

namespace {

Steuer* activeCase()
{
    return GetSteuerPtr(ProjektIndex::activeIndex());
}

constexpr int ValueColumn = 2;

// Edits open in the value column: a list of the choices, else a line.
class kxFieldDelegate : public QStyledItemDelegate
{
public:
    explicit kxFieldDelegate(kxFormView* view) : QStyledItemDelegate(view), m_view(view) {}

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
        QString text = m_view->takeRefusedText(index.row());
        if (text.isNull())
            text = index.data(Qt::DisplayRole).toString();
        if (auto* box = qobject_cast<QComboBox*>(editor)) {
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
        m_view->setFieldText(index.row(), text);
    }

private:
    const kxFieldSchema* fieldOf(const QModelIndex& index) const
    {
        if (index.column() != ValueColumn || !m_view->isEditableRow(index.row()))
            return nullptr;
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
        Steuer* steuer = activeCase();
        if (!steuer)
            return;
        if (add) {
            if (m_removed) {
                QString parentPath, name;
                Varlist::SeparatePath(m_path, parentPath, name, QLatin1Char('\\'), true);
                DatenBase* parent = parentPath.isEmpty() && !m_path.contains(QLatin1Char('\\'))
                                        ? steuer
                                        : steuer->GetDB(parentPath, true, true, true);
                if (parent) {
                    parent->addChild(m_removed->clone());
                    parent->SetSichernNoetig();
                }
            } else {
                steuer->GetDB(m_path, true, true, true);
            }
        } else if (DatenBase* record = steuer->GetDB(m_path)) {
            m_removed = record->clone();
            DatenBase::release(record);
        }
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

kxFormView::kxFormView(QWidget* parent) : QTableWidget(0, 3, parent)
{
    setObjectName(QStringLiteral("kxFormView"));
    setHorizontalHeaderLabels({QStringLiteral("Formular"), QStringLiteral("Feld"), QStringLiteral("Wert")});
    horizontalHeader()->setStretchLastSection(true);
    horizontalHeader()->resizeSection(0, 220);
    horizontalHeader()->resizeSection(1, 320);
    verticalHeader()->hide();
    setWordWrap(false);
    setEditTriggers(QAbstractItemView::CurrentChanged | QAbstractItemView::DoubleClicked
                    | QAbstractItemView::EditKeyPressed | QAbstractItemView::AnyKeyPressed);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setTabKeyNavigation(true);
    setItemDelegateForColumn(ValueColumn, new kxFieldDelegate(this));
}

kxFormView::~kxFormView() = default;

void kxFormView::addRow(const Row& row, const QString& title, const QString& label, const QString& value)
{
    const int r = rowCount();
    insertRow(r);
    auto* titleItem = new QTableWidgetItem(title);
    auto* labelItem = new QTableWidgetItem(label);
    auto* valueItem = new QTableWidgetItem(value);
    titleItem->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
    labelItem->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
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
    Steuer* steuer = activeCase();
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
    if (&pages != &m_pages)
        m_pages = pages;
    const QList<Identifikator> shown = m_pages;
    m_case = activeCase();
    setUpdatesEnabled(false);
    setRowCount(0);
    m_rows.clear();
    m_refusedRow = -1;
    Steuer* steuer = activeCase();
    for (const Identifikator& page : shown) {
        const QString path = kxFormPaths::pathFor(page);
        const kxRecordSchema* schemaEntry = kxFormSchemas::schemaFor(path);
        // A form of a repeated record (children, employers) shows each instance.
        QList<DatenBase*> records;
        if (DatenBase* record = recordFor(page))
            records << record;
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
                row.fieldSchema = &f;
                addRow(row, base, f.label, QString());
            }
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
            row.fieldSchema = nullptr;
            for (const Variable* var : record->variables()) {
                row.field = var->getFullName();
                // A written record's fields give the titles and the formats.
                const kxFieldSchema* f = own ? own->field(var->getName()) : nullptr;
                addRow(row, title, f ? f->label : row.field,
                       f ? kxFieldCheck::formatDisplay(*f, var->value()) : var->value().toQString());
            }
        }
    }
    setUpdatesEnabled(true);
}

bool kxFormView::selection(const Identifikator& id)
{
    clearSelection();
    bool found = false;
    for (int row = 0; row < m_rows.size(); ++row) {
        if (m_rows.at(row).page != id)
            continue;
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

int kxFormView::rowOf(const QString& recordPath, const QString& field) const
{
    const kxPath wanted(recordPath);
    for (int row = 0; row < m_rows.size(); ++row)
        if (m_rows.at(row).field == field && kxPath(m_rows.at(row).recordPath) == wanted)
            return row;
    return -1;
}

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

bool kxFormView::setFieldText(int row, const QString& text)
{
    if (!isEditableRow(row)) {
        m_rejected = true;
        setMessage(QStringLiteral("Dieses Feld kann hier nicht geändert werden."));
        return false;
    }
    const Row r = m_rows.at(row);
    // A tax number must fit the state the record names.
    int taxState = 0;
    if (!r.fieldSchema->stateField.isEmpty())
        if (Steuer* steuer = activeCase())
            if (const DatenBase* record = steuer->findDB(r.recordPath))
                if (const Variable* v = record->getVar(r.fieldSchema->stateField))
                    taxState = v->value().toInt();
    kxFieldCheck::Result result = kxFieldCheck::parse(*r.fieldSchema, text, taxState);
    // A share of the wage cannot be more than the wage the record holds.
    if (result.ok && r.schemaEntry)
        if (Steuer* steuer = activeCase()) {
            const QString why =
                kxFieldCheck::aboveBound(*r.schemaEntry, *r.fieldSchema, result.value, steuer->findDB(r.recordPath));
            if (!why.isEmpty()) {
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
        m_refusedRow = row;
        m_refusedText = text;
        QMetaObject::invokeMethod(this, [this, row] {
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
    setMessage(QString());
    Steuer* steuer = activeCase();
    if (!steuer)
        return false;
    const DatenBase* record = steuer->findDB(r.recordPath);
    const Variable* var = record ? record->getVar(r.field) : nullptr;
    const DatenTyp before = var ? var->value() : DatenTyp();
    if (before == result.value || (before.isEmptyValue() && result.value.isEmptyValue())) {
        item(row, ValueColumn)->setText(valueText(r));
        return true;
    }
    m_undo.push(new kxFormRecordCommand(this, kxFormRecordCommand::Value, r.recordPath, r.field, before, result.value));
    return true;
}

void kxFormView::refreshValues()
{
    const int editing = state() == EditingState ? currentIndex().row() : -1;
    for (int row = 0; row < m_rows.size(); ++row)
        if (row != editing && m_rows.at(row).fieldSchema)
            item(row, ValueColumn)->setText(valueText(m_rows.at(row)));
}

QString kxFormView::takeRefusedText(int row)
{
    if (row != m_refusedRow)
        return QString();
    m_refusedRow = -1;
    return std::exchange(m_refusedText, QString());
}

bool kxFormView::applyValue(const QString& recordPath, const QString& field, const DatenTyp& value)
{
    Steuer* steuer = activeCase();
    if (!steuer)
        return false;
    DatenBase* record = steuer->GetDB(recordPath, true, true, true);
    Variable* var = record ? record->getVar(field, QString(), true) : nullptr;
    if (!var)
        return false;
    var->setValue(value);
    record->SetSichernNoetig();
    const int row = rowOf(recordPath, field);
    if (row >= 0)
        item(row, ValueColumn)->setText(valueText(m_rows.at(row)));
    announce(recordPath);
    return true;
}

bool kxFormView::commitPendingEdit(bool keepRejected)
{
    if (state() != QAbstractItemView::EditingState)
        return true;
    QWidget* editor = indexWidget(currentIndex());
    if (!editor)
        return true;
    m_rejected = false;
    commitData(editor);
    const bool ok = !m_rejected;
    if (!ok && keepRejected)
        return false;  // the entry stays open with what the user typed
    closeEditor(editor, QAbstractItemDelegate::NoHint);
    return ok;
}

bool kxFormView::addInstance(int row)
{
    const kxRecordSchema* schemaEntry = schemaAt(row);
    Steuer* steuer = activeCase();
    if (!schemaEntry || schemaEntry->repeat == kxRepeat::None || !steuer)
        return false;
    const QString path = kxFormPaths::nextInstancePath(steuer, schemaEntry->path, schemaEntry->repeat);
    if (path.isEmpty())
        return false;
    commitPendingEdit();
    m_lastAdded = path;
    m_undo.push(new kxFormRecordCommand(this, kxFormRecordCommand::AddRecord, path));
    return true;
}

bool kxFormView::removeInstance(int row)
{
    const kxRecordSchema* schemaEntry = schemaAt(row);
    if (!schemaEntry || schemaEntry->repeat == kxRepeat::None || recordPathAt(row).isEmpty())
        return false;
    Steuer* steuer = activeCase();
    if (!steuer || !steuer->GetDB(recordPathAt(row)))
        return false;
    m_undo.push(new kxFormRecordCommand(this, kxFormRecordCommand::RemoveRecord, recordPathAt(row)));
    return true;
}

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
        return currentIndex();
    }
    return QTableWidget::moveCursor(action, modifiers);
}

void kxFormView::keyPressEvent(QKeyEvent* event)
{
    // Enter on a field not being edited opens it.
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && state() != EditingState
        && isEditableRow(currentRow())) {
        edit(model()->index(currentRow(), ValueColumn));
        return;
    }
    QTableWidget::keyPressEvent(event);
}

// ---------------------------------------------------------------- form viewer

namespace {
// The entry "… entfernen" removes: the one whose page is shown, else the one
// chosen in the navigation, else the one being edited or the only one
// shown; empty when none.
QString removalTarget(const QWidget* app, const kxFormView* m_view, const QList<Identifikator>& m_lastPages,
                      bool m_developerView, int m_pageRow)
{
    if (m_developerView)
        return m_view->recordPathAt(m_view->currentRow());
    // The view's path of an entry of a repeated record it shows; empty when none.
    const auto entryShown = [m_view](const QString& path) {
        if (path.isEmpty())
            return QString();
        const kxPath wanted(path);
        for (int row = 0; row < m_view->rowCount(); ++row)
            if (m_view->isEditableRow(row) && !m_view->recordPathAt(row).isEmpty()
                && kxPath(m_view->recordPathAt(row)) == wanted) {
                const kxRecordSchema* kind = m_view->schemaAt(row);
                return kind && kind->repeat != kxRepeat::None ? m_view->recordPathAt(row) : QString();
            }
        return QString();
    };
    // One entry's own page: that entry (the list of a kind is named by the
    // kind's path, which is also its first entry's).
    if (m_lastPages.size() == 1) {
        const QString name = m_lastPages.first().getName();
        const kxRecordSchema* kind = name.isEmpty() ? nullptr : kxFormSchemas::schemaFor(name);
        if (kind && name != kind->path)
            if (const QString own = entryShown(name); !own.isEmpty())
                return own;
    }
    // The entry the navigation has chosen, when the page shows it.
    if (QWidget* top = app->window())
        for (kxNaviView* navi : top->findChildren<kxNaviView*>()) {
            QTreeWidgetItem* item = navi->treeWidget()->currentItem();
            const kxNaviNode* node = item ? navi->nodeById(item->data(0, Qt::UserRole).toInt()) : nullptr;
            const kxRecordSchema* kind = node && !node->dataPath.isEmpty() ? kxFormSchemas::schemaFor(node->dataPath) : nullptr;
            if (kind && node->dataPath != kind->path)  // the kind's node names no entry
                if (const QString chosen = entryShown(node->dataPath); !chosen.isEmpty())
                    return chosen;
        }
    // Else the entry of the field being edited, or the only one shown.
    if (const QString edited = entryShown(m_view->recordPathAt(m_pageRow)); !edited.isEmpty())
        return edited;
    QStringList shown;
    for (int row = 0; row < m_view->rowCount(); ++row)
        if (const QString entry = entryShown(m_view->recordPathAt(row)); !entry.isEmpty() && !shown.contains(entry))
            shown << entry;
    return shown.size() == 1 ? shown.first() : QString();
}

QString entryName(const QWidget* app, const QString& recordPath)
{
    // As the navigation names it: "Konto 2: Girokonto" (the entry's own
    // node, the deepest, not its kind's that shares the first one's path).
    QString title;
    if (QWidget* top = app->window())
        for (kxNaviView* navi : top->findChildren<kxNaviView*>())
            for (QTreeWidgetItemIterator it(navi->treeWidget()); *it; ++it)
                if (const kxNaviNode* node = navi->nodeById((*it)->data(0, Qt::UserRole).toInt()))
                    if (!node->dataPath.isEmpty() && kxPath(node->dataPath) == kxPath(recordPath))
                        title = node->title;
    if (!title.isEmpty())
        return title;
    const kxRecordSchema* kind = kxFormSchemas::schemaFor(recordPath);
    const QString what = kind && !kind->repeatLabel.isEmpty() ? kind->repeatLabel : QStringLiteral("Eintrag");
    Steuer* steuer = activeCase();
    DatenBase* record = steuer ? steuer->GetDB(recordPath) : nullptr;
    const int at = kind && record ? kxFormPaths::instancesOf(steuer, kind->path, kind->repeat).indexOf(record) : -1;
    return at >= 0 ? QStringLiteral("%1 %2").arg(what).arg(at + 1) : what;
}
} // namespace

FormularApp::FormularApp(ViewControllerBase* controller, int viewerType, QWidget* parent)
    : QWidget(parent), m_controller(controller), m_viewerType(viewerType)
{
    setObjectName(QStringLiteral("FormularApp%1").arg(viewerType));
    auto* layout = new QVBoxLayout(this);
    m_title = new QLabel(this);
    m_title->setObjectName(QStringLiteral("formTitle"));
    m_title->setTextFormat(Qt::PlainText);
    // Several forms' titles wrap rather than widen the window beyond the screen.
    m_title->setWordWrap(true);
    m_view = new kxFormView(this);
    m_message = new QLabel(this);
    m_message->setObjectName(QStringLiteral("formMessage"));
    m_message->setTextFormat(Qt::PlainText);
    m_message->setWordWrap(true);
    m_message->setStyleSheet(QStringLiteral("color: #b00020;"));
    m_message->hide();
    m_add = new QPushButton(QStringLiteral("Eintrag hinzufügen"), this);
    m_add->setObjectName(QStringLiteral("formAdd"));
    m_remove = new QPushButton(QStringLiteral("Eintrag entfernen"), this);
    m_remove->setObjectName(QStringLiteral("formRemove"));
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(m_add);
    buttons->addWidget(m_remove);
    buttons->addStretch(1);
    // The note of the page the current row belongs to.
    auto* note = new QPushButton(QStringLiteral("Notiz..."), this);
    note->setObjectName(QStringLiteral("formNote"));
    buttons->addWidget(note);
    connect(note, &QPushButton::clicked, this, [this] {
        QString record = m_view->recordPathAt(currentRow());
        for (int row = 0; record.isEmpty() && row < m_view->rowCount(); ++row)
            record = m_view->recordPathAt(row);
        if (record.isEmpty() && !m_lastPages.isEmpty())
            record = kxFormPaths::pathFor(m_lastPages.first());
        kxNoteDialog::editNote(this, record);
    });
    layout->addWidget(m_title);
    layout->addLayout(buttons);
    // The pages as the user sees them; the table behind them for developers.
    m_pageArea = new QScrollArea(this);
    m_pageArea->setObjectName(QStringLiteral("formPages"));
    m_pageArea->setWidgetResizable(true);
    m_pageArea->setFrameShape(QFrame::NoFrame);
    // The page fits the width (its labels wrap): no value column behind a scroll bar.
    m_pageArea->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    connect(m_pageArea->horizontalScrollBar(), &QScrollBar::valueChanged, this, [this](int value) {
        if (value != 0)
            m_pageArea->horizontalScrollBar()->setValue(0);
    });
    m_pageBox = new QWidget;
    m_pageLayout = new QVBoxLayout(m_pageBox);
    m_pageLayout->setContentsMargins(4, 4, 4, 4);
    m_pageLayout->addStretch(1);
    m_pageArea->setWidget(m_pageBox);
    m_stack = new QStackedWidget(this);
    m_stack->addWidget(m_pageArea);
    m_stack->addWidget(m_view);
    layout->addWidget(m_stack, 1);
    layout->addWidget(m_message);
    auto* developer = new QShortcut(QKeySequence(QStringLiteral("Ctrl+Shift+T")), this);
    developer->setContext(Qt::WidgetWithChildrenShortcut);
    connect(developer, &QShortcut::activated, this, [this] { setDeveloperView(!m_developerView); });
    // The focused field of a page is the row the buttons (add, remove, note) act on.
    m_focusWatch = connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) {
        for (const QPointer<kxFormPage>& page : qAsConst(m_formPages)) {
            if (!page || !now || !page->isAncestorOf(now))
                continue;
            QString field;
            for (QWidget* w = now; w && w != page; w = w->parentWidget())
                if (page->getControl(w->objectName()) == w)
                    field = w->objectName();
            m_pageRow = m_view->rowOf(page->recordPath(), field);
            if (m_pageRow < 0)
                for (int row = 0; row < m_view->rowCount() && m_pageRow < 0; ++row)
                    if (m_view->recordPathAt(row) == page->recordPath())
                        m_pageRow = row;
            updateButtons();
            return;
        }
    });

    auto* undo = m_view->undoStack()->createUndoAction(this, QStringLiteral("Rückgängig"));
    undo->setShortcut(QKeySequence::Undo);
    undo->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    auto* redo = m_view->undoStack()->createRedoAction(this, QStringLiteral("Wiederholen"));
    redo->setShortcut(QKeySequence::Redo);
    redo->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    addAction(undo);
    addAction(redo);

    connect(m_view, &kxFormView::messageChanged, this, [this](const QString& text) {
        m_message->setText(text);
        m_message->setVisible(!text.isEmpty());
    });
    connect(m_add, &QPushButton::clicked, this, [this] {
        const int row = currentRow() >= 0 ? currentRow() : 0;
        const kxRecordSchema* kind = m_view->schemaAt(row);
        const bool added = m_view->addInstance(row);
        if (!added || m_developerView || !kind) {
            updatePages();
            updateButtons();
            return;
        }
        // The new entry, empty, takes the input in its first field: what is
        // typed next goes into it, never into the entry shown before. Shown
        // from an entry's own page (as its navigation node opens it), it
        // gets a page of its own; the form of all entries shows it last.
        // The navigation chooses its node.
        const QString added_ = m_view->lastAddedPath();
        // (The first entry of an indexed kind names its index, "…_[0]": its
        // path is the kind's, its page is its own.)
        const QString shownName = m_lastPages.size() == 1 ? m_lastPages.first().getName() : QString();
        const bool entryPage = !shownName.isEmpty() && shownName != kind->path;
        if (entryPage) {
            Identifikator page(kind->formNr, 0, BESITZER_BEIDE, 3, 0);
            page.setName(added_);
            declSlist<Identifikator> pages;
            pages.append(new Identifikator(page));
            showPages(pages);
            pages.deleteAll();
        } else {
            updatePages();
        }
        if (!focusField(added_))
            for (int i = m_formPages.size() - 1; i >= 0; --i)
                if (m_formPages.at(i) && m_formPages.at(i)->schema() == kind) {
                    focusField(m_formPages.at(i)->recordPath());
                    break;
                }
        if (QWidget* top = window())
            for (kxNaviView* navi : top->findChildren<kxNaviView*>())
                navi->selectDataPath(added_);
        updateButtons();
    });
    connect(m_remove, &QPushButton::clicked, this, [this] {
        // The entry chosen (its page, or its node in the navigation) goes,
        // after the user confirms it, never just the one a field has the focus in.
        const QString target = removalTarget(this, m_view, m_lastPages, m_developerView, m_pageRow);
        const kxRecordSchema* kind = target.isEmpty() ? nullptr : kxFormSchemas::schemaFor(target);
        int row = -1;
        for (int r = 0; r < m_view->rowCount() && row < 0; ++r)
            if (m_view->recordPathAt(r) == target && m_view->isEditableRow(r))
                row = r;
        if (row < 0 || !kind) {
            updateButtons();
            return;
        }
        const QString what = kind->repeatLabel.isEmpty() ? QStringLiteral("Eintrag") : kind->repeatLabel;
        const QString name = entryName(this, target);
        if (KltServices::Message::yesNoQuestion(
                this, QStringLiteral("%1 entfernen").arg(what),
                QStringLiteral("Möchten Sie „%1“ mit allen Angaben entfernen?").arg(KltServices::literalText(name)))
            != KLT::DialogButton::Yes)
            return;
        const bool ownPage = m_lastPages.size() == 1 && kxPath(kxFormPaths::pathFor(m_lastPages.first())) == kxPath(target);
        if (!m_view->removeInstance(row))
            return;
        m_pageRow = -1;
        if (ownPage && !m_developerView) {
            // Its own page is gone with it: the page of all entries of the kind follows.
            Identifikator all(m_lastPages.first().getFormNr(), 0, BESITZER_BEIDE, 3, 0);
            declSlist<Identifikator> pages;
            pages.append(new Identifikator(all));
            showPages(pages);
            pages.deleteAll();
        } else {
            updatePages();
        }
        updateButtons();
    });
    connect(m_view, &QTableWidget::currentCellChanged, this, [this] { updateButtons(); });
    updateButtons();
}

QDialog* kxShowFormPageInFrontOf(QWidget* owner, const Identifikator& page, int viewerType, const QString& title)
{
    auto* dialog = new QDialog(owner);
    dialog->setObjectName(QStringLiteral("formPageWindow"));
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setWindowTitle(title);
    auto* layout = new QVBoxLayout(dialog);
    auto* app = new FormularApp(nullptr, viewerType, dialog);
    layout->addWidget(app, 1);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, dialog);
    buttons->button(QDialogButtonBox::Close)->setText(QStringLiteral("Schließen"));
    QObject::connect(buttons, &QDialogButtonBox::rejected, dialog, &QDialog::close);
    layout->addWidget(buttons);
    declSlist<Identifikator> pages;
    pages.append(new Identifikator(page));
    app->showPages(pages);
    pages.deleteAll();
    dialog->resize(720, 560);
    KltServices::Interaction::showWindow(dialog);
    return dialog;
}

FormularApp::~FormularApp()
{
    // Closing the widget moves the focus; its pages are gone by then.
    disconnect(m_focusWatch);
}

int FormularApp::currentRow() const
{
    return m_developerView ? m_view->currentRow() : m_pageRow;
}

QList<kxFormPage*> FormularApp::formPages() const
{
    QList<kxFormPage*> out;
    for (const QPointer<kxFormPage>& page : m_formPages)
        if (page)
            out << page.data();
    return out;
}

void FormularApp::setDeveloperView(bool on)
{
    if (on == m_developerView)
        return;
    if (on) {
        m_view->reread();
    } else {
        m_view->commitPendingEdit();
        updatePages();
    }
    m_developerView = on;
    m_stack->setCurrentWidget(on ? static_cast<QWidget*>(m_view) : m_pageArea);
    updateButtons();
}

void FormularApp::updatePages()
{
    // The table's rows, grouped by record in their order: one page each.
    struct Group {
        QString recordPath;
        QString heading;
        const kxRecordSchema* schema = nullptr;
        QList<kxFormPage::Entry> entries;
        QString key;
    };
    QList<Group> groups;
    for (int row = 0; row < m_view->rowCount(); ++row) {
        const QString path = m_view->recordPathAt(row);
        const QString heading = m_view->item(row, 0)->text();
        const bool editable = m_view->isEditableRow(row);
        if (groups.isEmpty() || groups.last().recordPath != path || groups.last().heading != heading) {
            Group g;
            g.recordPath = path;
            g.heading = heading;
            g.schema = editable ? m_view->schemaAt(row) : nullptr;
            groups << g;
        }
        Group& g = groups.last();
        if (!editable)
            g.entries << kxFormPage::Entry{m_view->fieldAt(row), m_view->item(row, 1)->text(),
                                           m_view->item(row, ValueColumn)->text()};
        g.key += QLatin1Char('|') + m_view->fieldAt(row) + QLatin1Char('=')
                 + (editable ? QString() : m_view->item(row, ValueColumn)->text());
    }
    QStringList keys;
    for (const Group& g : qAsConst(groups))
        keys << g.recordPath + QLatin1Char('#') + g.heading + g.key;
    if (keys == m_pageKeys && m_formPages.size() == groups.size()) {
        for (const QPointer<kxFormPage>& page : qAsConst(m_formPages))
            if (page)
                page->reread();
        return;
    }
    // The field being edited keeps the focus on the new pages; a user
    // working in the form (or nowhere yet) starts at its first field.
    QWidget* focus = QApplication::focusWidget();
    const bool inForm = !focus || isAncestorOf(focus);
    QString focusRecord, focusName;
    for (const QPointer<kxFormPage>& page : qAsConst(m_formPages))
        if (page && focus && page->isAncestorOf(focus)) {
            focusRecord = page->recordPath();
            for (const QString& name : page->valueControls())
                if (page->getControl(name) == focus || page->getControl(name)->isAncestorOf(focus))
                    focusName = name;
        }
    m_pageKeys = keys;
    for (const QPointer<kxFormPage>& page : qAsConst(m_formPages))
        delete page.data();
    m_formPages.clear();
    m_pageRow = -1;
    for (const Group& g : qAsConst(groups)) {
        auto* page = new kxFormPage(m_view, g.recordPath, g.schema, g.heading, g.entries, groups.size() > 1, m_pageBox);
        m_pageLayout->insertWidget(m_pageLayout->count() - 1, page);
        // Shown at once, not when the loop comes round: the focus may go into it now.
        if (m_pageBox->isVisible())
            page->setVisible(true);
        m_formPages << page;
    }
    if (m_developerView || !inForm)
        return;
    for (kxFormPage* page : formPages())
        if (page->recordPath() == focusRecord && page->getControl(focusName)) {
            page->getControl(focusName)->setFocus(Qt::OtherFocusReason);
            return;
        }
    focusField(focusRecord);
}

void FormularApp::showPageHelp()
{
    // The help column speaks of the page shown: the focused field's help,
    // else the page's first field's, never a field of the page before.
    QWidget* top = window();
    if (!top || m_developerView)
        return;
    QWidget* focus = QApplication::focusWidget();
    for (QWidget* w = focus; w && w != this; w = w->parentWidget())
        if (w->property(zWinDialog::helpProperty()).isValid())
            return; // the watch of the focus has shown it already
    QString help;
    for (kxFormPage* page : formPages())
        if (QWidget* first = page->getControl(page->firstInTabOrder())) {
            help = first->property(zWinDialog::helpProperty()).toString();
            break;
        }
    for (KLT::InfocenterTooltipp* column : top->findChildren<KLT::InfocenterTooltipp*>())
        column->setText(help);
}

bool FormularApp::focusField(const QString& recordPath, const QString& field)
{
    for (kxFormPage* page : formPages()) {
        if (!recordPath.isEmpty() && page->recordPath() != recordPath)
            continue;
        const QStringList names = page->valueControls();
        if (names.isEmpty())
            continue;
        QWidget* w = page->getControl(field.isEmpty() ? page->firstInTabOrder() : field);
        if (!w)
            continue;
        w->setFocus(Qt::OtherFocusReason);
        m_pageArea->ensureWidgetVisible(w);
        return true;
    }
    return false;
}

void FormularApp::updateButtons()
{
    const int row = currentRow() >= 0 ? currentRow() : 0;
    const kxRecordSchema* schemaEntry = m_view->schemaAt(row);
    // A read-only record (no fields to fill in) gets no entries added here.
    const bool repeated = schemaEntry && schemaEntry->repeat != kxRepeat::None && schemaEntry->editable();
    m_add->setVisible(repeated);
    m_remove->setVisible(repeated);
    m_remove->setEnabled(repeated && !removalTarget(this, m_view, m_lastPages, m_developerView, m_pageRow).isEmpty());
    if (repeated) {
        const QString what = schemaEntry->repeatLabel.isEmpty() ? QStringLiteral("Eintrag") : schemaEntry->repeatLabel;
        m_add->setText(QStringLiteral("%1 hinzufügen").arg(what));
        m_remove->setText(QStringLiteral("%1 entfernen").arg(what));
    }
}

bool FormularApp::isActive() const
{
    return m_controller && m_controller->getViewer(m_controller->currentViewerType()) == this;
}

namespace {
// Chooses the navigation's node of the page: one record's page (named by its
// path) the record's own node, the page of all records of a kind the kind's
// node. A node chosen that shows the page's records (the record of the kind
// just added) stays chosen.
void markShownPage(kxNaviView* navi, const Identifikator& page)
{
    const kxPath path(kxFormPaths::pathFor(page));
    const auto shows = [&](const QTreeWidgetItem* item) {
        const kxNaviNode* node = item ? navi->nodeById(item->data(0, Qt::UserRole).toInt()) : nullptr;
        return node && !node->dataPath.isEmpty() && kxPath(node->dataPath) == path;
    };
    QTreeWidget* tree = navi->treeWidget();
    // A node without a page of its own below the page's node is a part of
    // that page (the computation's "Einkommensteuer"): it stays chosen.
    const auto part = [&](const QTreeWidgetItem* item) {
        const kxNaviNode* node = item ? navi->nodeById(item->data(0, Qt::UserRole).toInt()) : nullptr;
        return node && !node->formNr && node->dataPath.isEmpty() && shows(item->parent());
    };
    if (path.isEmpty() || shows(tree->currentItem()) || part(tree->currentItem()))
        return;
    if (!page.getName().isEmpty()) {
        navi->selectDataPath(page.getName());
        return;
    }
    for (QTreeWidgetItemIterator it(tree); *it; ++it)
        if (!(*it)->isHidden() && shows(*it)) {
            for (QTreeWidgetItem* up = (*it)->parent(); up; up = up->parent())
                up->setExpanded(true);
            tree->setCurrentItem(*it);
            tree->scrollToItem(*it);
            return;
        }
}
} // namespace

void FormularApp::showPages(const declSlist<Identifikator>& pages)
{
    // An entry still open belongs to the form shown so far. One that is
    // refused keeps the form (and the user's text) while the case is the
    // same; the message line says why.
    if (!m_view->commitPendingEdit(m_view->shownCase() == activeCase()))
        return;
    // The same for a page's field: what it holds is stored, a refused value
    // keeps the form (its message beside the field).
    if (!m_developerView && m_view->shownCase() == activeCase()) {
        bool refused = false;
        for (kxFormPage* page : formPages())
            refused = !page->commitPendingEdits() || refused;
        if (refused) {
            m_message->setText(QStringLiteral("Bitte korrigieren Sie zuerst den markierten Wert."));
            m_message->show();
            return;
        }
        m_message->setText(m_view->message());
        m_message->setVisible(!m_view->message().isEmpty());
    }
    m_lastPages.clear();
    for (const Identifikator* id : pages)
        if (id)
            m_lastPages.append(*id);
    m_view->showPages(m_lastPages);
    updatePages();
    QStringList titles;
    for (const Identifikator& id : qAsConst(m_lastPages)) {
        const kxRecordSchema* schemaEntry = kxFormSchemas::schemaFor(kxFormPaths::pathFor(id));
        titles << (id.getTitel().isEmpty() && schemaEntry ? schemaTitle(schemaEntry) : pageTitle(id));
    }
    m_title->setText(titles.join(QStringLiteral(", ")));
    m_needsUpdate = false;
    // The navigation marks the page shown, however it was asked for.
    if (m_lastPages.size() == 1)
        if (QWidget* top = window())
            for (kxNaviView* navi : top->findChildren<kxNaviView*>())
                markShownPage(navi, m_lastPages.first());
    updateButtons();
    showPageHelp();
    emit pagesShown();
}

void FormularApp::updateFormularInhalt(FormularTypeBase*, declSlist<Identifikator>* pages, void*, const QString&)
{
    ++m_updates;
    if (pages) {
        showPages(*pages);
        return;
    }
    m_view->commitPendingEdit();
    m_view->showPages(m_lastPages);
    updatePages();
    m_needsUpdate = false;
    updateButtons();
}

// ---------------------------------------------------------------- registry

namespace {
QHash<int, kxViewerRegistry::Factory>& viewerTable()
{
    static QHash<int, kxViewerRegistry::Factory> table;
    if (table.isEmpty()) {
        const auto form = [](ViewControllerBase* c, int vt, QWidget* parent) -> QWidget* {
            return new FormularApp(c, vt, parent);
        };
        for (int vt : {1, 13, 14, 17, 18, 19})
            table.insert(vt, form);
    }
    return table;
}
} // namespace

void kxViewerRegistry::registerViewer(int viewerType, Factory factory)
{
    viewerTable().insert(viewerType, std::move(factory));
}

bool kxViewerRegistry::hasViewer(int viewerType)
{
    return viewerTable().contains(viewerType);
}

QWidget* kxViewerRegistry::create(ViewControllerBase* controller, int viewerType, QWidget* parent)
{
    const auto it = viewerTable().constFind(viewerType);
    return it == viewerTable().constEnd() ? nullptr : (*it)(controller, viewerType, parent);
}

void kxViewerRegistry::reset()
{
    viewerTable().clear();
}

int kx_fillListToShow(ViewControllerBase* controller, const QList<Identifikator>& lastPages,
                      declSlist<Identifikator>* out, bool, bool)
{
    if (!out)
        return 0;
    FormularTypeBase* content = controller ? controller->currentFInhalt() : nullptr;
    int added = 0;
    for (const Identifikator& page : lastPages) {
        if ((content && content->containsPage(page)) || recordFor(page)
            || !kxFormPaths::recordsOf(GetSteuerPtr(ProjektIndex::activeIndex()), kxFormPaths::pathFor(page)).isEmpty()) {
            out->append(new Identifikator(page));
            ++added;
        }
    }
    return added;
}

// ---------------------------------------------------------------- view controller base

QWidget* ViewControllerBase::viewerHost()
{
    if (m_host)
        return m_host;
    if (!m_window)
        return nullptr;
    auto* stack = qobject_cast<QStackedWidget*>(m_window->centralWidget());
    if (!stack) {
        stack = new QStackedWidget(m_window);
        stack->setObjectName(QStringLiteral("kxViewerHost"));
        m_window->setCentralWidget(stack);
    }
    m_host = stack;
    return stack;
}

QWidget* ViewControllerBase::getViewer(int viewerType) const
{
    return m_viewers.value(viewerType).data();
}

bool ViewControllerBase::existViewer(int viewerType) const
{
    return getViewer(viewerType) != nullptr;
}

QWidget* ViewControllerBase::selectViewer(int viewerType, declSlist<Identifikator>* ids, kxFviewTreeNode*, bool,
                                          bool)
{
    auto* host = qobject_cast<QStackedWidget*>(viewerHost());
    QWidget* viewer = getViewer(viewerType);
    if (!viewer) {
        viewer = kxViewerRegistry::create(this, viewerType, host);
        if (!viewer) {
            kx_logWarning(QStringLiteral("selectViewer: keine Ansicht der Art %1").arg(viewerType));
            return nullptr;
        }
        m_viewers.insert(viewerType, viewer);
        if (host)
            host->addWidget(viewer);
    }
    m_currentViewer = viewerType;
    if (host)
        host->setCurrentWidget(viewer);
    if (auto* form = qobject_cast<FormularApp*>(viewer)) {
        formViewer = form;
        if (ids)
            form->showPages(*ids);
    }
    return viewer;
}

void ViewControllerBase::deleteViewer(int viewerType)
{
    QPointer<QWidget> viewer = m_viewers.take(viewerType);
    if (m_currentViewer == viewerType)
        m_currentViewer = 0;
    delete viewer.data();
}

FormularApp* ViewControllerBase::formularViewer() const
{
    return qobject_cast<FormularApp*>(formViewer.data());
}

int ViewControllerBase::selectFormularViewer(declSlist<Identifikator>* ids, kxFviewTreeNode* node, int viewerType)
{
    return selectViewer(viewerType, ids, node, false, true) ? 1 : 0;
}

int ViewControllerBase::selectFormularDirektViewer(declSlist<Identifikator>* ids, kxFviewTreeNode* node)
{
    return selectFormularViewer(ids, node, kxViewer::FormularDirekt);
}

FormularTypeBase* ViewControllerBase::getFInhalt(bool refresh)
{
    if (m_fInhalt && !refresh)
        return m_fInhalt.get();
    Steuer* steuer = GetSteuerPtr(ProjektIndex::activeIndex());
    if (!steuer) {
        m_fInhalt.reset();
        return nullptr;
    }
    auto content = std::make_shared<FormularType>();
    for (DatenBase* record : steuer->GetChildlist()) {
        Identifikator page;
        page.setName(record->GetPath());
        content->pages().append(page);
    }
    m_fInhalt = content;
    return m_fInhalt.get();
}

void ViewControllerBase::clearFInhalt()
{
    m_fInhalt.reset();
}

int ViewControllerBase::handlePrintDialogMsg(bool showViewer)
{
    ++m_printDialogMsgs;
    if (showViewer && returnCommand == 0)
        returnCommand = currentViewCommand;
    return 1;
}

QObject* ViewControllerBase::createFormModelGuiBridge()
{
    auto* bridge = new QObject;
    bridge->setObjectName(QStringLiteral("FormModelGuiBridge"));
    return bridge;
}
