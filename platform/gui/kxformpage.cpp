#include "kxformpage.h"

#include "kxformview.h"
#include "softhyphens.h"

#include <platform/core/datenbase.h>
#include <platform/core/kxformfield.h>
#include <platform/core/projektindex.h>
#include <platform/widgets/kltresources.h>

#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QResizeEvent>
#include <QScrollArea>
#include <QSet>
#include <QShowEvent>
#include <QStyle>
#include <QTextDocument>
#include <QVBoxLayout>

namespace {

constexpr int LineWidth = 58;
constexpr int InputWidth = 140;
constexpr int UnitWidth = 40;
constexpr int MaxInputWidth = 310;

// The width an input needs for what it holds: a choice list its longest
// entry with the arrow, an IBAN its 22 characters in groups of four, a
// text field a name or street, a tax number its formatted 13 characters.
int contentWidth(const QWidget* w, const kxFieldSchema* f)
{
    const QFontMetrics fm = w->fontMetrics();
    const int frame = 2 * fm.averageCharWidth() + 8;
    if (const auto* box = qobject_cast<const QComboBox*>(w)) {
        int widest = 0;
        for (int i = 0; i < box->count(); ++i)
            widest = qMax(widest, fm.horizontalAdvance(box->itemText(i)));
        return widest + frame + box->style()->pixelMetric(QStyle::PM_ScrollBarExtent) + 16;
    }
    if (!f)
        return 0;
    switch (f->type) {
    case kxFieldType::Iban:
        return fm.horizontalAdvance(QStringLiteral("DE00 0000 0000 0000 0000 00")) + frame;
    case kxFieldType::Text:
        return fm.horizontalAdvance(QStringLiteral("Musterstraße 123 a, Hinterhaus links")) + frame;
    case kxFieldType::TaxNumber:
    case kxFieldType::TaxId:
    case kxFieldType::Bic:
        return fm.horizontalAdvance(QStringLiteral("000/000/00000 0")) + frame;
    default:
        return 0;
    }
}

// The record of the case the page was read from (never of a case opened after it).
const DatenBase* recordIn(const kxFormView* view, const QString& path)
{
    Steuer* steuer = view ? view->shownCase() : nullptr;
    return steuer && !path.isEmpty() ? steuer->findDB(path) : nullptr;
}

// The editing status of data taken over from another case.
constexpr int TakenOver = 5;

// The fields of taken-over records the user has changed since, by record and
// field: like the editing status, they last as long as the program runs.
QSet<QString>& changedAfterTakeover()
{
    static QSet<QString> changed;
    return changed;
}

QString takeoverKey(const DatenBase* record, const QString& field)
{
    return QString::number(quintptr(record), 16) + QLatin1Char('|') + field;
}

// What the info column shows while the field is edited: its name, line and
// help, long compounds with their joints (the column is narrow).
QString helpText(const kxFieldSchema& f)
{
    QString out = QStringLiteral("<p><b>%1</b>").arg(kxSoftHyphens(f.label).toHtmlEscaped());
    if (!f.line.isEmpty())
        out += QStringLiteral(" (Zeile %1)").arg(f.line.toHtmlEscaped());
    out += QStringLiteral("</p>");
    if (!f.help.isEmpty())
        out += QStringLiteral("<p>%1</p>").arg(kxSoftHyphens(f.help).toHtmlEscaped());
    switch (f.type) {
    case kxFieldType::Amount:
        // The field's own help says in which unit (full euros on a VAT return).
        if (f.help.isEmpty())
            out += QStringLiteral("<p>Betrag in Euro, zum Beispiel 1.234,56.</p>");
        break;
    case kxFieldType::Date:
        out += QStringLiteral("<p>Datum in der Form TT.MM.JJJJ.</p>");
        break;
    case kxFieldType::Choice:
    case kxFieldType::YesNo:
        out += QStringLiteral("<p>Wählen Sie mit den Pfeiltasten aus.</p>");
        break;
    default:
        break;
    }
    return out;
}

// The page's sections in the order their first field comes, each with its
// fields in the form set's order; the page's heading leads the fields before
// the first section.
void sectionsOf(const kxRecordSchema* schema, const QString& heading, const QList<kxFormPage::Entry>& entries,
                QStringList* sections, QList<QStringList>* members)
{
    auto sectionOf = [&](const QString& title) {
        const int at = sections->indexOf(title);
        if (at >= 0)
            return at;
        *sections << title;
        *members << QStringList();
        return int(sections->size() - 1);
    };
    if (schema) {
        for (const kxFieldSchema& f : schema->fields)
            (*members)[sectionOf(f.section.isEmpty() ? (sections->isEmpty() ? heading : sections->last()) : f.section)]
                << f.name;
    } else {
        for (const kxFormPage::Entry& e : entries)
            (*members)[sectionOf(heading)] << e.field;
    }
}

} // namespace

