/*
 * Builds a dialog page from an XML description and keeps its controls in step with the variables
 * of a DatenBase. The description can come from a compiled-in resource or an override set at run
 * time. readXml creates the widgets with one Control record each, lays them out in grids, and then
 * binds and refreshes them. A user's edit runs through edited and storeValue into the data, and
 * postEditGui then recalculates and refreshes the whole page, because texts, hide conditions and
 * enable expressions may depend on the changed value. The writer at the end produces such
 * descriptions and marks outside text so that expand shows it literally.
 */
#include "zwindialog.h"

#include <platform/core/datenbase.h>
#include <platform/expressions/parserexpression.h>
#include <platform/expressions/parserreplace.h>
#include <platform/expressions/parserstruct.h>
#include <platform/system/log.h>
#include <platform/widgets/kxcontrols.h>

#include <QDomDocument>
#include <QFile>
#include <QGridLayout>
#include <QMutex>
#include <QRegularExpression>
#include <QVBoxLayout>

// ---- page resources

namespace {
// Guards the override map; loadResource, setOverride and clearOverrides hold it for each access.
QMutex g_overrideLock;
QHash<QString, QByteArray>& overrides()
{
    static QHash<QString, QByteArray> map; // a null array hides the resource
    return map;
}
// The same string serves as override key and, behind ":/", as resource path: module "qdlg19", type
// "XML" and number 31 give "qdlg19/XML/31".
QString resourceKey(const QString& module, int number, const QString& type)
{
    return module + QLatin1Char('/') + type + QLatin1Char('/') + QString::number(number);
}
} // namespace

// An override wins over the compiled-in file. A null array means there is no such resource, or
// that it is hidden.
QByteArray kxResourceDll::loadResource(int number, const QString& type) const
{
    // The type becomes one segment of the path, so a slash or ".." could lead to a different
    // resource. This test comes before the override lookup, so an override stored under such a
    // type is not found either.
    if (type.isEmpty() || type.contains(QLatin1Char('/')) || type.contains(QLatin1String("..")))
        return QByteArray();
    const QString key = resourceKey(m_module, number, type);
    {
        // The inner braces release the lock before the file is read. The array returned from here
        // is copied while the lock is still held.
        QMutexLocker lock(&g_overrideLock);
        const auto found = overrides().constFind(key);
        if (found != overrides().constEnd())
            return *found;
    }
    QFile file(QStringLiteral(":/") + key);
    if (!file.open(QIODevice::ReadOnly))
        return QByteArray();
    QByteArray data = file.readAll();
    // Null is kept for "no such resource", so a file that exists but reads as null is returned as
    // a non-null array.
    if (data.isNull())
        data = QByteArray("");
    return data;
}

// Copies the bytes, so the caller may free data afterwards. A null pointer stores a null array,
// which hides the resource even where a compiled-in file exists. A second call with the same key
// replaces the first.
void kxResourceDll::setOverride(const QString& module, int number, const QString& type, const QByteArray* data)
{
    QMutexLocker lock(&g_overrideLock);
    overrides().insert(resourceKey(module, number, type), data ? *data : QByteArray());
}

void kxResourceDll::clearOverrides()
{
    QMutexLocker lock(&g_overrideLock);
    overrides().clear();
}

// Answers a shared static object that callers must not delete. Numbers other than 1 give null,
// which the free function loadResource accepts and turns into a null array.
kxResourceDll* kx_getXmlResourceDll(int which)
{
    static kxResourceDll pages(QStringLiteral("qdlg19"));
    return which == 1 ? &pages : nullptr;
}

QByteArray loadResource(kxResourceDll* dll, int number, const QString& type)
{
    return dll ? dll->loadResource(number, type) : QByteArray();
}

// ---- the page

