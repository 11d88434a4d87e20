#pragma once
// The tax slider panel of the info column: beside the tips-and-tricks pages
// up to three slider rows for the topic on screen, each with its category
// name, hint, slider and result table; where the topic has no slider, an
// explanatory text with the legend of the slider colours.
#include "steuerschieberkategorien.h"

#include <platform/core/datapath.h>
#include <platform/core/identifikator.h>

#include <QList>
#include <QWidget>

class QLabel;
class QScrollArea;

namespace KLT {

class TaxCategoryData;
class TaxSlider;

// The result table of a row: the amount so far, the amount after the
// change and the saving or additional tax the change brings.
class TaxTable : public QWidget
{
    Q_OBJECT
public:
    explicit TaxTable(QWidget* parent = nullptr);
    QSize sizeHint() const override;
    bool outcomeBelow(int w) const;
    int heightForWidth(int w) const override;
    bool hasHeightForWidth() const override { return true; }

    // The texts as painted, top to bottom: label and amount per line.
    QString outcomeLabel() const;
    QString outcomeAmount() const;
    bool isSaving() const;

public slots:
    void setCategory(SteuerSchieberKategorie* category, SteuerSchieberKategorie* result);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    SteuerSchieberKategorie* m_category = nullptr;
    SteuerSchieberKategorie* m_result = nullptr;
};

class TaxCategorySliderWidget : public QWidget
{
    Q_OBJECT
public:
    explicit TaxCategorySliderWidget(QWidget* parent = nullptr, bool hintVisible = false,
                                     Qt::WindowFlags flags = Qt::WindowFlags());
    QSize sizeHint() const override { return QWidget::sizeHint(); }

    bool hasCategory() const { return m_hasCategory; }
    void setHasCategory(bool on) { m_hasCategory = on; }
    TaxCategoryData* data() const { return m_data; }
    TaxSlider* slider() const { return m_slider; }
    TaxTable* table() const { return m_table; }
    QLabel* categoryLabel() const { return m_categoryLabel; }
    QLabel* hintLabel() const { return m_hintLabel; }
    // The hint of the data object for the category shown, empty when none.
    QString currentHint() const;

public slots:
    void setCategory(const QString& path, BesitzerType owner);

protected:
    void resizeEvent(QResizeEvent* event) override;

private slots:
    void setTaxTableData(SteuerSchieberKategorie* category);
    void showHint(const QString& text);

private:
    QLabel* m_categoryLabel;
    QLabel* m_hintLabel;
    QLabel* m_dataHint;
    TaxCategoryData* m_data;
    TaxTable* m_table;
    TaxSlider* m_slider;
    bool m_hasCategory = false;
};

class TaxSliderWidget : public QWidget
{
    Q_OBJECT
public:
    explicit TaxSliderWidget(QWidget* parent = nullptr, Qt::WindowFlags flags = Qt::WindowFlags());
    static constexpr int MaximalHeight = 460;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

    const QList<TaxCategorySliderWidget*>& rows() const { return m_rows; }
    QScrollArea* sliderArea() const { return m_sliderArea; }
    QScrollArea* textArea() const { return m_textArea; }
    QLabel* textLabel() const { return m_textLabel; }
    // The text of the text area before its macros were replaced.
    QString sourceText() const { return m_sourceText; }
    static QString textFor(const QString& path);

public slots:
    void setPath(const kxPath& path);
    void clearCategories();
    void updateInfo(QWidget* p_widget, const QString& p_dlgPath);

signals:
    // A link of the text was clicked (the program opens it).
    void linkActivated(const QString& link);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void relayout(int width, int height);

    QScrollArea* m_sliderArea;
    QScrollArea* m_textArea;
    QWidget* m_inner;
    QWidget* m_textWidget;
    QList<TaxCategorySliderWidget*> m_rows;
    QLabel* m_textLabel;
    int m_lastRow = 2;
    QString m_sourceText;
};

} // namespace KLT