kxFormPage::kxFormPage(kxFormView* view, const QString& recordPath, const kxRecordSchema* schema,
                       const QString& heading, const QList<Entry>& entries, bool showHeading, QWidget* parent)
    : zWinDialog(parent, zResId(schema ? schema->formNr : 0, QStringLiteral("Formular")))
    , m_view(view)
    , m_recordPath(recordPath)
    , m_schema(schema)
{
    // A page inside the form viewer, not a window of its own.
    setWindowFlags(Qt::Widget);
    setObjectName(QStringLiteral("kxFormPage"));
    setStoreOnFinish(true);
    layout()->setContentsMargins(0, 0, 0, 0);
    for (int i = 0; !schema && i < entries.size(); ++i)
        if (!entries.at(i).label.isEmpty())
            m_readOnly.insert(QStringLiteral("eintrag%1").arg(i + 1), entries.at(i).value);
    readXml(pageXml(schema, heading, entries, showHeading), true);
    for (auto it = m_readOnly.cbegin(); it != m_readOnly.cend(); ++it)
        if (auto* line = qobject_cast<QLineEdit*>(getControl(it.key())))
            line->setReadOnly(true);
    // The columns keep one width on every section, and the page fits a
    // narrow central area (1024 pixels with both side columns): the labels
    // wrap, the inputs keep their width.
    for (QVBoxLayout* column : findChildren<QVBoxLayout*>())
        column->setContentsMargins(0, 0, 0, 0);
    // The unit column takes room only on a page that shows a unit.
    bool units = false;
    for (int i = 0; schema && i < schema->fields.size() && !units; ++i)
        units = !kxFieldCheck::unitOf(schema->fields.at(i)).isEmpty();
    for (QGridLayout* grid : findChildren<QGridLayout*>()) {
        // A section without line numbers has an empty first column, which
        // gets no spacing after it: it is widened by that spacing so that
        // its labels stay in line with the other sections'.
        bool lines = false;
        for (int row = 0; row < grid->rowCount() && !lines; ++row)
            lines = grid->itemAtPosition(row, 0) != nullptr;
        grid->setColumnMinimumWidth(0, lines ? LineWidth : LineWidth + qMax(grid->horizontalSpacing(), 0));
        grid->setColumnStretch(1, 1);
        grid->setColumnStretch(3, 0);
        grid->setColumnMinimumWidth(3, units ? UnitWidth : 0);
    }
    for (QLabel* label : findChildren<QLabel*>()) {
        if (label->objectName().endsWith(QLatin1String(".zeile"))) {
            QFont small = label->font();
            small.setPointSizeF(small.pointSizeF() * 0.85);
            label->setFont(small);
            label->setFixedWidth(LineWidth);
        } else if (label->buddy()) {
            // Wrapped between words and at the joints of long compounds,
            // never cut within a part: no fixed minimum width, so that its
            // longest part is the least it takes.
            label->setWordWrap(true);
            if (!Qt::mightBeRichText(label->text()))
                label->setText(kxSoftHyphens(label->text()));
        }
    }
    // Tab goes through the fields in the order the page shows them.
    QStringList sections;
    QList<QStringList> members;
    sectionsOf(schema, heading, entries, &sections, &members);
    QWidget* previous = nullptr;
    bool growingChoice = false;
    for (const QStringList& names : qAsConst(members))
        for (const QString& name : names)
            if (QWidget* w = schema ? getControl(name) : nullptr) {
                if (previous)
                    setTabOrder(previous, w);
                previous = w;
                m_tabOrder << name;
            }
    for (const QString& name : valueControls()) {
        QWidget* w = getControl(name);
        // A read-only value shows whole up to twice the input's width.
        const int wanted = m_readOnly.contains(name)
                               ? w->fontMetrics().horizontalAdvance(m_readOnly.value(name)) + 2 * w->fontMetrics().averageCharWidth() + 8
                               : 0;
        const kxFieldSchema* f = schema ? schema->field(name) : nullptr;
        const int need = qMax(wanted, contentWidth(w, f));
        auto* box = qobject_cast<QComboBox*>(w);
        if (box && need > MaxInputWidth) {
            // A choice list with longer entries (the religious communities with
            // their place) takes the width of the page's other inputs on a narrow
            // page and grows up to its longest entry where the page has room.
            box->setMaximumWidth(need);
            box->setSizePolicy(QSizePolicy::Expanding, box->sizePolicy().verticalPolicy());
            growingChoice = true;
        } else {
            w->setFixedWidth(qBound(InputWidth, need, MaxInputWidth));
        }
        if (box) {
            box->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
            box->setMinimumContentsLength(8);
            // The open list shows every entry whole, also one wider than the box.
            int widest = 0;
            for (int i = 0; i < box->count(); ++i)
                widest = qMax(widest, box->fontMetrics().horizontalAdvance(box->itemText(i)));
            box->view()->setMinimumWidth(widest + 3 * box->fontMetrics().averageCharWidth() + 24);
            // A chosen entry longer than the box at its narrowest reads whole in its tooltip.
            auto tip = [box] {
                const bool cut =
                    box->fontMetrics().horizontalAdvance(box->currentText()) + box->height() + 8 > box->minimumWidth();
                box->setToolTip(cut ? box->currentText() : QString());
            };
            connect(box, &QComboBox::currentTextChanged, box, tip);
            tip();
        }
        w->installEventFilter(this);
        if (auto* line = qobject_cast<QLineEdit*>(w); line && f) {
            if (f->type == kxFieldType::Amount || f->type == kxFieldType::Integer || f->type == kxFieldType::Number)
                line->setAlignment(Qt::AlignRight);
            if (f->type == kxFieldType::Date)
                line->setPlaceholderText(QStringLiteral("TT.MM.JJJJ"));
        }
    }
    // Inputs of their own widths: the input column is as wide as the widest
    // on every section, so that the inputs stand in one column.
    // A growing choice list is at least as wide as the widest of the others
    // (a text field), never wider than the page's narrowest input column.
    int widest = 0;
    for (const QString& name : valueControls())
        if (getControl(name)->minimumWidth() == getControl(name)->maximumWidth())
            widest = qMax(widest, getControl(name)->width());
    if (growingChoice) {
        widest = qMax(widest, InputWidth);
        for (const QString& name : valueControls())
            if (QWidget* w = getControl(name); w->minimumWidth() != w->maximumWidth())
                w->setMinimumWidth(widest);
    }
    m_inputColumn = m_growTo = widest;
    for (QGridLayout* grid : findChildren<QGridLayout*>())
        grid->setColumnMinimumWidth(2, widest);
    if (growingChoice)
        for (const QString& name : valueControls())
            m_growTo = qMax(m_growTo, getControl(name)->maximumWidth());
    // A unit ("EUR") stands just beside its input, not at the far side of
    // the input column after a narrow amount: both share the input's cell
    // and the unit's.
    for (const QString& name : valueControls()) {
        QWidget* w = getControl(name);
        QLabel* unit = w ? findChild<QLabel*>(name + QStringLiteral(".einheit")) : nullptr;
        if (!unit)
            continue;
        for (QGridLayout* grid : findChildren<QGridLayout*>()) {
            const int at = grid->indexOf(w);
            if (at < 0 || grid->indexOf(unit) < 0)
                continue;
            int row = 0, column = 0, rows = 0, columns = 0;
            grid->getItemPosition(at, &row, &column, &rows, &columns);
            grid->removeWidget(w);
            grid->removeWidget(unit);
            auto* beside = new QHBoxLayout;
            beside->setContentsMargins(0, 0, 0, 0);
            beside->addWidget(w);
            beside->addWidget(unit);
            beside->addStretch(1);
            grid->addLayout(beside, row, column, rows, columns + 1);
            // The unit's column keeps its spacing as on the page's other sections
            // (the grid leaves none beside a column that holds nothing of its own).
            auto* keeper = new QWidget(unit->parentWidget());
            keeper->setFixedSize(0, 0);
            grid->addWidget(keeper, row, column + 1);
        }
    }
    updateTakeoverMarks();
}

