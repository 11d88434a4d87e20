/*
 * Evaluates the form set's checks against a case and shows the resulting messages in a filterable
 * list, hosted by a dialog or by a flyout at its parent's right edge. run() tests the declared
 * conditions, boundsExceeded() tests field limits, and runForActiveCase() appends what the
 * registered sources give. The widget keeps that result in m_messages, and fill() only filters it.
 * Rows hold indexes into m_messages, so a new result must be followed by fill(), as refresh()
 * does. Sources and read hooks are static and shared by all lists, and a source registered later
 * shows up only at the next refresh. Dialog and flyout each track one open instance, which open()
 * sets up again.
 */
#include "plausiliste.h"

#include <platform/core/datapath.h>
#include <platform/core/datenbase.h>
#include <platform/core/formpaths.h>
#include <platform/core/projektindex.h>
#include <platform/expressions/parserexpression.h>
#include <platform/expressions/parserreplace.h>
#include <platform/expressions/parserstruct.h>
#include <platform/gui/kxmainwidgetfactory.h>
#include <platform/gui/kxnaviview.h>
#include <platform/system/log.h>

#include <QEvent>
#include <QHBoxLayout>
#include <QHash>
#include <QHeaderView>
#include <QLabel>
#include <QMap>
#include <QRegularExpression>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace kxPlausi {

namespace {

// A value outside the enum gives 0, which wants() then refuses because no filter bit can match it.
quint32 kindBit(FormCheck::Kind kind)
{
    switch (kind) {
    case FormCheck::Error: return ErrorKind;
    case FormCheck::Hint: return HintKind;
    case FormCheck::Tip: return TipKind;
    case FormCheck::Elster: return ElsterKind;
    }
    return 0;
}

// Only the first path segment decides: "Ki_[M]\Ki0000_" gives 1, and an [F] there gives 2. A path
// with neither mark, the empty path of the case included, gives 3 for both.
int personOf(const QString& recordPath)
{
    const int cut = recordPath.indexOf(QLatin1Char('\\'));
    const QString first = cut < 0 ? recordPath : recordPath.left(cut);
    if (first.contains(QLatin1String("[F]")))
        return 2;
    if (first.contains(QLatin1String("[M]")))
        return 1;
    return 3;
}

// The value 3 acts as a wildcard on either side, so a message of the whole case passes a filter
// for one person. Only the pairs 1/2 and 2/1 are turned away.
bool forPerson(int messagePerson, int person)
{
    return person == 3 || messagePerson == 3 || messagePerson == person;
}

} // namespace

// Two groups of bits must agree: the bit of the kind and the bit of the group of checks.
// FormChecks admits each kind whose bit is set, while ElsterChecks alone admits just the Elster
// kind.
bool wants(quint32 filterMode, FormCheck::Kind kind)
{
    if (!(filterMode & kindBit(kind)))
        return false;
    if (filterMode & FormChecks)
        return true;
    return (filterMode & ElsterChecks) && kind == FormCheck::Elster;
}

namespace {
// Built on first use, so a source can be registered from another file's static initialisation. The
// map is ordered by key, which fixes the order in which runForActiveCase() appends the sources'
// messages.
QMap<quint32, Source>& sources()
{
    static QMap<quint32, Source> registered;
    return registered;
}
} // namespace

// Registering a bit again replaces its source, and an empty one removes it. The map therefore
// holds only callable entries, and runForActiveCase() calls them without a test.
void setSource(quint32 bit, Source source)
{
    if (source)
        sources().insert(bit, std::move(source));
    else
        sources().remove(bit);
}

// Tells whether something could answer for the filter, not whether it found messages. fill() needs
// this to tell an empty result from a list nobody could make.
bool hasBuiltSource(quint32 filterMode)
{
    if (filterMode & BuiltSources)
        return true;
    for (auto it = sources().cbegin(); it != sources().cend(); ++it)
        if (filterMode & it.key())
            return true;
    return false;
}

