/*
 * Looks up a video's texts by its number in the sample-letter database and shows them in a small
 * dialog. A closed database, a failed query and an unknown number all end in the same notice that
 * there is no video.
 */
#include "videopopup.h"

#include <services/musterbriefe/musterbriefdb.h>

#include <QVariant>
#include <QDialogButtonBox>
#include <QLabel>
#include <QPushButton>
#include <QSqlQuery>
#include <QVBoxLayout>

VideoDialog::VideoDialog(QWidget* parent, int videoId) : QDialog(parent), m_videoId(videoId)
{
    setObjectName(QStringLiteral("VideoDialog"));
    // Closing deletes the object, so it must be created with new, as kx_buildVideoPopupWidget
    // does.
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
            description = q.value(1).toString() + QStringLiteral("\n\n") + q.value(2).toString();
        }
    }
    // An empty title stands for "not found" from here on, so a record without a title is treated
    // as missing even if it has a description.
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
    // The Close button has the reject role and therefore reports through rejected.
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::close);
    layout->addWidget(buttons);
}

// The returned pointer becomes invalid once the user closes the popup. The last parameter is
// ignored.
VideoDialog* kx_buildVideoPopupWidget(QWidget* parent, int videoId, int)
{
    auto* popup = new VideoDialog(parent, videoId);
    popup->show();
    return popup;
}
