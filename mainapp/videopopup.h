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