// Gives one message per check and instance whose condition is not 0, in the order of the checks
// and then of the instances. A null root gives an empty list.
QList<Message> run(const QList<FormCheck>& checks, DatenBase* root, quint32 filterMode, int person)
{
    QList<Message> out;
    if (!root)
        return out;
    // May be null. Record kinds then stay unresolved, instances are looked up as not repeated, and
    // no message gets an instance number on its page path.
    const FormSchema* schema = FormSchema::instance();
    // Many checks ask the same record: its instances, paths and person are
    // looked up once per run. The checks only read the case, so they stay
    // valid for the whole run.
    struct Instance {
        DatenBase* record;
        QString path;
        int person;
    };
    struct Records {
        // Stays null for checks on the case itself and for records the schema does not know.
        const kxRecordSchema* kind = nullptr;
        QVector<Instance> instances;
    };
    // Keyed by the check's record text; the empty key stands for the checks that run once on the
    // case.
    QHash<QString, Records> resolved;
    for (const FormCheck& check : checks) {
        if (!wants(filterMode, check.kind))
            continue;
        auto found = resolved.find(check.record);
        if (found == resolved.end()) {
            Records r;
            QList<DatenBase*> records;
            if (check.record.isEmpty()) {
                records << root;
            } else {
                r.kind = schema ? schema->recordFor(check.record) : nullptr;
                records = kxFormPaths::instancesOf(root, check.record, r.kind ? r.kind->repeat : kxRepeat::None);
            }
            r.instances.reserve(records.size());
            for (DatenBase* record : records) {
                // The case gets an empty path and so person 3, which lets its messages pass each
                // person filter and leaves them without a record to focus.
                const QString path = record == root ? QString() : record->GetPath();
                r.instances.append({record, path, personOf(path)});
            }
            found = resolved.insert(check.record, r);
        }
        // Refers into the hash, so it holds only until the next insert. That is enough here, as an
        // insert happens only at the start of a later pass.
        const Records& r = *found;
        const kxRecordSchema* kind = r.kind;
        // A record the case lacks: the check asks the case once, the message
        // points at the record's fields as its form shows them empty.
        const bool absent = r.instances.isEmpty() && check.missing;
        // The condition runs on the case, but path and person come from the check's record kind. A
        // check on a missing [F] record is thus still left out of a list for person 1.
        const QVector<Instance> absentCase =
            absent ? QVector<Instance>{{root, check.record, personOf(check.record)}} : QVector<Instance>();
        int position = 0;
        for (const Instance& instance : absent ? absentCase : r.instances) {
            // Counted before anything is skipped, so the number is the instance's place among all
            // of them. If only the third instance meets the condition, its page still ends in
            // "{3}".
            ++position;
            if (!forPerson(instance.person, person))
                continue;
            parseStruct ps(instance.record);
            if (kx_execute(check.condition, &ps) == 0)
                continue;
            Message m;
            m.kind = check.kind;
            // The macros are filled from the same record the condition was tested on, so the text
            // shows that instance's values.
            m.text = kx_replaceMacroText(check.text, &ps, nullptr);
            // The number is added only when the check opens the record kind's own node:
            // "AA[M]\AA0001" becomes "AA[M]\AA0001{2}" for the second instance. A check that names
            // another node keeps that path unchanged.
            m.dlgPath = check.node;
            // A repeated record's instance has its own node below the kind's.
            if (!absent && kind && kind->repeat != kxRepeat::None && check.node == kind->node)
                m.dlgPath += QStringLiteral("{%1}").arg(position);
            m.recordPath = instance.path;
            m.field = check.field;
            m.checkId = check.id;
            m.person = instance.person;
            out << m;
        }
    }
    return out;
}

