/*
 * Shows the texts stored for videos in the Videos table, either for one id or as a list to choose
 * from. The list dialog keeps each row's id and opens a text dialog for it, with itself as parent,
 * so deleting the list also deletes the text dialogs opened from it. Both query the database once,
 * in their constructors, and fall back to a fixed message when it is closed or yields nothing.
 * Both delete themselves on closing, so a returned pointer must not be kept beyond that without a
 * guard such as QPointer.
 */
#include <mainapp/window/videopopup.h>

#include <platform/gui/kxcommonapplication.h>
#include <services/musterbriefe/musterbriefdb.h>

#include <QDialogButtonBox>
#include <QLabel>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QSqlQuery>
#include <QVBoxLayout>
#include <QVariant>

VideoDialog::VideoDialog(QWidget* parent, int videoId) : QDialog(parent), m_videoId(videoId)
{
    setObjectName(QStringLiteral("VideoDialog"));
    setAttribute(Qt::WA_DeleteOnClose);
    QString title;
    QString description;
    QSqlDatabase db = Musterbriefe::database();
    if (db.isOpen()) {
        QSqlQuery q(db);
        q.prepare(QStringLiteral("SELECT Titel, Beschreibung, Volltext FROM Videos WHERE VideoID = ?"));
        q.addBindValue(QString::number(videoId));
        if (q.exec() && q.next()) {
            title = q.value(0).toString();
            // The blank line is added even if one of the two texts is empty; trimmed() below
            // removes it again in that case.
            description = q.value(1).toString() + QStringLiteral("\n\n") + q.value(2).toString();
        }
    }
    // An empty title covers a closed database, a failed query and an unknown id alike, and it also
    // selects the "kein Video" text below.
    setWindowTitle(title.isEmpty() ? QStringLiteral("Video") : title);
    auto* layout = new QVBoxLayout(this);
    auto* text = new QLabel(this);
    text->setObjectName(QStringLiteral("videoText"));
    text->setWordWrap(true);
    // The films themselves are not part of this edition; the popup says what
    // the video explains.
    text->setText(title.isEmpty() ? QStringLiteral("Zu diesem Thema ist kein Video vorhanden.")
                                  : description.trimmed() + QStringLiteral("\n\nDas Video selbst ist in dieser Ausgabe "
                                                                           "nicht enthalten."));
    layout->addWidget(text);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
    buttons->button(QDialogButtonBox::Close)->setText(QStringLiteral("Schließen"));
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::close);
    layout->addWidget(buttons);
}

// The popup is shown without blocking, so the caller gets it back while it is still open. The last
// argument is ignored.
VideoDialog* kx_buildVideoPopupWidget(QWidget* parent, int videoId, int)
{
    auto* popup = new VideoDialog(parent, videoId);
    popup->show();
    return popup;
}

VideoBrowser::VideoBrowser(QWidget* parent, const QString& filter) : QDialog(parent), m_list(new QListWidget(this))
{
    setObjectName(QStringLiteral("VideoBrowser"));
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("Videos"));
    m_list->setObjectName(QStringLiteral("videoListe"));
    QSqlDatabase db = Musterbriefe::database();
    if (db.isOpen()) {
        QSqlQuery q(db);
        // The videos of this edition (VK_STD 1), by topic and rank.
        if (q.exec(QStringLiteral("SELECT VideoID, Titel, Beschreibung FROM Videos WHERE VK_STD = 1 "
                                  "ORDER BY Lebenssachverhalt, RangLebenssachverhalt"))) {
            while (q.next()) {
                const QString title = q.value(1).toString();
                // The filter looks at the title only, ignoring case: "steuer" keeps "Lohnsteuer".
                // An empty filter keeps every row.
                if (!filter.isEmpty() && !title.contains(filter, Qt::CaseInsensitive))
                    continue;
                // Passing the list to the constructor already appends the item, in query order.
                auto* item = new QListWidgetItem(title, m_list);
                // The id travels with the item because skipped titles make list rows differ from
                // query rows.
                item->setData(Qt::UserRole, q.value(0).toString().toInt());
                item->setToolTip(q.value(2).toString());
            }
        }
    }
    auto* layout = new QVBoxLayout(this);
    // The list must be filled before this point, as its count picks the hint; a filter without
    // matches also reads as no videos.
    auto* hint = new QLabel(m_list->count() ? QStringLiteral("Wählen Sie ein Video; ein Doppelklick öffnet es.")
                                            : QStringLiteral("Es sind keine Videos vorhanden."),
                            this);
    hint->setWordWrap(true);
    layout->addWidget(hint);
    layout->addWidget(m_list, 1);
    auto* buttons = new QDialogButtonBox(this);
    QPushButton* open = buttons->addButton(QStringLiteral("Ansehen"), QDialogButtonBox::AcceptRole);
    open->setObjectName(QStringLiteral("videoAnsehen"));
    buttons->addButton(QStringLiteral("Schließen"), QDialogButtonBox::RejectRole);
    connect(open, &QPushButton::clicked, this, [this] { openRow(m_list->currentRow()); });
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::close);
    connect(m_list, &QListWidget::itemDoubleClicked, this, [this](QListWidgetItem* item) { openRow(m_list->row(item)); });
    layout->addWidget(buttons);
    // Preselecting the first row lets "Ansehen" work without a click in the list.
    if (m_list->count())
        m_list->setCurrentRow(0);
    resize(460, 380);
}

// QListWidget::item() answers null for a row out of range, so the -1 of an empty list's current
// row opens nothing and gives nullptr.
VideoDialog* VideoBrowser::openRow(int row)
{
    QListWidgetItem* item = m_list->item(row);
    return item ? kx_buildVideoPopupWidget(this, item->data(Qt::UserRole).toInt(), -1) : nullptr;
}

VideoBrowser* VideoBrowser::call(const QString& filter, int, const QString&)
{
    // One browser exists at a time through this call. The QPointer turns null when the dialog
    // deletes itself on closing, which keeps the delete below from hitting a dead object; an open
    // one is replaced, since its rows were fixed by the filter at construction.
    static QPointer<VideoBrowser> open;
    delete open.data();
    open = new VideoBrowser(kxCommonApplication::commonMainWidget(), filter);
    open->show();
    open->raise();
    return open;
}
