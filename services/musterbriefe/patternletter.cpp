/*
 * Shows the sample letters in a tree and saves the chosen one as a Word document or a PDF.
 * Selecting an item runs showCurrent, which sets m_letter; the preview and both save methods then
 * take their text from letterRtf, so they rest on the same facts. The facts are fetched when the
 * dialog is built and again after the office was edited, not at each selection. Facts and office
 * editing come through two callbacks, which must be set before the dialog is built if its letters
 * are to be filled.
 */
#include "patternletter.h"

#include "briefbogen.h"
#include "briefpdf.h"
#include "musterbriefdb.h"
#include "musterbriefdoc.h"
#include "musterbrieftext.h"

#include <platform/services/interaction.h>
#include <platform/services/message.h>
#include <platform/system/log.h>

#include <QDialogButtonBox>
#include <QDir>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QRegularExpression>
#include <QSplitter>
#include <QSqlQuery>
#include <QTextBrowser>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <QVariant>

namespace KLT {

namespace {
// Holds the letter's ID, on letter items only. Theme and kind items lack it and read as 0, which
// showCurrent takes for "no letter".
constexpr int LetterRole = Qt::UserRole + 1;

// The function-local static is constructed on first use, so it exists whenever the setter runs,
// whatever the order of static initialisation.
PatternLetter::FactsSource& factsSource()
{
    static PatternLetter::FactsSource source;
    return source;
}

QString fileProposal(const QString& title, const QString& folder, const QString& suffix)
{
    QString proposal = title;
    // Without Unicode properties \w covers ASCII only, so the umlauts are listed one by one.
    // "Einspruch: Frist/Termin" becomes "Einspruch_ Frist_Termin"; dots are replaced too, which
    // leaves the suffix as the only extension.
    proposal.replace(QRegularExpression(QStringLiteral("[^\\w äöüÄÖÜß-]")), QStringLiteral("_"));
    return folder.isEmpty() ? proposal + suffix : QDir(folder).filePath(proposal + suffix);
}

QString themeTitle(QSqlDatabase& db, int id)
{
    // A query of its own is needed here: the constructor calls this while its own query is still
    // stepping through the letters. A theme that is not found gives an empty title.
    QSqlQuery q(db);
    q.prepare(QStringLiteral("SELECT Thema FROM MBLebenssachverhalt WHERE ID = ?"));
    q.addBindValue(id);
    return q.exec() && q.next() ? q.value(0).toString() : QString();
}
} // namespace

PatternLetterDialog::PatternLetterDialog(QWidget* parent, QSqlDatabase db)
    : QDialog(parent), m_db(db), m_tree(new QTreeWidget(this)), m_view(new QTextBrowser(this)),
      m_save(new QPushButton(QStringLiteral("Als Word-Dokument speichern..."), this)),
      m_savePdf(new QPushButton(QStringLiteral("Als PDF speichern..."), this)),
      m_office(new QPushButton(QStringLiteral("Finanzamt..."), this)), m_facts(PatternLetter::facts())
{
    setObjectName(QStringLiteral("PatternLetterDialog"));
    setWindowTitle(QStringLiteral("Musterschreiben"));
    resize(900, 560);
    m_tree->setObjectName(QStringLiteral("letterTree"));
    m_tree->setHeaderHidden(true);
    m_view->setObjectName(QStringLiteral("letterView"));
    m_save->setObjectName(QStringLiteral("saveDocx"));
    m_save->setEnabled(false);
    m_savePdf->setObjectName(QStringLiteral("savePdf"));
    m_savePdf->setEnabled(false);

    auto* splitter = new QSplitter(this);
    splitter->addWidget(m_tree);
    splitter->addWidget(m_view);
    splitter->setStretchFactor(1, 2);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
    buttons->button(QDialogButtonBox::Close)->setText(QStringLiteral("Schließen"));
    buttons->addButton(m_save, QDialogButtonBox::ActionRole);
    buttons->addButton(m_savePdf, QDialogButtonBox::ActionRole);
    // The letters are addressed to the case's office: its address is entered
    // or corrected here, and the shown letter follows.
    m_office->setObjectName(QStringLiteral("musterbrief-finanzamt"));
    m_office->setToolTip(QStringLiteral("Name und Anschrift Ihres Finanzamts eintragen oder ändern"));
    // The state is settled once: without facts at the start the button stays off, and the button
    // is the only way to fetch them again.
    m_office->setEnabled(m_facts.has_value());
    buttons->addButton(m_office, QDialogButtonBox::ActionRole);
    connect(m_office, &QPushButton::clicked, this, [this] {
        if (PatternLetter::editOffice(this)) {
            // The facts have to be renewed before showCurrent, which fills the letter from
            // m_facts.
            m_facts = PatternLetter::facts();
            showCurrent();
        }
    });
    auto* layout = new QVBoxLayout(this);
    auto* hint = new QLabel(m_facts ? QStringLiteral("Wählen Sie ein Musterschreiben. Es ist mit den Angaben Ihres Steuerfalls "
                                                     "ausgefüllt; was noch in eckigen Klammern steht, ergänzen Sie im "
                                                     "gespeicherten Dokument.")
                                    : QStringLiteral("Wählen Sie ein Musterschreiben. Die Angaben in eckigen Klammern "
                                                     "ergänzen Sie im gespeicherten Dokument."),
                            this);
    hint->setObjectName(QStringLiteral("letterHint"));
    hint->setWordWrap(true);
    layout->addWidget(hint);
    layout->addWidget(splitter, 1);
    layout->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(m_save, &QPushButton::clicked, this, [this] { saveAsDocx(); });
    connect(m_savePdf, &QPushButton::clicked, this, [this] { saveAsPdf(); });
    connect(m_tree, &QTreeWidget::currentItemChanged, this, [this] { showCurrent(); });

    // Themes, then kinds, then the letters, in the order of the table.
    QHash<int, QString> kinds;
    // The names of the kinds are read in full first, because the same query object is used again
    // for the letters. If this fails, the letters are still listed, under kinds without a name.
    QSqlQuery q(m_db);
    if (q.exec(QStringLiteral("SELECT ID, Art FROM MBArt")))
        while (q.next())
            kinds.insert(q.value(0).toInt(), q.value(1).toString());
    QHash<int, QTreeWidgetItem*> themes;
    // The key needs both numbers, since the same kind can occur under several themes and gets an
    // item under each.
    QHash<QPair<int, int>, QTreeWidgetItem*> kindItems;
    if (q.exec(QStringLiteral("SELECT Id, Lebenssachverhalt, Art, Beschreibung FROM MBriefe "
                              "WHERE Lebenssachverhalt <> 20000 ORDER BY Lebenssachverhalt, Art, RangLebenssachverhalt"))) {
        while (q.next()) {
            const int id = q.value(0).toInt();
            const int theme = q.value(1).toInt();
            const int kind = q.value(2).toInt();
            // An unknown theme is inserted as a null pointer, and assigning through the reference
            // records the new item in the hash. The reference would not survive another insertion
            // into themes; the next one comes only with the next row.
            QTreeWidgetItem*& themeItem = themes[theme];
            if (!themeItem) {
                themeItem = new QTreeWidgetItem(m_tree, QStringList(themeTitle(m_db, theme)));
                themeItem->setExpanded(true);
            }
            QTreeWidgetItem* parentItem = themeItem;
            // A letter of kind 0 hangs directly below its theme, without a level for the kind.
            if (kind != 0) {
                QTreeWidgetItem*& kindItem = kindItems[qMakePair(theme, kind)];
                if (!kindItem) {
                    kindItem = new QTreeWidgetItem(themeItem, QStringList(kinds.value(kind)));
                    kindItem->setExpanded(true);
                }
                parentItem = kindItem;
            }
            auto* letter = new QTreeWidgetItem(parentItem, QStringList(q.value(3).toString()));
            letter->setData(0, LetterRole, id);
        }
    }
    // A failed query ends here too, as it leaves themes just as empty as a table without letters.
    if (themes.isEmpty())
        m_view->setPlainText(QStringLiteral("Es sind keine Musterschreiben vorhanden."));
}

bool PatternLetterDialog::selectLetter(int id)
{
    // The walk includes themes and kinds, which read as 0, so id must not be 0 or the first of
    // them would match; call checks this beforehand. Setting the current item brings up the letter
    // through the tree's signal.
    for (QTreeWidgetItemIterator it(m_tree); *it; ++it) {
        if ((*it)->data(0, LetterRole).toInt() == id) {
            m_tree->setCurrentItem(*it);
            return true;
        }
    }
    return false;
}

void PatternLetterDialog::showCurrent()
{
    QTreeWidgetItem* item = m_tree->currentItem();
    // m_letter is set before anything else because letterRtf below reads it. On a theme, a kind or
    // no item it becomes 0, which also makes both save methods return at once.
    m_letter = item ? item->data(0, LetterRole).toInt() : 0;
    m_save->setEnabled(m_letter != 0);
    m_savePdf->setEnabled(m_letter != 0);
    if (!m_letter) {
        m_view->clear();
        return;
    }
    m_title = item->text(0);
    m_view->setHtml(Musterbriefe::previewHtmlLetter(m_title, letterRtf()));
}

QString PatternLetterDialog::letterRtf() const
{
    if (!m_letter)
        return QString();
    // The letter functions take a pointer to a non-const database, which this const method cannot
    // get from m_db. The copy is cheap and refers to the same connection.
    QSqlDatabase db = m_db;
    if (m_facts)
        return Musterbriefe::filledLetterText(&db, m_letter, *m_facts);
    int nr = m_letter;
    return getMusterbriefText(&db, nr);
}

bool PatternLetterDialog::saveAsPdf()
{
    if (!m_letter)
        return false;
    const QString file = KltServices::Interaction::getSaveFileName(this, QStringLiteral("Musterschreiben als PDF speichern"),
                                                                   fileProposal(m_title, m_saveFolder, QStringLiteral(".pdf")),
                                                                   QStringLiteral("PDF-Dateien (*.pdf)"));
    // An empty name means the user cancelled: false without a message. A failed write also gives
    // false, but is logged and shown.
    if (file.isEmpty())
        return false;
    QString error;
    if (!Musterbriefe::writeLetterPdf(Musterbriefe::rtfToHtml(letterRtf()), file, m_title, &error)) {
        kx_logWarning(error);
        KltServices::Message::message(this, QStringLiteral("Musterschreiben speichern"),
                                      QStringLiteral("Das Musterschreiben konnte nicht als PDF gespeichert werden.\n%1").arg(error));
        return false;
    }
    return true;
}

bool PatternLetterDialog::saveAsDocx()
{
    if (!m_letter)
        return false;
    const QString file = KltServices::Interaction::getSaveFileName(
        this, QStringLiteral("Musterschreiben speichern"), fileProposal(m_title, m_saveFolder, QStringLiteral(".docx")),
        QStringLiteral("Word-Dokumente (*.docx)"));
    if (file.isEmpty())
        return false;
    // The placeholders still left are marked for the Word document only; the PDF is made from the
    // uncoloured text by way of rtfToHtml.
    const QString text = Musterbriefe::colourPlaceholders(letterRtf());
    QString error;
    if (!Musterbriefe::writeDocx(Musterbriefe::letterTemplate(), file, Musterbriefe::parseRtf(text), &error)) {
        kx_logWarning(error);
        KltServices::Message::message(this, QStringLiteral("Musterschreiben speichern"),
                                      QStringLiteral("Das Musterschreiben konnte nicht gespeichert werden.\n%1").arg(error));
        return false;
    }
    return true;
}

void PatternLetter::setFactsSource(FactsSource source)
{
    factsSource() = std::move(source);
}

std::optional<Musterbriefe::BriefAngaben> PatternLetter::facts()
{
    // Without a source there are no facts, and the dialog shows the samples with their
    // placeholders. A source may also answer with none.
    return factsSource() ? factsSource()() : std::nullopt;
}

namespace {
PatternLetter::OfficeEditor& officeEditor()
{
    static PatternLetter::OfficeEditor editor;
    return editor;
}
} // namespace

void PatternLetter::setOfficeEditor(OfficeEditor editor)
{
    officeEditor() = std::move(editor);
}

bool PatternLetter::editOffice(QWidget* parent)
{
    // Without an editor this is false, and the dialog then keeps its facts and the shown letter as
    // they are.
    return officeEditor() && officeEditor()(parent);
}

int PatternLetter::call(QWidget* parent, int letter, const QString& saveFolder)
{
    QSqlDatabase db = Musterbriefe::database();
    if (!db.isOpen()) {
        KltServices::Message::message(parent, QStringLiteral("Musterschreiben"),
                                      QStringLiteral("Die Musterschreiben können zurzeit nicht geöffnet werden."));
        return 0;
    }
    PatternLetterDialog dialog(parent, db);
    dialog.setSaveFolder(saveFolder);
    // An unknown number is only logged; the browser still opens, with no letter chosen.
    if (letter != 0 && !dialog.selectLetter(letter))
        kx_logWarning(QStringLiteral("Musterschreiben %1 nicht vorhanden").arg(letter));
    return KltServices::Interaction::execDialog(&dialog);
}

} // namespace KLT