// Turns the limits in the field descriptions into error messages without a declared check. It
// needs both FormChecks and the error bit in the filter, otherwise the list is empty.
QList<Message> boundsExceeded(const FormSchema& schema, DatenBase* root, quint32 filterMode, int person)
{
    QList<Message> out;
    if (!root || !(filterMode & FormChecks) || !wants(filterMode, FormCheck::Error))
        return out;
    for (const auto& kind : schema.records()) {
        QList<kxFieldSchema> bounded;
        for (const kxFieldSchema& f : kind->fields) {
            // A field whose check of its own compares it is not told twice;
            // its range still is.
            bool own = false;
            // A check counts as the field's own when record kind and field name both match; its
            // condition is not looked at.
            for (const FormCheck& c : schema.checks())
                own = own || (c.record == kind->path && c.field == f.name);
            // A copy, because the upper comparison may be cleared below and the installed schema
            // must keep it for other users.
            kxFieldSchema limits = f;
            if (own)
                limits.notAbove.clear();
            if (kxFieldCheck::hasLimits(limits))
                bounded << limits;
        }
        // Spares the search for instances when no field of the kind has a limit left.
        if (bounded.isEmpty())
            continue;
        int position = 0;
        for (DatenBase* record : kxFormPaths::instancesOf(root, kind->path, kind->repeat)) {
            // Counted before the person filter, as in run(), so both give an instance the same
            // page number.
            ++position;
            const QString path = record->GetPath();
            if (!forPerson(personOf(path), person))
                continue;
            for (const kxFieldSchema& fs : bounded) {
                const kxFieldSchema* f = &fs;
                // A field without a variable in the record gives an empty reason and so no
                // message.
                const Variable* v = record->getVar(f->name);
                const QString why = v ? kxFieldCheck::outsideLimits(*kind, *f, v->value(), record) : QString();
                if (why.isEmpty())
                    continue;
                Message m;
                m.kind = FormCheck::Error;
                m.text = QStringLiteral("%1: %2").arg(f->label, why);
                m.dlgPath = kind->node;
                if (kind->repeat != kxRepeat::None)
                    m.dlgPath += QStringLiteral("{%1}").arg(position);
                m.recordPath = path;
                m.field = f->name;
                // The id is the same for each instance of the record, for example "GRENZE_X" for a
                // field "X". The record path tells the messages apart.
                m.checkId = QStringLiteral("GRENZE_") + f->name;
                m.person = personOf(path);
                out << m;
            }
        }
    }
    return out;
}

// Joins the declared checks, the limits and the registered sources, in that order. Without a
// schema the first two are left out, but the registered sources are still asked. The result is
// built anew on each call.
QList<Message> runForActiveCase(quint32 filterMode, int person)
{
    const FormSchema* schema = FormSchema::instance();
    QList<Message> out;
    if (schema && (filterMode & BuiltSources)) {
        DatenBase* root = GetSteuerPtr(ProjektIndex::activeIndex());
        out = run(schema->checks(), root, filterMode, person);
        out += boundsExceeded(*schema, root, filterMode, person);
    }
    for (auto it = sources().cbegin(); it != sources().cend(); ++it)
        if (filterMode & it.key())
            out += it.value()(person);
    return out;
}

// Elster messages keep a label of their own here, although the list's filter shows them among the
// errors.
QString kindText(FormCheck::Kind kind)
{
    switch (kind) {
    case FormCheck::Error: return QStringLiteral("Fehler");
    case FormCheck::Hint: return QStringLiteral("Hinweis");
    case FormCheck::Tip: return QStringLiteral("Tipp");
    case FormCheck::Elster: return QStringLiteral("ELSTER");
    }
    return QString();
}

} // namespace kxPlausi

namespace {

// Asks the navigation tree first, because only it can have a node for a single instance. Failing
// that, the title of the kind's node in the schema is used, and at last the path itself, so the
// column is not left blank for an unknown page.
QString dialogTitle(const QString& dlgPath)
{
    if (kxNaviTree_* tree = kxNaviTree_::getTree())
        if (const kxNaviNode* node = tree->findByPath(dlgPath))
            return node->title;
    const FormSchema* schema = FormSchema::instance();
    QString kindPath = dlgPath;
    const int brace = kindPath.lastIndexOf(QLatin1Char('{'));
    // Cuts only a number at the very end: "AA[M]\AA0001{3}" becomes "AA[M]\AA0001". A brace at
    // position 0 is left alone, as cutting there would leave an empty path.
    if (brace > 0 && kindPath.endsWith(QLatin1Char('}')))
        kindPath.truncate(brace);
    const FormNode* node = schema ? schema->node(kindPath) : nullptr;
    return node ? node->title : dlgPath;
}

// Elster messages belong to the error filter, so they do not need a button of their own. The
// default branch covers Alle.
bool shownBy(int shown, FormCheck::Kind kind)
{
    switch (shown) {
    case kltPlausilistenWidget::Fehler: return kind == FormCheck::Error || kind == FormCheck::Elster;
    case kltPlausilistenWidget::Hinweise: return kind == FormCheck::Hint;
    case kltPlausilistenWidget::Tipps: return kind == FormCheck::Tip;
    default: return true;
    }
}

// The pointer turns null by itself when the dialog is deleted on closing, so open() can tell from
// it whether a new one is needed.
QPointer<kltPlausilistenDialog>& openDialog()
{
    static QPointer<kltPlausilistenDialog> dialog;
    return dialog;
}

QPointer<kltPlausilistenFlyout>& openFlyout()
{
    static QPointer<kltPlausilistenFlyout> flyout;
    return flyout;
}

} // namespace

