#pragma once
// The dialog in which receipt files are gathered for the document box: a
// drop area and the rows of the files handed on. In the immediate mode (1)
// every file taken moves into a row at once; in the collecting mode (0) the
// files wait in the drop area until "Hochladen" moves them all. A row is
// transferred by the uploader when one is set (the row then reads "Fertig",
// or the reason it failed); without one it stays waiting. Escape does not
// end it; the title bar's and the action bar's close buttons do, asking
// first while rows exist.
#include <platform/widgets/kltdialog.h>

#include <QString>

#include <functional>

class QScrollArea;
class QVBoxLayout;

namespace KLT {

class Button;
class DropWidget;
class GroupBox;
class ProgressControl;

struct BoxItemUploadTexts {
    QString title;
    QString description;
    QString uploadButtonText;
    QString rowBoxTitle;
    QString dropLabelText;
    QString dropButtonText;
    QString closeQuestionTitle;
    QString closeQuestionText;
};

class BoxItemUploadDialog : public Dialog
{
    Q_OBJECT
public:
    BoxItemUploadDialog(const BoxItemUploadTexts& texts, QWidget* parent, int mode);

    DropWidget* dropWidget() const { return m_drop; }
    Button* uploadButton() const { return m_upload; }
    GroupBox* rowBox() const { return m_rowBox; }
    // The rows from top to bottom.
    QList<ProgressControl*> rows() const;
    int mode() const { return m_mode; }
    // Transfers one file; answers why it failed, empty when it went.
    using Uploader = std::function<QString(const QString& path)>;
    void setUploader(Uploader uploader) { m_uploader = std::move(uploader); }
    int uploadedCount() const { return m_uploaded; }

    virtual bool confirmClose();

public slots:
    void reject() override;

private slots:
    void pathAdded_slot(QString p_path, QString p_text = QString());
    void pathRemoved_slot(QString p_path);
    void uploadButtonClicked_slot();
    void progressDeleted_slot();

protected:
    bool event(QEvent* event) override;
    void standardButtonClicked(unsigned int which) override;

private:
    QWidget* buildContent();
    void updateUploadButton();
    void addProgressRow(const QString& path, const QString& text);

    DropWidget* m_drop = nullptr;
    Button* m_upload = nullptr;
    QVBoxLayout* m_rowList = nullptr;
    QScrollArea* m_scroll = nullptr;
    GroupBox* m_rowBox = nullptr;
    int m_mode;
    BoxItemUploadTexts m_texts;
    Uploader m_uploader;
    int m_uploaded = 0;
};

} // namespace KLT