struct zWinDialog::Control {
    // Names both the variable in the data and the entry in m_byName; when empty, no value is
    // bound.
    QString varname;
    QString type;
    int id = -1;
    // widget and control point to the same object, once as QWidget and once through the kxControl
    // interface. Each branch of addControl sets both, so later code uses them without a null
    // check. The object belongs to m_body, not to this record.
    QWidget* widget = nullptr;
    kxControl* control = nullptr;
    // Set for kxEdit and kxChoiceBox. Where it exists, the control's text goes here and not into
    // the widget, see bind and refreshControls.
    QLabel* label = nullptr; // label of an edit field
    QLabel* lineLabel = nullptr;    // the form's line ("Zeile 31"), in infocol
    QLabel* unitLabel = nullptr;    // unit beside the field ("EUR")
    // Its text is also the state: as long as it is not empty, the entry counts as refused.
    QLabel* messageLabel = nullptr; // refusal beside the field
    QString help;
    QString text, onText, offText, tooltip;
    // One true condition is enough to hide the control.
    QStringList hideConditions;
    QString necessary; // headline; empty: not required
    QString enable;    // expression or "true"/"false"; empty: enabled
    bool plausi = false;
    // Keeps a control from entering two grids; those still unplaced after the layout go into the
    // last grid.
    bool placed = false;
};

namespace {
// A missing element and an empty one both give an empty text, so callers cannot tell them apart.
QString childText(const QDomElement& e, const QString& name)
{
    return e.firstChildElement(name).text();
}

// Maps the page's column names to grid columns: 0 the form's line, 1 the label, 2 the field, 3 the
// stretching rest. Unknown names give the fallback.
int columnOf(const QString& name, int fallback)
{
    static const QHash<QString, int> cols = {{QStringLiteral("infocol"), 0}, {QStringLiteral("txt"), 1},
                                             {QStringLiteral("ctrlstart"), 2}, {QStringLiteral("btncol"), 3},
                                             {QStringLiteral("max"), 3}, {QStringLiteral("default"), 1}};
    return cols.value(name, fallback);
}
} // namespace

zWinDialog::zWinDialog(QWidget* parent, const zResId& resId, int size)
    : QDialog(parent)
    , m_resId(resId)
{
    setObjectName(QStringLiteral("zWinDialog%1").arg(resId.number()));
    // The layout installs itself on the dialog, and readXml adds each new m_body to it through
    // layout().
    new QVBoxLayout(this);
}

zWinDialog::~zWinDialog()
{
    // The records are plain structs without a Qt parent and must be deleted by hand; the widgets
    // go with the dialog as its children.
    qDeleteAll(m_controls);
}

// Keeps the pointer without taking ownership, so the data must outlive its use by the page.
// Labels, choices, headings, help, line and unit texts were expanded by readXml and do not follow
// a later change of data; what refreshControls sets does.
void zWinDialog::SetEditDaten(DatenBase* data)
{
    m_data = data;
    refreshControls();
}

QWidget* zWinDialog::getControl(const QString& varname) const
{
    const Control* c = m_byName.value(varname);
    return c ? c->widget : nullptr;
}

void zWinDialog::setFocusTo(const QString& varname)
{
    if (QWidget* w = getControl(varname))
        w->setFocus(Qt::OtherFocusReason);
}

void zWinDialog::clearPage()
{
    // Deleting the body takes its widgets along. They go before the records because their signal
    // handlers hold pointers to them.
    delete m_body;
    m_body = nullptr;
    qDeleteAll(m_controls);
    m_controls.clear();
    m_byName.clear();
    m_caption.clear();
}

// A text without "$" needs no parser. Otherwise macros are replaced first and the marks removed
// last, since they must still be there when the macros are looked for.
QString zWinDialog::expand(const QString& text) const
{
    // Literal marks of outside text come off here, also where no macro is left.
    if (!text.contains(QLatin1Char('$')))
        return kx_macroPlain(text);
    kxFormEngine::OutsideTextScope outside(QStringLiteral("Dialogbeschreibung %1").arg(m_resId.number()));
    parseStruct ps(m_data);
    return kx_macroPlain(kx_replaceMacroText(text, &ps, nullptr));
}