kltPlausilistenWidget::kltPlausilistenWidget(QWidget* parent, const QString& title, quint32 filterMode, int buttons,
                                             bool first, int person)
    : QWidget(parent), m_title(new QLabel(this)), m_notice(new QLabel(this)), m_list(new QTreeWidget(this))
{
    setObjectName(QStringLiteral("kltPlausilistenWidget"));
    auto* layout = new QVBoxLayout(this);
    m_title->setObjectName(QStringLiteral("plausiTitle"));
    // The title may carry markup, which the dialog strips again for its window title.
    m_title->setTextFormat(Qt::RichText);
    layout->addWidget(m_title);
    auto* row = new QHBoxLayout;
    const struct {
        FilterButton which;
        const char* text;
    } known[] = {{Alle, "Alle"}, {Fehler, "Fehler"}, {Hinweise, "Hinweise"}, {Tipps, "Tipps"},
                 {Aktualisieren, "Aktualisieren"}};
    for (const auto& k : known) {
        auto* b = new QToolButton(this);
        b->setText(QString::fromUtf8(k.text));
        b->setObjectName(QString::fromUtf8(k.text));
        // The button's value is kept on the widget for two uses: setup() tests it as a bit of the
        // mask of wanted buttons, and fill() compares it with the filter in force.
        b->setProperty("plausiButton", int(k.which));
        b->setCheckable(k.which != Aktualisieren);
        b->setAutoRaise(true);
        connect(b, &QToolButton::clicked, this, [this, which = k.which] {
            if (which == Aktualisieren) {
                refresh();
                return;
            }
            // Changing the filter shows other rows of the messages already at hand. The checks run
            // again only through refresh().
            m_shown = which;
            fill();
        });
        row->addWidget(b);
        m_buttonWidgets << b;
    }
    row->addStretch();
    layout->addLayout(row);
    m_notice->setWordWrap(true);
    m_notice->setObjectName(QStringLiteral("plausiNotice"));
    layout->addWidget(m_notice);
    m_list->setColumnCount(4);
    m_list->setHeaderLabels({QStringLiteral("Art"), QStringLiteral("Meldung"), QStringLiteral("Seite"),
                             QStringLiteral("Gelesen")});
    m_list->setRootIsDecorated(false);
    m_list->setWordWrap(true);
    // The message takes the room; kind and page keep theirs.
    m_list->header()->setStretchLastSection(false);
    m_list->header()->setSectionResizeMode(0, QHeaderView::ResizeToContents);
    m_list->header()->setSectionResizeMode(1, QHeaderView::Stretch);
    m_list->header()->setSectionResizeMode(2, QHeaderView::Interactive);
    m_list->header()->resizeSection(2, 150);
    m_list->header()->setSectionResizeMode(3, QHeaderView::ResizeToContents);
    layout->addWidget(m_list, 1);
    // Column 3 holds the check box of the read mark, so a click there must not open the page as
    // well.
    connect(m_list, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem* item, int column) {
        if (column != 3)
            activateRow(m_list->indexOfTopLevelItem(item));
    });
    // showRead() changes the item too and so raises this signal. Without m_filling, updating the
    // mark in setRowRead() would call setRowRead() again.
    connect(m_list, &QTreeWidget::itemChanged, this, [this](QTreeWidgetItem* item, int column) {
        if (column == 3 && !m_filling)
            setRowRead(m_list->indexOfTopLevelItem(item), item->checkState(3) == Qt::Checked);
    });
    // Covers activation by the keyboard, which gives no click.
    connect(m_list, &QTreeWidget::itemActivated, this,
            [this](QTreeWidgetItem* item) { activateRow(m_list->indexOfTopLevelItem(item)); });
    // Comes last because it sets the visibility of the buttons and fills the list, both of which
    // must exist by then.
    setup(title, filterMode, buttons, first, person);
}

// Also serves to reuse an open list for another title and filter. The shown kind goes back to Alle
// first, so that a filter left from the earlier use does not hide new messages, and the checks run
// at once.
void kltPlausilistenWidget::setup(const QString& title, quint32 filterMode, int buttons, bool first, int person)
{
    m_title->setText(title);
    m_filterMode = filterMode;
    m_buttons = buttons;
    m_first = first;
    m_person = person;
    m_shown = Alle;
    for (QToolButton* b : m_buttonWidgets)
        b->setVisible((buttons & b->property("plausiButton").toInt()) != 0);
    refresh();
}

