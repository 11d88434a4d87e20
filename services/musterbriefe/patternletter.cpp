#include "patternletter.h"

#include "briefbogen.h"

#include <QDir>

#include "musterbriefdb.h"
#include "musterbriefdoc.h"
#include "musterbrieftext.h"

#include <platform/services/interaction.h>
#include <platform/services/message.h>
#include <platform/system/log.h>

#include <QVariant>
#include <QDialogButtonBox>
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

namespace KLT {

namespace {
constexpr int LetterRole = Qt::UserRole + 1;

QString themeTitle(QSqlDatabase& db, int id)
{
    QSqlQuery q(db);
    q.prepare(QStringLiteral("SELECT Thema FROM MBLebenssachverhalt WHERE ID = ?"));
    q.addBindValue(id);
    return q.exec() && q.next() ? q.value(0).toString() : QString();
}
} // namespace

PatternLetterDialog::PatternLetterDialog(QWidget* parent, QSqlDatabase db)
    : QDialog(parent), m_db(db), m_tree(new QTreeWidget(this)), m_view(new QTextBrowser(this)),
      m_save(new QPushButton(QStringLiteral("Als Word-Dokument speichern..."), this))
{
    setObjectName(QStringLiteral("PatternLetterDialog"));
    setWindowTitle(QStringLiteral("Musterschreiben"));
    resize(900, 560);
    m_tree->setObjectName(QStringLiteral("letterTree"));
    m_tree->setHeaderHidden(true);
    m_view->setObjectName(QStringLiteral("letterView"));
    m_save->setObjectName(QStringLiteral("saveDocx"));
    m_save->setEnabled(false);

    auto* splitter = new QSplitter(this);
    splitter->addWidget(m_tree);
    splitter->addWidget(m_view);
    splitter->setStretchFactor(1, 2);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
    buttons->button(QDialogButtonBox::Close)->setText(QStringLiteral("Schließen"));
    buttons->addButton(m_save, QDialogButtonBox::ActionRole);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("Wählen Sie ein Musterschreiben. Die Angaben in eckigen Klammern "
                                                "ergänzen Sie im gespeicherten Dokument."),
                                 this));
    layout->addWidget(splitter, 1);
    layout->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(m_save, &QPushButton::clicked, this, [this] { saveAsDocx(); });
    connect(m_tree, &QTreeWidget::currentItemChanged, this, [this] { showCurrent(); });

    // Themes, then kinds, then the letters, in the order of the table.
    QHash<int, QString> kinds;
    QSqlQuery q(m_db);
    if (q.exec(QStringLiteral("SELECT ID, Art FROM MBArt")))
        while (q.next())
            kinds.insert(q.value(0).toInt(), q.value(1).toString());
    QHash<int, QTreeWidgetItem*> themes;
    QHash<QPair<int, int>, QTreeWidgetItem*> kindItems;
    if (q.exec(QStringLiteral("SELECT Id, Lebenssachverhalt, Art, Beschreibung FROM MBriefe "
                              "WHERE Lebenssachverhalt <> 20000 ORDER BY Lebenssachverhalt, Art, RangLebenssachverhalt"))) {
        while (q.next()) {
            const int id = q.value(0).toInt();
            const int theme = q.value(1).toInt();
            const int kind = q.value(2).toInt();
            QTreeWidgetItem*& themeItem = themes[theme];
            if (!themeItem) {
                themeItem = new QTreeWidgetItem(m_tree, QStringList(themeTitle(m_db, theme)));
                themeItem->setExpanded(true);
            }
            QTreeWidgetItem* parentItem = themeItem;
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
    if (themes.isEmpty())
        m_view->setPlainText(QStringLiteral("Es sind keine Musterschreiben vorhanden."));
}

bool PatternLetterDialog::selectLetter(int id)
{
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
    m_letter = item ? item->data(0, LetterRole).toInt() : 0;
    m_save->setEnabled(m_letter != 0);
    if (!m_letter) {
        m_view->clear();
        return;
    }
    m_title = item->text(0);
    int nr = m_letter;
    m_view->setHtml(Musterbriefe::previewHtmlLetter(m_title, getMusterbriefText(&m_db, nr)));
}

bool PatternLetterDialog::saveAsDocx()
{
    if (!m_letter)
        return false;
    QString proposal = m_title;
    proposal.replace(QRegularExpression(QStringLiteral("[^\\w äöüÄÖÜß-]")), QStringLiteral("_"));
    const QString file = KltServices::Interaction::getSaveFileName(
        this, QStringLiteral("Musterschreiben speichern"),
        m_saveFolder.isEmpty() ? proposal + QStringLiteral(".docx")
                               : QDir(m_saveFolder).filePath(proposal + QStringLiteral(".docx")),
        QStringLiteral("Word-Dokumente (*.docx)"));
    if (file.isEmpty())
        return false;
    int nr = m_letter;
    const QString text = Musterbriefe::colourPlaceholders(getMusterbriefText(&m_db, nr));
    QString error;
    if (!Musterbriefe::writeDocx(Musterbriefe::letterTemplate(), file, Musterbriefe::parseRtf(text), &error)) {
        kx_logWarning(error);
        KltServices::Message::message(this, QStringLiteral("Musterschreiben speichern"),
                                      QStringLiteral("Das Musterschreiben konnte nicht gespeichert werden.\n%1").arg(error));
        return false;
    }
    return true;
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
    if (letter != 0 && !dialog.selectLetter(letter))
        kx_logWarning(QStringLiteral("Musterschreiben %1 nicht vorhanden").arg(letter));
    return KltServices::Interaction::execDialog(&dialog);
}

} // namespace KLT