bool zWinDialog::condition(const QString& expression) const
{
    // A page's conditions come with the page: a malformed one is the page's
    // fault, logged as an error.
    kxFormEngine::OutsideTextScope outside(QStringLiteral("Dialogbeschreibung %1").arg(m_resId.number()));
    parseStruct ps(m_data);
    // Any result other than zero counts as true.
    return kx_execute(expression, &ps) != 0;
}

// Replaces the current page. On failure it answers false with the reason in m_xmlError, and the
// old page is already gone; reportErrors only decides whether the error is logged as well.
bool zWinDialog::readXml(const QString& text, bool reportErrors)
{
    clearPage();
    m_xmlError.clear();
    QDomDocument doc;
    QString message;
    int line = 0, col = 0;
    QDomElement dialog;
    if (!doc.setContent(text, &message, &line, &col)) {
        m_xmlError = QStringLiteral("Zeile %1, Spalte %2: %3").arg(line).arg(col).arg(message);
    } else {
        const QDomElement root = doc.documentElement();
        // The dialog element may be the root or a direct child of it; it is not searched for any
        // deeper.
        dialog = root.tagName() == QLatin1String("dialog") ? root : root.firstChildElement(QStringLiteral("dialog"));
        if (dialog.isNull())
            m_xmlError = QStringLiteral("kein Element dialog");
    }
    if (!m_xmlError.isEmpty()) {
        if (reportErrors)
            KLT_LOG_ASSERT(QStringLiteral("Dialogbeschreibung %1 fehlerhaft: %2").arg(m_resId.number()).arg(m_xmlError));
        return false;
    }

    m_caption = childText(dialog, QStringLiteral("title"));
    m_body = new QWidget(this);
    layout()->addWidget(m_body);
    auto* column = new QVBoxLayout(m_body);
    QHash<QString, QString> paragraphTitles;
    QList<QPair<QString, QString>> inlineOrder; // ("para", name) or ("ctrl", varname) without a layout

    auto addControl = [&](const QDomElement& e, bool plausi) {
        // The list holds pointers, so the record keeps its address while the page lives and the
        // signal handlers below can capture it.
        auto* c = new Control;
        c->varname = e.attribute(QStringLiteral("varname"));
        c->type = e.attribute(QStringLiteral("ctrltype"));
        const QString id = e.hasAttribute(QStringLiteral("ctrlid")) ? e.attribute(QStringLiteral("ctrlid"))
                                                                   : e.attribute(QStringLiteral("controlid"));
        // Blanks inside the number are dropped, so "1 024" is read as 1024. A missing or
        // unreadable id gives 0.
        c->id = QString(id).remove(QLatin1Char(' ')).toInt();
        c->text = childText(e, QStringLiteral("text"));
        c->onText = childText(e, QStringLiteral("antext"));
        c->offText = childText(e, QStringLiteral("austext"));
        c->enable = e.attribute(QStringLiteral("enable"));
        c->plausi = plausi;
        // Only conditions with the action "hide" are kept.
        for (QDomElement cond = e.firstChildElement(QStringLiteral("condition")); !cond.isNull();
             cond = cond.nextSiblingElement(QStringLiteral("condition")))
            if (cond.attribute(QStringLiteral("action")) == QLatin1String("hide"))
                c->hideConditions << cond.text();
        // The mere presence of the element makes the value required. As an empty headline would
        // mean "not required", a general sentence takes its place.
        const QDomElement nec = e.firstChildElement(QStringLiteral("necessary"));
        if (!nec.isNull()) {
            c->necessary = childText(nec, QStringLiteral("headline"));
            if (c->necessary.isEmpty())
                c->necessary = QStringLiteral("Bitte tragen Sie einen Wert ein.");
        }
        if (c->type == QLatin1String("kxEdit")) {
            auto* w = new kxEdit(m_body);
            if (e.attribute(QStringLiteral("echomode")).compare(QLatin1String("Password"), Qt::CaseInsensitive) == 0)
                w->setEchoMode(QLineEdit::Password);
            c->label = new QLabel(m_body);
            c->label->setBuddy(w);
            // m_storeOnFinish is read when the signal arrives, so the mode can change after the
            // page is built: either each change is stored, or only the finished entry.
            connect(w, &kxEdit::edited, this, [this, c] {
                if (!m_storeOnFinish)
                    edited(c->varname);
            });
            connect(w, &QLineEdit::editingFinished, this, [this, c, w] {
                // QLineEdit can report editingFinished for Return and again when the focus leaves.
                // Clearing the modified flag before storing keeps the second signal from storing
                // the same entry again.
                if (m_storeOnFinish && w->isModified()) {
                    w->setModified(false);
                    edited(c->varname);
                }
            });
            c->widget = w;
            c->control = w;
        } else if (c->type == QLatin1String("kxChoiceBox")) {
            auto* w = new kxChoiceBox(m_body);
            QStringList choices;
            for (QDomElement ch = e.firstChildElement(QStringLiteral("choice")); !ch.isNull();
                 ch = ch.nextSiblingElement(QStringLiteral("choice")))
                choices << expand(ch.text()); // shown and stored as the user reads it
            w->setChoices(choices);
            c->label = new QLabel(m_body);
            c->label->setBuddy(w);
            connect(w, &kxChoiceBox::edited, this, [this, c] { edited(c->varname); });
            c->widget = w;
            c->control = w;
        } else if (c->type == QLatin1String("kxActionButton")) {
            auto* w = new kxActionButton(m_body);
            w->setLink(e.attribute(QStringLiteral("onclick")));
            connect(w, &kxActionButton::linkActivated, this, &zWinDialog::slot_doLink);
            c->widget = w;
            c->control = w;
        } else if (c->type == QLatin1String("kxOnOffToggle") || c->type == QLatin1String("kxCheckBox")) {
            // The toggle is a kind of kxCheckBox, so both share the same connections.
            kxCheckBox* w = c->type == QLatin1String("kxCheckBox") ? new kxCheckBox(m_body) : new kxOnOffToggle(m_body);
            connect(w, &kxCheckBox::edited, this, [this, c] { edited(c->varname); });
            connect(w, &kxCheckBox::linkActivated, this, &zWinDialog::slot_doLink);
            c->widget = w;
            c->control = w;
        } else if (c->type == QLatin1String("kxCheckLabel")) {
            auto* w = new kxCheckLabel(m_body);
            connect(w, &kxCheckLabel::edited, this, [this, c] { edited(c->varname); });
            c->widget = w;
            c->control = w;
        } else if (c->type == QLatin1String("kxPlausiBox")) {
            auto* w = new kxPlausiBox(m_body);
            // Without the attribute a box is only a hint; plausiFailures reports boxes of
            // importance "error".
            w->setImportance(e.attribute(QStringLiteral("important"), QStringLiteral("hint")));
            connect(w, &QLabel::linkActivated, this, &zWinDialog::slot_doLink);
            c->widget = w;
            c->control = w;
        } else {
            // kxStaticText and kinds this engine does not know are shown as text.
            if (c->type != QLatin1String("kxStaticText"))
                kx_logWarning(QStringLiteral("Dialog %1: Steuerelement %2 unbekannter Art %3, als Text gezeigt")
                                   .arg(m_resId.number()).arg(c->varname, c->type));
            auto* w = new kxStaticText(m_body);
            connect(w, &QLabel::linkActivated, this, &zWinDialog::slot_doLink);
            c->widget = w;
            c->control = w;
        }
        c->widget->setObjectName(c->varname);
        const QString lineText = expand(childText(e, QStringLiteral("line")));
        if (!lineText.isEmpty()) {
            c->lineLabel = new QLabel(lineText, m_body);
            c->lineLabel->setObjectName(c->varname + QStringLiteral(".zeile"));
            // Plain text keeps Qt from reading markup out of the expanded text.
            c->lineLabel->setTextFormat(Qt::PlainText);
            c->lineLabel->setStyleSheet(QStringLiteral("color: #5f6b7a;"));
        }
        const QString unit = expand(childText(e, QStringLiteral("unit")));
        if (!unit.isEmpty()) {
            c->unitLabel = new QLabel(unit, m_body);
            c->unitLabel->setObjectName(c->varname + QStringLiteral(".einheit"));
            c->unitLabel->setTextFormat(Qt::PlainText);
        }
        if (c->control->holdsValue()) {
            c->messageLabel = new QLabel(m_body);
            c->messageLabel->setObjectName(c->varname + QStringLiteral(".meldung"));
            c->messageLabel->setTextFormat(Qt::PlainText);
            c->messageLabel->setWordWrap(true);
            c->messageLabel->setStyleSheet(QStringLiteral("color: #b00020;"));
            c->messageLabel->hide();
        }
        c->help = childText(e, QStringLiteral("help"));
        m_controls << c;
        // With a repeated varname the first control keeps the name; later ones stay in m_controls
        // but are not reached by name.
        if (!c->varname.isEmpty() && !m_byName.contains(c->varname))
            m_byName.insert(c->varname, c);
        inlineOrder << qMakePair(QStringLiteral("ctrl"), c->varname);
    };

    for (QDomElement e = dialog.firstChildElement(); !e.isNull(); e = e.nextSiblingElement()) {
        const QString tag = e.tagName();
        if (tag == QLatin1String("paragraph")) {
            const QString name = e.attribute(QStringLiteral("name"));
            paragraphTitles.insert(name, childText(e, QStringLiteral("titel")));
            inlineOrder << qMakePair(QStringLiteral("para"), name);
        } else if (tag == QLatin1String("control")) {
            addControl(e, false);
        } else if (tag == QLatin1String("plausis")) {
            for (QDomElement p = e.firstChildElement(QStringLiteral("control")); !p.isNull();
                 p = p.nextSiblingElement(QStringLiteral("control")))
                addControl(p, true);
        } else if (tag == QLatin1String("tooltips")) {
            for (QDomElement t = e.firstChildElement(QStringLiteral("ttip")); !t.isNull();
                 t = t.nextSiblingElement(QStringLiteral("ttip"))) {
                const QString name = t.hasAttribute(QStringLiteral("varname")) ? t.attribute(QStringLiteral("varname"))
                                                                              : t.attribute(QStringLiteral("name"));
                // Looks only among controls already read, so the tooltips must follow their
                // controls in the description.
                if (Control* c = m_byName.value(name))
                    c->tooltip = t.text();
            }
        }
    }

    // A paragraph with no title, or an unknown one, adds no widget, so a layout can group rows
    // without a heading.
    auto heading = [&](const QString& paragraph) {
        const QString title = paragraphTitles.value(paragraph);
        if (title.isEmpty())
            return;
        auto* l = new kxStaticText(m_body);
        l->setObjectName(paragraph);
        l->setText(QStringLiteral("<b>%1</b>").arg(expand(title)));
        connect(l, &QLabel::linkActivated, this, &zWinDialog::slot_doLink);
        column->addWidget(l);
    };
    // Puts a control with its label, line, unit and message into the grid. A labelled edit field
    // from 1 to 3 gets its label in column 1, itself in 2 to 3, the unit in 4 and the message
    // below across 1 to 4. From 2 to 2 the label is again in 1, the field in 2, the unit in 3 and
    // the message across 1 to 3.
    auto place = [&](QGridLayout* grid, int row, Control* c, int from, int to) {
        // The row's first column after the line: where its label (or field) starts.
        const int first = c->label && from > 1 ? 1 : from;
        // With from 0 the control itself begins in the line's column.
        if (c->lineLabel && from > 0)
            grid->addWidget(c->lineLabel, row, 0);
        if (c->label && from > 1) {
            grid->addWidget(c->label, row, 1);
        } else if (c->label) {
            grid->addWidget(c->label, row, from);
            from = qMin(from + 1, 3);
            to = qMax(to, from);
        }
        grid->addWidget(c->widget, row, from, 1, to - from + 1);
        // The unit follows the field in the next column.
        if (c->unitLabel)
            grid->addWidget(c->unitLabel, row, to + 1);
        // A refusal lies below the row, in the row kept for it (empty rows
        // take no room), from the label to the unit, and wraps there:
        // however long, it moves no column of the grid.
        if (c->messageLabel) {
            QSizePolicy wraps(QSizePolicy::Ignored, QSizePolicy::Preferred);
            wraps.setHeightForWidth(true);
            c->messageLabel->setSizePolicy(wraps);
            grid->addWidget(c->messageLabel, row + 1, first, 1, to + 2 - first);
        }
        c->placed = true;
    };

    const QDomElement layoutEl = dialog.firstChildElement(QStringLiteral("layout"));
    if (!layoutEl.isNull()) {
        for (QDomElement para = layoutEl.firstChildElement(QStringLiteral("para")); !para.isNull();
             para = para.nextSiblingElement(QStringLiteral("para"))) {
            heading(para.attribute(QStringLiteral("name")));
            // Each para has its own grid, so columns are not aligned between paragraphs.
            auto* grid = new QGridLayout;
            grid->setColumnStretch(3, 1);
            column->addLayout(grid);
            int row = 0;
            for (QDomElement r = para.firstChildElement(QStringLiteral("row")); !r.isNull();
                 r = r.nextSiblingElement(QStringLiteral("row")), ++row) {
                const bool noindent = r.attribute(QStringLiteral("noindent")) == QLatin1String("true");
                for (QDomElement ctrl = r.firstChildElement(QStringLiteral("ctrl")); !ctrl.isNull();
                     ctrl = ctrl.nextSiblingElement(QStringLiteral("ctrl"))) {
                    Control* c = m_byName.value(ctrl.attribute(QStringLiteral("varname")));
                    // Unknown names are skipped, and of several mentions of a control the first
                    // one counts.
                    if (!c || c->placed)
                        continue;
                    const QString col = ctrl.attribute(QStringLiteral("col"), QStringLiteral("max"));
                    const int to = columnOf(col, 3);
                    // Without fromcol, "max" spans from column 1, or from 0 with noindent, up to
                    // 3, while a named column such as "ctrlstart" holds the control alone (2 to
                    // 2).
                    const int from = ctrl.hasAttribute(QStringLiteral("fromcol"))
                        ? columnOf(ctrl.attribute(QStringLiteral("fromcol")), 1)
                        : (col == QLatin1String("max") ? (noindent ? 0 : 1) : to);
                    // Controls take the even grid rows and their messages the odd ones: layout row
                    // 2 becomes grid row 4, with its messages in 5.
                    place(grid, 2 * row, c, qMin(from, to), qMax(from, to));
                }
            }
        }
    }
    // Without a layout (or left out of it), controls follow in page order.
    auto* rest = new QGridLayout;
    rest->setColumnStretch(3, 1);
    column->addLayout(rest);
    int row = 0;
    for (const auto& item : qAsConst(inlineOrder)) {
        if (item.first == QLatin1String("para")) {
            // With a layout the headings have already been placed there.
            if (layoutEl.isNull())
                heading(item.second);
            continue;
        }
        // Places all unplaced controls of this name at its first entry; later entries of the same
        // name then find nothing left.
        for (Control* c : qAsConst(m_controls))
            if (c->varname == item.second && !c->placed)
                place(rest, 2 * row++, c, 1, 3);
    }
    column->addStretch(1);
    // bind sets what is expanded once per page; refreshControls sets what is renewed after each
    // edit.
    for (Control* c : qAsConst(m_controls))
        bind(*c);
    refreshControls();
    return true;
}

