#pragma once
// The controls of dialog pages: edit field, static text, action button,
// on/off toggle, check box, check label and plausibility box. Each control
// carries the name of the variable it shows (objectName) and tells a change
// of its value by the user with `edited`; texts may carry links, which the
// control passes on with `linkActivated`.
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVariant>

// What a page needs of each of its controls.
class kxControl
{
public:
    virtual ~kxControl() = default;
    // The value as the record keeps it (text, or 0/1 for switches).
    virtual QVariant controlValue() const = 0;
    virtual void setControlValue(const QVariant& value) = 0;
    // The label or text of the control (rich text where the control shows it).
    virtual void setControlText(const QString& text) = 0;
    virtual bool holdsValue() const { return true; }
};

class kxEdit : public QLineEdit, public kxControl
{
    Q_OBJECT
public:
    explicit kxEdit(QWidget* parent = nullptr);
    QVariant controlValue() const override { return text(); }
    void setControlValue(const QVariant& value) override;
    void setControlText(const QString& text) override { setPlaceholderText(text); m_label = text; }
    QString label() const { return m_label; }
signals:
    void edited();
private:
    QString m_label;
};

class kxStaticText : public QLabel, public kxControl
{
    Q_OBJECT
public:
    explicit kxStaticText(QWidget* parent = nullptr);
    QVariant controlValue() const override { return QVariant(); }
    void setControlValue(const QVariant&) override {}
    void setControlText(const QString& text) override { setText(text); }
    bool holdsValue() const override { return false; }
};

// A static text framed as a hint or error of the plausibility check.
class kxPlausiBox : public kxStaticText
{
    Q_OBJECT
public:
    explicit kxPlausiBox(QWidget* parent = nullptr);
    // "hint" or "error"
    void setImportance(const QString& importance);
    QString importance() const { return m_importance; }
private:
    QString m_importance;
};

// A button that reports its link (the page's onclick) when pressed.
class kxActionButton : public QPushButton, public kxControl
{
    Q_OBJECT
public:
    explicit kxActionButton(QWidget* parent = nullptr);
    void setLink(const QString& link) { m_link = link; }
    QString link() const { return m_link; }
    QVariant controlValue() const override { return QVariant(); }
    void setControlValue(const QVariant&) override {}
    void setControlText(const QString& text) override { setText(text); }
    bool holdsValue() const override { return false; }
signals:
    void linkActivated(const QString& link);
private:
    QString m_link;
};

class kxCheckBox : public QCheckBox, public kxControl
{
    Q_OBJECT
public:
    explicit kxCheckBox(QWidget* parent = nullptr);
    QVariant controlValue() const override { return isChecked() ? 1 : 0; }
    void setControlValue(const QVariant& value) override;
    void setControlText(const QString& text) override;
    QString controlText() const { return m_label->text(); }
signals:
    void edited();
    void linkActivated(const QString& link);
private:
    QLabel* m_label;
};

// A switch drawn as on/off toggle with a rich text beside it.
class kxOnOffToggle : public kxCheckBox
{
    Q_OBJECT
public:
    explicit kxOnOffToggle(QWidget* parent = nullptr);
};

// A link text that switches between two texts ("an" and "aus"); clicking
// its link flips the value (1: the "an" text is shown).
class kxCheckLabel : public QLabel, public kxControl
{
    Q_OBJECT
public:
    explicit kxCheckLabel(QWidget* parent = nullptr);
    void setTexts(const QString& onText, const QString& offText);
    QVariant controlValue() const override { return m_on ? 1 : 0; }
    void setControlValue(const QVariant& value) override;
    void setControlText(const QString& text) override { setTexts(text, text); }
    void toggle();
signals:
    void edited();
private:
    void show_();
    bool m_on = false;
    QString m_onText, m_offText;
};

// A list of choices; its value is the text of the chosen one (empty: none).
class kxChoiceBox : public QComboBox, public kxControl
{
    Q_OBJECT
public:
    explicit kxChoiceBox(QWidget* parent = nullptr);
    // The choices after the empty first one.
    void setChoices(const QStringList& texts);
    QVariant controlValue() const override { return currentText(); }
    void setControlValue(const QVariant& value) override;
    void setControlText(const QString&) override {}
signals:
    void edited();
};