QString kltPlausilistenWidget::title() const
{
    return m_title->text();
}

// The messages are replaced before the rows are rebuilt, since old rows would point at wrong
// entries of the new list.
void kltPlausilistenWidget::refresh()
{
    m_messages = kxPlausi::runForActiveCase(m_filterMode, m_person);
    fill();
}

namespace {

kxPlausi::ReadState& readHooks()
{
    static kxPlausi::ReadState hooks;
    return hooks;
}

// A read hint stays in the list, checked and greyed.
void showRead(QTreeWidgetItem* item, bool read)
{
    // Setting a state is what gives the item its check box, so fill() calls this only for messages
    // that can be read.
    item->setCheckState(3, read ? Qt::Checked : Qt::Unchecked);
    for (int c = 0; c < 3; ++c)
        item->setForeground(c, read ? QBrush(Qt::gray) : QBrush());
}

} // namespace

// Replaces both hooks together. Lists already open show the change only when they are filled
// again.
void kxPlausi::setReadState(ReadState hooks)
{
    readHooks() = std::move(hooks);
}

// Errors and Elster messages cannot be ticked off. A hint or tip needs both an id and a path,
// because the pair is the key under which the mark is kept.
bool kxPlausi::canBeRead(const Message& m)
{
    return (m.kind == FormCheck::Hint || m.kind == FormCheck::Tip) && !m.checkId.isEmpty() && !readPath(m).isEmpty();
}

// The record path comes first, so a mark belongs to one record rather than to the page. Messages
// of the whole case have no record path and use their page.
QString kxPlausi::readPath(const Message& m)
{
    return m.recordPath.isEmpty() ? m.dlgPath : m.recordPath;
}

// Asks the hook each time and keeps no copy. Without a hook each message counts as unread.
bool kxPlausi::isRead(const Message& m)
{
    return readHooks().isRead && canBeRead(m) && readHooks().isRead(readPath(m), m.checkId);
}

// Rebuilds the rows from m_messages for the chosen filter without running a check. The old items
// are deleted by the clearing, so item pointers must not be kept across a call.
void kltPlausilistenWidget::fill()
{
    for (QToolButton* b : m_buttonWidgets)
        if (b->isCheckable())
            b->setChecked(b->property("plausiButton").toInt() == m_shown);
    // One repaint and one layout for the whole list, not one per row.
    m_list->setUpdatesEnabled(false);
    m_filling = true;
    m_list->clear();
    QList<QTreeWidgetItem*> items;
    items.reserve(m_messages.size());
    // Many messages point at the same page: look each title up once.
    QHash<QString, QString> titles;
    for (int i = 0; i < m_messages.size(); ++i) {
        const kxPlausi::Message& m = m_messages.at(i);
        if (!shownBy(m_shown, m.kind))
            continue;
        auto title = titles.find(m.dlgPath);
        if (title == titles.end())
            title = titles.insert(m.dlgPath, dialogTitle(m.dlgPath));
        auto* item = new QTreeWidgetItem({kxPlausi::kindText(m.kind), m.text, *title});
        // Filtering makes row and message index differ. With an error, a hint and an error, the
        // Hinweise filter shows the hint in row 0, but it stores index 1.
        item->setData(0, Qt::UserRole, i);
        item->setToolTip(1, m.text);
        if (kxPlausi::canBeRead(m)) {
            item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
            showRead(item, kxPlausi::isRead(m));
        }
        items << item;
    }
    m_list->addTopLevelItems(items);
    m_filling = false;
    m_list->setUpdatesEnabled(true);
    // No source for the chosen kinds of checks was set up: the list is not
    // "no messages", it could not be made.
    if (!kxPlausi::hasBuiltSource(m_filterMode))
        m_notice->setText(QStringLiteral("Die Meldungen dieser Übersicht konnten nicht ermittelt werden: "
                                         "für sie ist keine Prüfung eingerichtet."));
    else if (items.isEmpty())
        m_notice->setText(QStringLiteral("Es liegen keine Meldungen vor."));
    else
        m_notice->setText(QStringLiteral("%1 Meldung(en). Ein Klick öffnet die Eingabe, zu der die Meldung gehört.")
                              .arg(items.size()));
    // Only marks the first row; its page is not opened.
    if (m_first && !items.isEmpty())
        m_list->setCurrentItem(items.first());
}