void zWinDialog::bind(Control& c)
{
    // An edit field's label passes the same expansion as the page's texts.
    if (c.label)
        c.label->setText(expand(c.text));
    if (!c.help.isEmpty())
        c.widget->setProperty(helpProperty(), expand(c.help));
}

void zWinDialog::edited(const QString& varname)
{
    Control* c = m_byName.value(varname);
    if (!c || !c->control->holdsValue())
        return;
    // When the value is not stored, the page is not refreshed, so the control keeps what the user
    // typed.
    if (!storeValue(varname, c->control->controlValue()))
        return;
    postEditGui(varname);
}

// Answers false only when there is no data. A name without a variable still answers true, so the
// refresh follows.
bool zWinDialog::storeValue(const QString& varname, const QVariant& value)
{
    if (!m_data)
        return false;
    if (Variable* var = m_data->getVar(varname, QString(), true)) {
        // An Int value is stored as a number, every other kind as its text.
        if (value.type() == QVariant::Int)
            var->setValue(DatenTyp(value.toInt()));
        else
            var->setValue(DatenTyp(value.toString()));
    }
    return true;
}

// The way back from storeValue: numbers and BOOL_TYPE come as int, the rest as text. An invalid
// QVariant means there is no variable, and refreshControls then leaves the control as it is.
QVariant zWinDialog::valueForControl(const QString& varname) const
{
    const Variable* var = m_data && !varname.isEmpty() ? m_data->getVar(varname) : nullptr;
    if (!var)
        return QVariant();
    return var->isNumber() || var->getTyp() == DatenTyp::BOOL_TYPE ? QVariant(var->toInt()) : QVariant(var->toQString());
}