QString kxFormPage::pageXml(const kxRecordSchema* schema, const QString& heading, const QList<Entry>& entries,
                            bool showHeading)
{
    kxDialogXmlWriter xml;
    xml.start(QStringLiteral("dialog"));
    xml.attribute(QStringLiteral("name"), QStringLiteral("formular"));
    xml.outsideText(QStringLiteral("title"), heading);
    QStringList sections;
    QList<QStringList> members;
    sectionsOf(schema, heading, entries, &sections, &members);
    const bool head = showHeading && !heading.isEmpty() && sections.value(0) != heading;
    if (head) {
        xml.start(QStringLiteral("paragraph"));
        xml.attribute(QStringLiteral("name"), QStringLiteral("kopf"));
        xml.outsideText(QStringLiteral("titel"), heading);
        xml.end();
    }
    for (int i = 0; i < sections.size(); ++i) {
        xml.start(QStringLiteral("paragraph"));
        xml.attribute(QStringLiteral("name"), QStringLiteral("abschnitt%1").arg(i + 1));
        xml.outsideText(QStringLiteral("titel"), sections.at(i));
        xml.end();
    }
    int n = 0;
    if (schema) {
        for (const kxFieldSchema& f : schema->fields) {
            xml.start(QStringLiteral("control"));
            xml.attribute(QStringLiteral("varname"), f.name);
            const bool choice = f.type == kxFieldType::Choice || f.type == kxFieldType::YesNo;
            xml.attribute(QStringLiteral("ctrltype"), choice ? QStringLiteral("kxChoiceBox") : QStringLiteral("kxEdit"));
            xml.outsideText(QStringLiteral("text"), f.label);
            if (!f.line.isEmpty())
                xml.plainText(QStringLiteral("line"), QStringLiteral("Zeile %1").arg(f.line));
            const QString unit = kxFieldCheck::unitOf(f);
            if (!unit.isEmpty())
                xml.plainText(QStringLiteral("unit"), unit);
            xml.outsideText(QStringLiteral("help"), helpText(f));
            if (f.type == kxFieldType::YesNo) {
                xml.plainText(QStringLiteral("choice"), QStringLiteral("Ja"));
                xml.plainText(QStringLiteral("choice"), QStringLiteral("Nein"));
            }
            for (const kxFieldChoice& c : f.choices)
                xml.plainText(QStringLiteral("choice"), c.text);
            xml.end();
        }
    } else {
        // A record's variable is a read-only input beside its label; a
        // line without label (no entries yet) is a text.
        for (const Entry& e : entries) {
            xml.start(QStringLiteral("control"));
            xml.attribute(QStringLiteral("varname"), QStringLiteral("eintrag%1").arg(++n));
            xml.attribute(QStringLiteral("ctrltype"), e.label.isEmpty() ? QStringLiteral("kxStaticText") : QStringLiteral("kxEdit"));
            xml.outsideText(QStringLiteral("text"), (e.label.isEmpty() ? e.value : e.label).toHtmlEscaped());
            xml.end();
        }
    }
    xml.start(QStringLiteral("layout"));
    if (head) {
        xml.start(QStringLiteral("para"));
        xml.attribute(QStringLiteral("name"), QStringLiteral("kopf"));
        xml.end();
    }
    n = 0;
    for (int i = 0; i < sections.size(); ++i) {
        xml.start(QStringLiteral("para"));
        xml.attribute(QStringLiteral("name"), QStringLiteral("abschnitt%1").arg(i + 1));
        for (const QString& name : members.at(i)) {
            xml.start(QStringLiteral("row"));
            xml.start(QStringLiteral("ctrl"));
            const bool text = !schema && entries.value(n).label.isEmpty();
            xml.attribute(QStringLiteral("varname"), schema ? name : QStringLiteral("eintrag%1").arg(++n));
            xml.attribute(QStringLiteral("col"), text ? QStringLiteral("max") : QStringLiteral("ctrlstart"));
            xml.end();
            xml.end();
        }
        xml.end();
    }
    xml.end();
    xml.end();
    return xml.finish();
}

