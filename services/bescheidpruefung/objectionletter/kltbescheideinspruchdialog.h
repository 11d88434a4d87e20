#pragma once
// The objection dialog: the composed objection letter as an ordered list of
// paragraphs (EinspruchTextblock). The user opens a paragraph in the
// paragraph editor, chooses the sender of the letterhead paragraph, deletes
// reason paragraphs and moves them up or down. The dialog keeps nothing but
// the blocks; the caller reads them back after an accepted run
// (writeToCase puts them into the case).
#include <platform/widgets/kltdialog.h>
#include <services/bescheidpruefung/wizards/einspruchtextblock.h>

#include <QPushButton>
#include <QScrollArea>
#include <QVector>

class QLabel;
class QPropertyAnimation;
class QSpacerItem;
class QToolButton;
class QVBoxLayout;

namespace KLT {
class BescheidpruefungWizardData;
class Button;
class GroupBox;
class IconButton;
class Label;
class RadioToggle;
} // namespace KLT

// One paragraph of the list.
class kltBescheidEinspruchItem : public QPushButton
{
    Q_OBJECT
public:
    explicit kltBescheidEinspruchItem(QWidget* parent = nullptr);

    void setKey(const QString& key) { m_key = key; }
    QString key() const { return m_key; }
    void setTitle(const QString& title);
    void setText(const QString& text);
    void setType(int type);
    int type() const { return m_type; }
    void setUpEnabled(bool on);
    void setDownEnabled(bool on);

    QLabel* label() const { return m_label; }
    QToolButton* editButton() const { return m_edit; }
    QToolButton* contactButton() const { return m_contact; }
    QToolButton* deleteButton() const { return m_delete; }
    QToolButton* upButton() const { return m_up; }
    QToolButton* downButton() const { return m_down; }
    // Whether the move buttons are part of this paragraph (types 3 and 4).
    bool showsMoveButtons() const { return m_type == 3 || m_type == 4; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

signals:
    void deleteClicked();
    void upClicked();
    void downClicked();
    void editClicked();
    void contactClicked();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void enterEvent(QEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    void updateLabel();
    void updateButtons();
    QToolButton* makeButton(const QString& tip, const QString& icon);
    void fade(qreal to);

    int m_type = 3;
    QString m_key;
    QString m_title;
    QString m_text;
    QLabel* m_label;
    QToolButton* m_edit;
    QToolButton* m_contact;
    QToolButton* m_delete;
    QToolButton* m_up;
    QToolButton* m_down;
    QVector<QPropertyAnimation*> m_animations;
};

// The list of paragraphs; item i shows block i.
class kltBescheidEinspruch : public QWidget
{
    Q_OBJECT
public:
    explicit kltBescheidEinspruch(QWidget* parent = nullptr);

    void setTextblocks(const QVector<EinspruchTextblock>& blocks);
    QVector<EinspruchTextblock> getTextblocks() const { return m_blocks; }
    const QVector<kltBescheidEinspruchItem*>& items() const { return m_items; }
    kltBescheidEinspruchItem* firstOpenItem() const;

signals:
    void itemsChanged();

public slots:
    void addItem();
    void deleteItem();
    void editItem();
    void selectAbsender();
    void moveItemUp();
    void moveItemDown();

private:
    kltBescheidEinspruchItem* createItem(const EinspruchTextblock& block);
    int senderIndex() const;
    void updateItems();
    void updateTabOrder();
    void swap(int i, int j);

    QVector<EinspruchTextblock> m_blocks;
    QVector<kltBescheidEinspruchItem*> m_items;
    QVBoxLayout* m_layout;
};

class kltBescheidEinspruchScrollArea : public QScrollArea
{
    Q_OBJECT
public:
    explicit kltBescheidEinspruchScrollArea(QWidget* parent = nullptr);
    void setSpacer(QSpacerItem* spacer, int margin);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    QSpacerItem* m_spacer = nullptr;
    int m_margin = 0;
    const int m_rightMargin = 20;
};

class kltBescheidEinspruchDialog : public KLT::Dialog
{
    Q_OBJECT
public:
    explicit kltBescheidEinspruchDialog(QWidget* parent = nullptr);

    void setDialogMode(int mode);
    void setTitle(const QString& title, const QString& text);
    void setChecked(const bool& checked);
    void setTextblocks(const QVector<EinspruchTextblock>& blocks);
    QVector<EinspruchTextblock> getTextblocks() const;
    void updateButtons();

    // Writes accepted paragraphs into the case's assessment table: a written
    // point (type 3) gets its text, place and mark, an empty one loses its
    // mark (place -1, still counted); "Begin" and "End" become the letter's
    // opening and closing, the sender paragraph its sender. Marks the case
    // as changed.
    static void writeToCase(KLT::BescheidpruefungWizardData* data, const QVector<EinspruchTextblock>& blocks);

    kltBescheidEinspruch* liste() const { return m_list; }
    KLT::RadioToggle* toggle() const { return m_toggle; }
    KLT::Button* uebernehmenButton() const { return m_uebernehmen; }
    KLT::Button* abbrechenButton() const { return m_abbrechen; }
    KLT::Button* schliessenButton() const { return m_schliessen; }
    KLT::IconButton* addButton() const { return m_add; }
    KLT::GroupBox* paragraphBox() const { return m_paragraphBox; }

public slots:
    void doAfterShow();
    void showHelp();

protected:
    void showEvent(QShowEvent* event) override;

private:
    kltBescheidEinspruchScrollArea* m_scroll;
    KLT::GroupBox* m_questionBox;
    KLT::Label* m_questionTitle;
    KLT::RadioToggle* m_toggle;
    KLT::GroupBox* m_paragraphBox;
    kltBescheidEinspruch* m_list;
    KLT::Button* m_uebernehmen;
    KLT::Button* m_abbrechen;
    KLT::Button* m_schliessen;
    KLT::IconButton* m_add;
    KLT::IconButton* m_help;
};