// Sets or, with an empty text, clears the refusal of a control. While it stands, refreshControls
// does not overwrite the entry.
void zWinDialog::setControlMessage(const QString& varname, const QString& text)
{
    Control* c = m_byName.value(varname);
    if (!c || !c->messageLabel)
        return;
    c->messageLabel->setText(text);
    // isHidden tells whether the widget itself was hidden; isVisible would also be false as long
    // as the dialog is not yet shown.
    c->messageLabel->setVisible(!text.isEmpty() && !c->widget->isHidden());
}

QString zWinDialog::controlMessage(const QString& varname) const
{
    const Control* c = m_byName.value(varname);
    return c && c->messageLabel ? c->messageLabel->text() : QString();
}

// Stores entries whose field still has the focus and so has not reported editingFinished. Answers
// false if any refusal stands, including one from an earlier edit.
bool zWinDialog::commitPendingEdits()
{
    for (Control* c : qAsConst(m_controls)) {
        auto* edit = qobject_cast<kxEdit*>(c->widget);
        if (edit && edit->isModified()) {
            // Cleared before storing, so that a later editingFinished does not store the entry
            // again.
            edit->setModified(false);
            edited(c->varname);
        }
    }
    return !hasRefusedValue();
}

bool zWinDialog::hasRefusedValue() const
{
    // Hidden controls count as well: a refusal stands until its message is cleared.
    for (const Control* c : m_controls)
        if (c->messageLabel && !c->messageLabel->text().isEmpty())
            return true;
    return false;
}

