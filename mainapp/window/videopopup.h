#pragma once
// The popup of an explanatory video: its title and description from the
// video catalogue of the sample-letter database.
#include <QDialog>

class VideoDialog : public QDialog
{
    Q_OBJECT
public:
    VideoDialog(QWidget* parent, int videoId);
    int videoId() const { return m_videoId; }

private:
    int m_videoId;
};

// Builds and shows the popup (non-modal, deleted when closed).
VideoDialog* kx_buildVideoPopupWidget(QWidget* parent, int videoId, int needCD);

class QListWidget;

// All videos of the catalogue of this edition, by topic and rank; a
// double click (or "Ansehen") opens a video's popup.
class VideoBrowser : public QDialog
{
    Q_OBJECT
public:
    // `filter` narrows the list to titles containing it (empty: all).
    VideoBrowser(QWidget* parent, const QString& filter);
    QListWidget* list() const { return m_list; }
    // Opens the popup of the row; null without one.
    VideoDialog* openRow(int row);
    // Shows the browser over the program's window (non-modal, one at a time).
    static VideoBrowser* call(const QString& filter, int mode, const QString& start);

private:
    QListWidget* m_list;
};
