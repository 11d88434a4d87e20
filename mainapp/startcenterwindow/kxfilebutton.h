#pragma once
// Large file buttons for recent files and sample cases, and the grid that
// holds them.
#include <mainapp/startcenterwindow/cloudfile.h>
#include <platform/casefile/kltdateixml.h>

#include <QAbstractButton>
#include <QList>
#include <QWidget>

class QButtonGroup;
class QGridLayout;

class kxFileButton : public QAbstractButton
{
    Q_OBJECT
public:
    // A recent file; style 0 is the large button.
    kxFileButton(const kltDateiXmlEntry& entry, QWidget* parent, int style = 0);
    // A sample case, numbered 1 to 5.
    kxFileButton(int sampleNumber, const QString& title, const QString& description, QWidget* parent);
    // A file of the cloud store.
    kxFileButton(const cloudFile& file, QWidget* parent, int style = 0);

    kltDateiXmlEntry getXmlEntry() const { return m_entry; }
    // The cloud record of a cloud store's button (invalid for the others).
    cloudFile getCloudFile() const { return m_cloudFile; }
    // 1 to 5 for a sample case, 0 otherwise.
    int musterfallNumber() const { return m_sample; }
    QString title() const { return m_title; }
    QString bottomText() const { return m_bottom; }

    // Changes the pin and reports the changed entry.
    void setPinned(bool on);
    // A click then asks the main window to open the file through the start
    // center's command string; off by default (the open dialog handles its
    // clicks itself).
    void setOpenOnClick(bool on) { m_openOnClick = on; }

    QSize sizeHint() const override;

signals:
    void togglePinn(kxFileButton* button);
    void entryChanged(const kltDateiXmlEntry& entry);

protected:
    void paintEvent(QPaintEvent* event) override;

private slots:
    void onClicked();

private:
    kltDateiXmlEntry m_entry;
    cloudFile m_cloudFile;
    int m_sample = 0;
    QString m_title;
    QString m_bottom;
    bool m_openOnClick = false;
};

// The grid of file buttons that the open dialog's pages fill.
class kxCloudFileGridWidget : public QWidget
{
    Q_OBJECT
public:
    explicit kxCloudFileGridWidget(int buttonType, QWidget* parent = nullptr);

    void setFileList(const QList<kltDateiXmlEntry>& entries, bool takeover);
    // Files of the cloud store (dialog type 0: the open dialog).
    void setFileList(const QList<cloudFile>& files, int dialogType, bool);
    // The five sample cases, numbered 1 to 5.
    void setMusterfaelle();
    QList<kxFileButton*> buttons() const { return m_buttons; }

signals:
    void buttonClicked(QAbstractButton* button);

private:
    void clearButtons();
    void addButton(kxFileButton* button);

    int m_type;
    QGridLayout* m_layout;
    QButtonGroup* m_group;
    QList<kxFileButton*> m_buttons;
};