QStringList zWinDialog::valueControls() const
{
    QStringList out;
    for (const Control* c : m_controls)
        if (c->control->holdsValue() && !c->varname.isEmpty())
            out << c->varname;
    return out;
}

void zWinDialog::postEditGui(const QString& varName)
{
    // Derived values first, so the page shows what the edit changed.
    if (m_data)
        m_data->UpdateAll();
    refreshControls();
}

// Works through m_byName, so conditions take effect only for controls with a varname, and controls
// sharing a name follow the first one's conditions.
bool zWinDialog::isHiddenByCondition(const QString& varname) const
{
    const Control* c = m_byName.value(varname);
    if (!c)
        return false;
    for (const QString& cond : c->hideConditions)
        if (condition(cond))
            return true;
    return false;
}

void zWinDialog::refreshControls()
{
    for (Control* c : qAsConst(m_controls)) {
        // The cast relies on addControl creating a kxCheckLabel for exactly this type.
        if (c->type == QLatin1String("kxCheckLabel"))
            static_cast<kxCheckLabel*>(c->widget)->setTexts(expand(c->onText), expand(c->offText));
        else if (!c->label)
            c->control->setControlText(expand(c->text));
        if (c->control->holdsValue() && !c->varname.isEmpty()) {
            // A refused entry stays as the user typed it until corrected.
            const bool refused = c->messageLabel && !c->messageLabel->text().isEmpty();
            const QVariant v = valueForControl(c->varname);
            if (v.isValid() && !refused)
                c->control->setControlValue(v);
        }
        if (!c->tooltip.isEmpty())
            c->widget->setToolTip(expand(c->tooltip));
        // The words "true" and "false" are settled without the parser; anything else is evaluated
        // as a condition. Without the attribute the enabled state is left alone.
        if (!c->enable.isEmpty())
            c->widget->setEnabled(c->enable == QLatin1String("true")
                                  || (c->enable != QLatin1String("false") && condition(c->enable)));
        const bool hidden = isHiddenByCondition(c->varname);
        c->widget->setHidden(hidden);
        for (QLabel* l : {c->label, c->lineLabel, c->unitLabel})
            if (l)
                l->setHidden(hidden);
        // The message text survives hiding, so a refusal shows again when its control comes back.
        if (c->messageLabel)
            c->messageLabel->setVisible(!hidden && !c->messageLabel->text().isEmpty());
    }
}