void kxFormPage::resizeEvent(QResizeEvent* event)
{
    zWinDialog::resizeEvent(event);
    fitInputColumn();
}

void kxFormPage::showEvent(QShowEvent* event)
{
    zWinDialog::showEvent(event);
    fitInputColumn();
}

void kxFormPage::fitInputColumn()
{
    if (m_growTo <= m_inputColumn)
        return;
    // The room the page has is the width of the area that shows it (the page
    // itself is at least as wide as its inputs need), whose changes size the
    // input column too; outside such an area it keeps its least width.
    if (!m_area) {
        for (QWidget* up = parentWidget(); up && !m_area; up = up->parentWidget())
            m_area = qobject_cast<QScrollArea*>(up);
        if (m_area)
            m_area->viewport()->installEventFilter(this);
    }
    // Where the page has room beyond the labels' share, the input column
    // grows (on every section alike, so that the inputs stay in one column)
    // until the longer choice list shows its longest entry.
    constexpr int LabelRoom = 220;
    const int available = m_area ? m_area->viewport()->width() - 8 : 0;
    const int room = available - LineWidth - LabelRoom - UnitWidth - 4 * qMax(layout()->spacing(), 6);
    const int column = qBound(m_inputColumn, room, m_growTo);
    for (QGridLayout* grid : findChildren<QGridLayout*>())
        if (grid->columnMinimumWidth(2) != column)
            grid->setColumnMinimumWidth(2, column);
}