// The row counts the shown rows, not the messages. A row outside the list, or one whose message
// cannot be read, answers false.
bool kltPlausilistenWidget::isRowRead(int row) const
{
    const QTreeWidgetItem* item = m_list->topLevelItem(row);
    const int i = item ? item->data(0, Qt::UserRole).toInt() : -1;
    return i >= 0 && i < m_messages.size() && kxPlausi::canBeRead(m_messages.at(i)) && kxPlausi::isRead(m_messages.at(i));
}

// Answers whether the message now has the wanted state, not whether something was changed. A row
// that is missing or cannot be marked answers false.
bool kltPlausilistenWidget::setRowRead(int row, bool read)
{
    QTreeWidgetItem* item = m_list->topLevelItem(row);
    const int i = item ? item->data(0, Qt::UserRole).toInt() : -1;
    if (i < 0 || i >= m_messages.size() || !kxPlausi::canBeRead(m_messages.at(i)))
        return false;
    const kxPlausi::Message& m = m_messages.at(i);
    // The hook only flips the mark, so it may be called only when the state differs; calling it
    // for an equal state would undo the mark.
    if (kxPlausi::isRead(m) != read && readHooks().toggle)
        readHooks().toggle(kxPlausi::readPath(m), m.checkId);
    // The mark shows what the case holds, also when the switch did not take.
    m_filling = true;
    showRead(item, kxPlausi::isRead(m));
    m_filling = false;
    // Asked again after the switch: with no hooks set, marking a row as read answers false and its
    // box is cleared again.
    return kxPlausi::isRead(m) == read;
}

// Gives the rows the current filter shows, in list order, as kind, message and page title.
QStringList kltPlausilistenWidget::rowTexts() const
{
    QStringList rows;
    for (int i = 0; i < m_list->topLevelItemCount(); ++i) {
        const QTreeWidgetItem* item = m_list->topLevelItem(i);
        rows << QStringLiteral("%1: %2 – %3").arg(item->text(0), item->text(1), item->text(2));
    }
    return rows;
}

// Finds hidden buttons too. Null when the value is not that of exactly one button, as with a
// combination of bits.
QToolButton* kltPlausilistenWidget::button(FilterButton which) const
{
    for (QToolButton* b : m_buttonWidgets)
        if (b->property("plausiButton").toInt() == int(which))
            return b;
    return nullptr;
}

// Opens the message's page and, where it names a record and a field, puts the focus there. Answers
// false when the row does not exist or no page could be opened.
bool kltPlausilistenWidget::activateRow(int row)
{
    const QTreeWidgetItem* item = m_list->topLevelItem(row);
    if (!item)
        return false;
    // Taken as a copy, so it stays valid if opening the page leads to a refresh that replaces
    // m_messages.
    const kxPlausi::Message m = m_messages.value(item->data(0, Qt::UserRole).toInt());
    kxMainWidgetFactory* factory = kxMainWidgetFactory::getMainWidgetFactory();
    kxDlgPathDialog* dialog = factory ? factory->openDialogByDlgPath(m.dlgPath) : nullptr;
    if (!dialog)
        return false;
    if (!m.recordPath.isEmpty() && !m.field.isEmpty())
        dialog->focusField(m.recordPath, m.field);
    // Sent only after the page is open and the field has been focused, so receivers can rely on
    // both steps being done.
    emit messageActivated(m.dlgPath);
    return true;
}

// ---------------------------------------------------------------- dialog

kltPlausilistenDialog::kltPlausilistenDialog(QWidget* parent)
    : QDialog(parent), m_widget(new kltPlausilistenWidget(this, QString(), 0, 0, false, 3))
{
    // The list inside was built with filter mode 0, which selects no source, so no check runs
    // until open() calls setup().
    setObjectName(QStringLiteral("kltPlausilistenDialog"));
    setAttribute(Qt::WA_DeleteOnClose);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_widget);
    resize(720, 460);
}