// Collects, in page order, the headlines of missing required values and the texts of error boxes.
// Hidden controls are passed over, so a box's hide condition is its check: an error box that is
// still shown is a failure.
QStringList zWinDialog::plausiFailures() const
{
    QStringList out;
    for (const Control* c : m_controls) {
        if (isHiddenByCondition(c->varname))
            continue;
        if (!c->necessary.isEmpty()) {
            const Variable* var = m_data ? m_data->getVar(c->varname) : nullptr;
            // Without data, or without the variable, a required value counts as missing.
            if (!var || var->isEmptyValue())
                out << c->necessary;
        }
        // A page may place any kind of control among its plausibility boxes.
        const auto* box = c->plausi ? qobject_cast<const kxPlausiBox*>(c->widget) : nullptr;
        if (box && box->importance() == QLatin1String("error"))
            out << expand(c->text);
    }
    return out;
}

// ---- the writer

kxDialogXmlWriter::kxDialogXmlWriter()
    : m_xml(&m_out)
{
    // The document start is written here, so callers begin with their first element.
    m_xml.setAutoFormatting(true);
    m_xml.writeStartDocument();
}

bool kxDialogXmlWriter::isValidId(const QString& id)
{
    // The \A and \z anchors cover the whole string, whereas "$" would also let a final line feed
    // through. An empty id, one with a blank, or one of 65 characters fails.
    static const QRegularExpression pattern(QStringLiteral("\\A[A-Za-z0-9_.-]{1,64}\\z"));
    return pattern.match(id).hasMatch();
}