QVariant kxFormPage::valueForControl(const QString& varname) const
{
    if (!m_schema)
        return m_readOnly.value(varname);
    const kxFieldSchema* f = m_schema->field(varname);
    if (!f)
        return QVariant();
    const DatenBase* record = recordIn(m_view, m_recordPath);
    const Variable* var = record ? record->getVar(varname) : nullptr;
    // Empty: the value of the field it takes over from, while it has none of its own.
    if (record && !f->shownFrom.isEmpty() && (!var || var->value().toQString().isEmpty()))
        if (const Variable* older = record->getVar(f->shownFrom))
            var = older;
    return var ? kxFieldCheck::formatDisplay(*f, var->value()) : QString();
}

bool kxFormPage::storeValue(const QString& varname, const QVariant& value)
{
    const kxFieldSchema* f = m_schema ? m_schema->field(varname) : nullptr;
    const int row = m_view ? m_view->rowOf(m_recordPath, varname) : -1;
    if (!f || row < 0)
        return false;
    // What the change sets off (the computation, the navigation rebuilt for
    // a repeated record) must not take the focus from the form.
    const QPointer<QWidget> focus = QApplication::focusWidget();
    const bool stored = m_view->setFieldText(row, value.toString());
    if (focus && focus != QApplication::focusWidget() && focus->isVisible() && focus->window() == window())
        focus->setFocus(Qt::OtherFocusReason);
    if (!stored) {
        // The view's message names the field; below it the reason is enough.
        QString why = m_view->message();
        const QString prefix = f->label + QStringLiteral(": ");
        if (why.startsWith(prefix))
            why = why.mid(prefix.size());
        setControlMessage(varname, why);
        return false;
    }
    setControlMessage(varname, QString());
    if (const DatenBase* record = recordIn(m_view, m_recordPath); record && record->getEditingStatus() == TakenOver)
        changedAfterTakeover().insert(takeoverKey(record, varname));
    return true;
}

void kxFormPage::postEditGui(const QString& varName)
{
    zWinDialog::postEditGui(varName);
    updateTakeoverMarks();
}

void kxFormPage::updateTakeoverMarks()
{
    const DatenBase* record = m_schema ? recordIn(m_view, m_recordPath) : nullptr;
    const bool takenOver = record && record->getEditingStatus() == TakenOver;
    const QIcon mark = takenOver ? kx_getIcon(QStringLiteral("ICON_DUE")) : QIcon();
    const QString tip = QStringLiteral("Übernommener Wert – bitte prüfen");
    for (const QString& name : valueControls()) {
        const Variable* var = takenOver ? record->getVar(name) : nullptr;
        const bool marked = var && var->isNotEmptyValue() && !changedAfterTakeover().contains(takeoverKey(record, name));
        QWidget* w = getControl(name);
        if (auto* box = qobject_cast<QComboBox*>(w)) {
            // A choice list shows the mark beside the chosen entry.
            for (int i = 0; i < box->count(); ++i)
                box->setItemIcon(i, marked && i == box->currentIndex() ? mark : QIcon());
        } else if (auto* line = qobject_cast<QLineEdit*>(w)) {
            QAction* action = m_takeoverMarks.value(name);
            if (marked && !action) {
                action = line->addAction(mark, QLineEdit::TrailingPosition);
                action->setToolTip(tip);
                action->setObjectName(QStringLiteral("takeoverMark"));
                m_takeoverMarks.insert(name, action);
            } else if (!marked && action) {
                line->removeAction(action);
                delete action;
                m_takeoverMarks.remove(name);
            }
        }
    }
}

bool kxFormPage::eventFilter(QObject* watched, QEvent* event)
{
    if (m_area && watched == m_area->viewport() && event->type() == QEvent::Resize)
        fitInputColumn();
    // Enter goes on to the next field, as Tab does (the entry is stored on leaving).
    if (event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) && key->modifiers() == Qt::NoModifier) {
            auto* box = qobject_cast<QComboBox*>(watched);
            if (!box || !box->view()->isVisible()) {
                focusNextChild();
                return true;
            }
        }
    }
    return zWinDialog::eventFilter(watched, event);
}

void kxFormPage::keyPressEvent(QKeyEvent* event)
{
    // A page is no dialog window: Escape and Enter do not close it.
    if (event->key() == Qt::Key_Escape || event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        event->ignore();
        return;
    }
    zWinDialog::keyPressEvent(event);
}