// Creates the dialog only when none is open; otherwise the parent is ignored and the open one gets
// the new content. It returns at once, also for a modal dialog, since it uses show().
kltPlausilistenDialog* kltPlausilistenDialog::open(QWidget* parent, const QString& title, quint32 filterMode,
                                                   int buttons, bool first, bool modal, int person)
{
    QPointer<kltPlausilistenDialog>& dialog = openDialog();
    if (!dialog)
        dialog = new kltPlausilistenDialog(parent);
    // The window title is the list's title without its markup.
    dialog->setWindowTitle(QString(title).remove(QRegularExpression(QStringLiteral("<[^>]*>"))));
    dialog->m_widget->setup(title, filterMode, buttons, first, person);
    dialog->setModal(modal);
    dialog->show();
    dialog->raise();
    return dialog;
}

void kltPlausilistenDialog::kill()
{
    if (QPointer<kltPlausilistenDialog>& dialog = openDialog()) {
        dialog->close();
        // Deletion on closing waits for the event loop. Clearing the pointer now keeps an open()
        // right after this from reusing the closing dialog.
        dialog = nullptr;
    }
}

kltPlausilistenDialog* kltPlausilistenDialog::instance()
{
    return openDialog();
}

// Gives 0 when no dialog is open.
quint32 kltPlausilistenDialog::GetFiltermode()
{
    return openDialog() ? openDialog()->m_widget->filterMode() : 0;
}

// ---------------------------------------------------------------- flyout

kltPlausilistenFlyout::kltPlausilistenFlyout(QWidget* parent)
    : QFrame(parent), m_widget(new kltPlausilistenWidget(this, QString(), 0, 0, false, 3))
{
    setObjectName(QStringLiteral("kltPlausilistenFlyout"));
    setAttribute(Qt::WA_DeleteOnClose);
    setFrameShape(QFrame::StyledPanel);
    setAutoFillBackground(true);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(6, 6, 6, 6);
    auto* close = new QToolButton(this);
    close->setText(QStringLiteral("Schließen"));
    close->setObjectName(QStringLiteral("plausiClose"));
    close->setAutoRaise(true);
    connect(close, &QToolButton::clicked, this, &QWidget::close);
    auto* top = new QHBoxLayout;
    top->addStretch();
    top->addWidget(close);
    layout->addLayout(top);
    layout->addWidget(m_widget, 1);
    // Lets the flyout follow the parent's size. Qt drops the filter by itself when the flyout is
    // deleted.
    if (parent)
        parent->installEventFilter(this);
}

// Takes the full height at the right edge and half the host's width, held between 260 and 460: a
// host 800 wide gives 400, one 1200 wide gives 460, one 400 wide gives 260.
void kltPlausilistenFlyout::place()
{
    QWidget* host = parentWidget();
    if (!host)
        return;
    const int width = qMin(460, qMax(260, host->width() / 2));
    setGeometry(host->width() - width, 0, width, host->height());
}

// Only watches: the event goes on to the base class, so the parent still handles its own resize.
bool kltPlausilistenFlyout::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == parentWidget() && event->type() == QEvent::Resize)
        place();
    return QFrame::eventFilter(watched, event);
}

// The unnamed parameter stands where the dialog's open() takes its modal flag and has no effect
// here.
kltPlausilistenFlyout* kltPlausilistenFlyout::open(QWidget* parent, const QString& title, quint32 filterMode,
                                                   int buttons, bool first, bool, int person)
{
    QPointer<kltPlausilistenFlyout>& flyout = openFlyout();
    // Event filter and position are tied to the parent given at creation, so a flyout of another
    // parent is closed and built anew. kill() clears the pointer at once, which makes the next
    // test create the new one.
    if (flyout && flyout->parentWidget() != parent)
        kill();
    if (!flyout)
        flyout = new kltPlausilistenFlyout(parent);
    flyout->m_widget->setup(title, filterMode, buttons, first, person);
    flyout->place();
    // A child created under a visible parent stays hidden until it is shown, and raising it puts
    // it above its siblings.
    flyout->show();
    flyout->raise();
    return flyout;
}

void kltPlausilistenFlyout::kill()
{
    if (QPointer<kltPlausilistenFlyout>& flyout = openFlyout()) {
        flyout->close();
        // Cleared by hand for the same reason as in the dialog: the closed flyout lives on until
        // the event loop deletes it.
        flyout = nullptr;
    }
}

kltPlausilistenFlyout* kltPlausilistenFlyout::instance()
{
    return openFlyout();
}

// Gives 0 when no flyout is open.
quint32 kltPlausilistenFlyout::GetFiltermode()
{
    return openFlyout() ? openFlyout()->m_widget->filterMode() : 0;
}