// Must follow the element's start directly, before any text. A refused id leaves the attribute out
// and sets m_failed; the log gets only its length, not its content.
bool kxDialogXmlWriter::idAttribute(const QString& name, const QString& id)
{
    if (!isValidId(id)) {
        m_failed = true;
        kx_logWarning(QStringLiteral("Dialogbeschreibung: Kennung abgelehnt (%1 Zeichen)").arg(id.size()));
        return false;
    }
    m_xml.writeAttribute(name, id);
    return true;
}

// Macros in the text stay active when the page is read, so text from outside belongs in
// outsideText or plainText.
void kxDialogXmlWriter::macroText(const QString& element, const QString& text)
{
    m_xml.writeStartElement(element);
    m_xml.writeCDATA(text); // splits "]]>" across two sections
    m_xml.writeEndElement();
}

void kxDialogXmlWriter::outsideText(const QString& element, const QString& text)
{
    // The marks keep a "$" in the text from starting a macro; expand takes them off again when the
    // page is shown.
    macroText(element, kx_macroLiteral(text));
}

void kxDialogXmlWriter::plainText(const QString& element, const QString& text)
{
    // Marked in the same way, but written as an ordinary element, where the writer escapes
    // characters such as "&" and "<" instead of using CDATA.
    m_xml.writeTextElement(element, kx_macroLiteral(text));
}

QString kxDialogXmlWriter::finish()
{
    // Closes all elements still open, so nothing may be written after it. The text is returned
    // even when m_failed is set.
    m_xml.writeEndDocument();
    return m_out;
}
