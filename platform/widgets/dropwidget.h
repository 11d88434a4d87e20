#pragma once
// The drop area for receipt files: files dragged onto it or chosen with its
// button ("Dateien auswählen...") are taken when they are PDF, PNG, JPG or
// GIF files that exist. In the collecting mode a taken file waits in the
// area's list (with a button that removes it again); in the immediate mode
// the area only reports it and keeps it until its receiver removes it.
#include <QMap>
#include <QStringList>
#include <QWidget>

class QLabel;
class QPushButton;
class QVBoxLayout;

namespace KLT {

class DropWidget : public QWidget
{
    Q_OBJECT
public:
    enum DropMode { Collecting = 0, Immediate = 1 };

    explicit DropWidget(QWidget* parent = nullptr, int mode = Collecting);

    int dropMode() const { return m_mode; }
    void setDefaultButton(bool on);
    void setLabelText(const QString& text);
    void setButtonText(const QString& text);
    QPushButton* chooseButton() const { return m_button; }

    int itemCount() const { return m_items.size(); }
    // The files held, by path, with the text shown for each (the file's name).
    QMap<QString, QString> items() const { return m_items; }
    void removeItemWidget(const QString& path);
    // Takes the files as a drop does; answers the paths taken.
    QStringList addPaths(const QStringList& paths);
    // Whether the area takes the file (an existing PDF, PNG, JPG or GIF).
    static bool accepts(const QString& path);

signals:
    void pathAdded(QString p_path, QString p_text = QString());
    void pathRemoved(QString p_path);

public slots:
    // The file dialog of the button.
    void chooseFiles();

protected:
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    int m_mode;
    QLabel* m_label;
    QPushButton* m_button;
    QVBoxLayout* m_list;
    QMap<QString, QString> m_items;
    QMap<QString, QWidget*> m_rows;
};

} // namespace KLT
