/*
 * Builds the tax slider panel: a column of rows, each joining a category's data object, its slider
 * and a small result table, or an explanatory text when a page has no category. The dialog
 * observer's signal brings the path of the coming page to updateInfo(); setPath() then hands the
 * categories to the rows and relayout() fits widths and heights. Within a row the slider sends its
 * amount to the data object, whose signals feed the table, the hint and the slider. The rows are
 * made once and reused, so their category flag tells which of them are in use.
 */
#include "taxsliderwidget.h"

#include "taxcategorydata.h"
#include "taxslider.h"

#include <platform/core/eurotype.h>
#include <platform/expressions/parserreplace.h>
#include <platform/gui/kxdialogobserver.h>
#include <platform/widgets/kltresources.h>

#include <QFrame>
#include <QLabel>
#include <QPaintEvent>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyle>
#include <QVBoxLayout>

namespace KLT {

namespace {

QColor colour(const char* key, QColor fallback)
{
    const QColor c = Palette::color(QString::fromLatin1(key));
    return c.isValid() ? c : fallback;
}

QFont semibold(const QFont& base)
{
    QFont f = base;
    f.setWeight(QFont::DemiBold);
    return f;
}

// The amounts of the table: euros and cents, grouped, with the euro sign.
QString tableAmount(double amount)
{
    return moneyText(EuroType(amount));
}

// Words broken into lines that fit the width.
QStringList brokenLines(const QString& text, const QFontMetrics& fm, int width)
{
    // A word opens a new line only if the current one already holds something, so a single word
    // wider than the column stands alone and runs over. An empty text still gives one empty line,
    // so callers can count on at least one.
    QStringList lines;
    QString current;
    for (const QString& word : text.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        const QString trial = current.isEmpty() ? word : current + QLatin1Char(' ') + word;
        if (!current.isEmpty() && fm.horizontalAdvance(trial) > width) {
            lines << current;
            current = word;
        } else {
            current = trial;
        }
    }
    if (!current.isEmpty() || lines.isEmpty())
        lines << current;
    return lines;
}

const QString Bisher = QStringLiteral("Bisher in Ihrer Steuererklärung");
const QString Durch = QStringLiteral("Durch die Änderung");

} // namespace

// ---- result table ----

TaxTable::TaxTable(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("TaxTable"));
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    // The height depends on how the labels wrap, so the layout has to ask heightForWidth().
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

void TaxTable::setCategory(SteuerSchieberKategorie* category, SteuerSchieberKategorie* result)
{
    // Only the pointers are kept and the amounts are read at each paint, so both objects have to
    // live as long as they are set here. A null for either leaves the table blank. New amounts can
    // make the labels wrap differently, hence updateGeometry() besides the repaint.
    m_category = category;
    m_result = result;
    updateGeometry();
    update();
}

bool TaxTable::isSaving() const
{
    // A missing result and a change of exactly 0 both count as a saving; only a change below zero
    // is additional tax.
    return !m_result || m_result->aenderung >= 0;
}

QString TaxTable::outcomeLabel() const
{
    return isSaving() ? QStringLiteral("Steuerersparnis") : QStringLiteral("Zusätzliche Steuer");
}

QString TaxTable::outcomeAmount() const
{
    const double change = m_result ? m_result->aenderung : 0;
    // The sign is dropped because outcomeLabel() already tells the direction: -120 is shown as 120
    // beside the label for additional tax.
    return tableAmount(change < 0 ? -change : change);
}

QSize TaxTable::sizeHint() const
{
    int w = width();
    // Measures by the parent's inner width, because the table's own width may still date from
    // before the parent was resized.
    if (QWidget* parent = parentWidget()) {
        const QMargins m = parent->layout() ? parent->layout()->contentsMargins() : parent->contentsMargins();
        w = parent->width() - m.left() - m.right();
    }
    return QSize(QWidget::sizeHint().width(), heightForWidth(w));
}

int TaxTable::heightForWidth(int w) const
{
    // The fonts, gaps and line breaks have to match those of paintEvent(), or the text drawn there
    // would not fit the height returned here.
    QFont normal = font();
    normal.setBold(false);
    const QFontMetrics fm(normal);
    const QFontMetrics bold(semibold(font()));
    const int rowHeight = fm.height() + 3;
    const QString a = tableAmount(m_category ? m_category->aktuell : 0);
    const QString b = tableAmount(m_category ? m_category->neu : 0);
    const int first = brokenLines(Bisher, fm, w - bold.horizontalAdvance(a) - 3).size();
    const int second = brokenLines(Durch, fm, w - bold.horizontalAdvance(b) - 3).size();
    // With both labels on one line and rows of 18 pixels, paintEvent() puts the outcome at y = 54,
    // or its amount at 72 when that goes a line lower. The height is then 4 * 18 + 5 = 77 or 5 *
    // 18 + 5 = 95, which leaves room below the last baseline.
    return (first + second + 2 + (outcomeBelow(w) ? 1 : 0)) * rowHeight + 5;
}

// A column too narrow for the outcome and its amount side by side puts the
// amount a line lower. Decided by the width alone (the longer label, the
// largest amount), so that the height does not change while the user drags.
bool TaxTable::outcomeBelow(int w) const
{
    const QFontMetrics bold(semibold(font()));
    const int label = qMax(bold.horizontalAdvance(QStringLiteral("Steuerersparnis")),
                           bold.horizontalAdvance(QStringLiteral("Zusätzliche Steuer")));
    return label + 3 + bold.horizontalAdvance(tableAmount(99999.99)) > w;
}

void TaxTable::paintEvent(QPaintEvent* event)
{
    if (!m_category || !m_result || event->rect().isNull())
        return;
    QPainter p(this);
    QFont normal = font();
    normal.setBold(false);
    const QFont bold = semibold(font());
    const QFontMetrics fm(normal);
    const QFontMetrics fb(bold);
    const int W = width();
    const int rowHeight = fm.height() + 3;
    const QColor text = colour("COLOR_TEXT", QColor(0x33, 0x33, 0x33));
    const QColor outcome = isSaving() ? colour("COLOR_RESULT_POSITIVE_BACKGROUND", QColor(0x2e, 0x7d, 0x32))
                                      : colour("COLOR_RESULT_NEGATIVE_BACKGROUND", QColor(0xc6, 0x28, 0x28));
    int y = rowHeight;
    // Draws the amount flush right on the first line and breaks the label into the width left of
    // it. Each label line moves y one row down, so whatever follows starts below a label of any
    // number of lines.
    auto block = [&](double amount, const QString& label) {
        const QString s = tableAmount(amount);
        p.setPen(text);
        p.setFont(bold);
        p.drawText(W - fb.horizontalAdvance(s), y - 5, s);
        p.setFont(normal);
        for (const QString& line : brokenLines(label, fm, W - fb.horizontalAdvance(s) - 3)) {
            p.drawText(0, y - 5, line);
            y += rowHeight;
        }
    };
    block(m_category->aktuell, Bisher);
    block(m_category->neu, Durch);
    p.setFont(bold);
    p.setPen(text);
    p.drawText(0, y, outcomeLabel());
    p.setPen(outcome);
    const QString amount = outcomeAmount();
    // Label and amount never overlap: without room beside it the amount
    // goes a line lower.
    if (outcomeBelow(W))
        y += rowHeight;
    p.drawText(W - fb.horizontalAdvance(amount), y, amount);
}

// ---- one row ----

TaxCategorySliderWidget::TaxCategorySliderWidget(QWidget* parent, bool hintVisible, Qt::WindowFlags flags)
    : QWidget(parent, flags)
{
    setObjectName(QStringLiteral("TaxCategorySliderWidget"));
    m_data = new TaxCategoryData(this);
    m_data->setObjectName(QStringLiteral("TaxCategoryData"));
    m_categoryLabel = new QLabel(this);
    m_categoryLabel->setObjectName(QStringLiteral("kategorieLabel"));
    m_categoryLabel->setWordWrap(true);
    m_categoryLabel->setFont(semibold(font()));
    m_hintLabel = new QLabel(
        QStringLiteral("Sparen Sie los: Der Steuerschieber zeigt sofort, wie viel Ihnen eine Änderung bringt..."), this);
    m_hintLabel->setObjectName(QStringLiteral("hintLabel"));
    m_hintLabel->setWordWrap(true);
    m_hintLabel->setVisible(hintVisible);
    // Why a change counts for nothing, as the data object tells it.
    m_dataHint = new QLabel(this);
    m_dataHint->setObjectName(QStringLiteral("taxHintLabel"));
    m_dataHint->setWordWrap(true);
    // Without a fixed format QLabel would guess it from the content and could read a hint as
    // markup.
    m_dataHint->setTextFormat(Qt::PlainText);
    m_dataHint->hide();
    m_table = new TaxTable(this);
    m_slider = new TaxSlider(Qt::Horizontal, this, "TaxCategorySlider");

    // The slider reports an amount to the data object, which answers through its signals. Loading
    // a category does not echo back, because TaxSlider::init() sets its value with signals
    // blocked. The connections stand before setCategory() can run, so nothing sent for the first
    // category is missed.
    connect(m_data, &TaxCategoryData::textChanged, this, &TaxCategorySliderWidget::setTaxTableData);
    connect(m_data, &TaxCategoryData::categoryChanged, m_slider, &TaxSlider::init);
    connect(m_data, &TaxCategoryData::setVisible, m_slider, &QWidget::setVisible);
    connect(m_data, &TaxCategoryData::setEnabled, m_slider, &QWidget::setEnabled);
    connect(m_data, &TaxCategoryData::hint, this, &TaxCategorySliderWidget::showHint);
    connect(m_slider, &TaxSlider::scaledValueChanged, m_data, &TaxCategoryData::valueChanged);
    m_slider->show();

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 10, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_categoryLabel);
    layout->addSpacing(4);
    layout->addWidget(m_hintLabel);
    layout->addWidget(m_dataHint);
    layout->addSpacing(10);
    layout->addWidget(m_slider);
    layout->addWidget(m_table, 1);
}

QString TaxCategorySliderWidget::currentHint() const
{
    return m_data->currentHint();
}

void TaxCategorySliderWidget::setCategory(const QString& path, BesitzerType owner)
{
    // The old hint goes first: one raised while the data object switches arrives through
    // showHint() and would be wiped if this came later.
    m_dataHint->clear();
    m_dataHint->hide();
    m_data->setCategory(path, owner);
    m_categoryLabel->setText(m_data->categoryName());
    // No computation to copy: no slider and no table (nothing to show).
    if (!m_data->taxObject()) {
        // Has to follow the switch of the data object, because TaxSlider::init() ends with show()
        // and would undo an earlier hide().
        m_slider->hide();
        m_table->setCategory(nullptr, nullptr);
    }
    // Set even without a computation, so that relayout() still counts the height of the row with
    // its title.
    m_hasCategory = true;
}

void TaxCategorySliderWidget::showHint(const QString& text)
{
    m_dataHint->setText(text);
    // An empty text withdraws the hint and gives its space back to the layout.
    m_dataHint->setVisible(!text.isEmpty());
}

void TaxCategorySliderWidget::setTaxTableData(SteuerSchieberKategorie* category)
{
    // The row's category supplies the amounts before and after the change, while the outcome comes
    // from a separate category looked up under SteuerSchieberErgebnis. Without a computation the
    // table stays as setCategory() left it.
    if (m_data && m_data->categories() && m_data->taxObject())
        m_table->setCategory(category, m_data->categories()->kategorie(QString::fromLatin1(SteuerSchieberErgebnis)));
}

void TaxCategorySliderWidget::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    const QMargins m = layout()->contentsMargins();
    const int w = width() - m.left() - m.right();
    // For the slider, the new width also leads to updateRange() through its own resize event.
    m_slider->setFixedWidth(w);
    m_table->setFixedWidth(w);
}

// ---- the panel ----

TaxSliderWidget::TaxSliderWidget(QWidget* parent, Qt::WindowFlags flags) : QWidget(parent, flags)
{
    setObjectName(QStringLiteral("TaxSliderWidget"));
    setAutoFillBackground(true);
    auto* hairline = new QFrame(this);
    hairline->setObjectName(QStringLiteral("TaxSliderHairLine"));
    hairline->setFrameShape(QFrame::HLine);
    hairline->setFixedHeight(1);
    QPalette pal = hairline->palette();
    pal.setColor(QPalette::WindowText, colour("COLOR_NAVITREE_SEPERATOR", QColor(0xd0, 0xd0, 0xd0)));
    hairline->setPalette(pal);

    // Two areas share the same place in the panel, and setPath() shows one or the other. The
    // horizontal bar can stay off because relayout() fits the rows to the width.
    auto makeArea = [this] {
        auto* area = new QScrollArea(this);
        area->setObjectName(QStringLiteral("TaxSliderScrollArea"));
        area->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        area->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
        area->setFrameShape(QFrame::NoFrame);
        area->setWidgetResizable(true);
        area->setVerticalScrollBar(new QScrollBar(Qt::Vertical, area));
        return area;
    };
    m_sliderArea = makeArea();
    m_textArea = makeArea();
    m_textArea->hide();

    // Has no parent yet; setWidget() below hands it to the scroll area, which then owns it. The
    // text widget further down is treated the same way.
    m_inner = new QWidget;
    m_inner->setObjectName(QStringLiteral("TaxSliderInnerWidget"));
    m_inner->setAutoFillBackground(true);
    auto* inner = new QVBoxLayout(m_inner);
    inner->setContentsMargins(10, 5, 10, 5);
    inner->setSpacing(0);
    // A fixed stock of rows, hidden until setPath() fills them. Only the first one carries the
    // introductory line, so it does not repeat in each row.
    for (int i = 0; i <= m_lastRow; ++i) {
        auto* row = new TaxCategorySliderWidget(m_inner, i == 0);
        row->hide();
        inner->addWidget(row, 0, Qt::AlignTop);
        m_rows << row;
    }
    inner->addStretch();
    m_sliderArea->setWidget(m_inner);

    m_textWidget = new QWidget;
    m_textWidget->setObjectName(QStringLiteral("TaxSliderTextWidget"));
    m_textWidget->setAutoFillBackground(false);
    m_textLabel = new QLabel(m_textWidget);
    m_textLabel->setObjectName(QStringLiteral("TaxSliderTextLabel"));
    m_textLabel->setWordWrap(true);
    m_textLabel->setTextFormat(Qt::RichText);
    connect(m_textLabel, &QLabel::linkActivated, this, &TaxSliderWidget::linkActivated);
    auto* textLayout = new QVBoxLayout(m_textWidget);
    textLayout->setContentsMargins(10, 15, 10, 5);
    textLayout->setSpacing(0);
    textLayout->addWidget(m_textLabel);
    textLayout->addStretch();
    m_textArea->setWidget(m_textWidget);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(1, 0, 1, 5);
    layout->setSpacing(0);
    layout->addWidget(hairline);
    layout->addWidget(m_sliderArea, 1);
    layout->addWidget(m_textArea, 1);

    connect(kxDialogObserver::getDialogObserver(), &kxDialogObserver::aboutToShow, this, &TaxSliderWidget::updateInfo);
}

QString TaxSliderWidget::textFor(const QString& path)
{
    // The text still holds its $ macros; setPath() expands them. The parts are chosen one by one:
    // TIPPS[B] gets the tips introduction and the paragraph that points to other pages, while
    // TRICKS[B] gets that paragraph without an introduction, since among the TRICKS paths only
    // those starting with TRICKS[M] have one.
    QString t;
    if (path.startsWith(QLatin1String("TRICKS[M]")))
        t += QStringLiteral("<p>$SEMIBOLD_ON()Steuererklärung optimieren$SEMIBOLD_OFF()</p>\n"
                            "<p style=\"margin-bottom:13px;\">Hier haben wir für Sie Tipps und Tricks zusammengestellt, "
                            "mit denen Sie in Ihrer aktuellen Steuererklärung noch mehr Steuern sparen können.</p>\n");
    if (path.startsWith(QLatin1String("TIPPS[")))
        t += QStringLiteral("<p>$SEMIBOLD_ON()Tipps für $Y(1)$SEMIBOLD_OFF()</p>\n"
                            "<p style=\"margin-bottom:13px; margin-top:9px;\">Hier finden Sie wertvolle Tipps, mit denen "
                            "Sie ab dem nächsten Jahr Steuern sparen können.</p>\n");
    t += QStringLiteral("<p>$SEMIBOLD_ON()Steuerschieber$SEMIBOLD_OFF()</p>\n");
    // The pages of both persons hold no slider of their own: they say
    // where each person's sliders are, by the titles of those pages.
    if (path == QLatin1String("TIPPS[B]") || path == QLatin1String("TRICKS[B]"))
        t += QStringLiteral("<p style=\"margin-bottom:13px; margin-top:9px;\">Nutzen Sie den Steuerschieber bei den "
                            "Themen: unter „%1“ für Ihre Einkünfte und die gemeinsamen Abzüge (Sonderausgaben, "
                            "außergewöhnliche Belastungen, haushaltsnahe Aufwendungen), unter „Tipps für den Ehegatten“ "
                            "für die Einkünfte Ihres Ehegatten. Er zeigt Ihnen gleich, wie sich Änderungen auf Ihre "
                            "Steuer auswirken.</p>\n")
                 .arg(path.startsWith(QLatin1String("TIPPS")) ? QStringLiteral("Tipps für Sie") : QStringLiteral("Spartricks"));
    else if (path == QLatin1String("TRICKS[M]") || path == QLatin1String("TIPPS[M]") || path == QLatin1String("TIPPS[F]"))
        t += QStringLiteral("<p style=\"margin-bottom:13px; margin-top:9px;\">Nutzen Sie den Steuerschieber: Er zeigt "
                            "Ihnen gleich, wie sich Änderungen auf Ihre Steuer auswirken.</p>\n");
    else
        t += QStringLiteral("<p style=\"margin-bottom:5px; margin-top:9px;\">Zu diesem Thema steht kein Steuerschieber "
                            "zur Verfügung, da die Tipps verschiedene Bereiche betreffen oder eine Änderung nicht "
                            "sinnvoll darstellbar ist.</p>\n");
    t += QStringLiteral("<p>$SEMIBOLD_ON()Das bedeuten die Symbole...$SEMIBOLD_OFF()</p>\n"
                        "<p><table cellspacing=\"0\" cellpadding=\"3\">\n");
    // Pairs of icon name and explanation. The explanations contain umlauts and are therefore read
    // as UTF-8, while the names are plain ASCII.
    const char* const rows[][2] = {
        {"ICON_TRICK_GRUEN", "Hier gibt's Bares: Jeder Euro bringt Ihnen mehr Geld."},
        {"ICON_TRICK_GELB",
         "Bringen Sie das Fass zum Überlaufen: Erst wenn Sie den Grenzwert <nobr>(z. B.</nobr> den "
         "Arbeitnehmer-Pauschbetrag) überschreiten, wirken sich Änderungen aus."},
        {"ICON_TRICK_ROT", "Ziel erreicht: Mit den bisher erfassten Angaben holen Sie bereits das Maximum raus."},
        {"ICON_DEFAULT", "Das können Sie überspringen: Hier haben Sie in Ihrer Steuererklärung keine Angaben gemacht."},
    };
    for (const auto& row : rows)
        t += QStringLiteral("<tr><td width=\"19px\">$IMAGE(%1,16,16)</td><td>%2</td></tr>\n")
                 .arg(QString::fromLatin1(row[0]), QString::fromUtf8(row[1]));
    t += QStringLiteral("</table></p>\n"
                        "<p><a href=\"help:///tech/steuerschieber.html\">So funktioniert's...</a></p>\n"
                        "</DIV>\n");
    return t;
}

void TaxSliderWidget::setPath(const kxPath& path)
{
    const int owner = path.getBesitzer();
    const QStringList kategorien = steuerSchieberKategorienFuerThema(path);
    bool filled = false;
    // Runs over the rows, not the categories, so rows left from the previous page are cleared and
    // categories beyond the last row are not shown.
    for (int i = 0; i < m_rows.size(); ++i) {
        TaxCategorySliderWidget* row = m_rows.at(i);
        if (i < kategorien.size()) {
            row->setCategory(kategorien.at(i), owner == 2 ? BESITZER_EHEGATTE : BESITZER_STPFL);
            row->show();
            filled = true;
        } else {
            row->hide();
            // relayout() adds up heights by this flag and not by visibility, so a row that was
            // only hidden would still take up room.
            row->setHasCategory(false);
        }
    }
    m_sliderArea->setVisible(filled);
    if (m_textArea && m_textLabel) {
        m_textArea->setVisible(!filled);
        m_sourceText = textFor(path.toString());
        m_textLabel->setText(kx_replaceMacroText(m_sourceText, nullptr, nullptr));
    }
    // The order matters: sizeHint() reads the height that relayout() fixes on m_inner, so the
    // surrounding layout may ask again only afterwards.
    relayout(width(), height());
    updateGeometry();
}

void TaxSliderWidget::clearCategories()
{
    // Only the rows change here; m_inner keeps its height until relayout() runs again.
    for (TaxCategorySliderWidget* row : qAsConst(m_rows)) {
        row->hide();
        row->setHasCategory(false);
    }
}

void TaxSliderWidget::updateInfo(QWidget*, const QString& p_dlgPath)
{
    if (p_dlgPath.startsWith(QLatin1String("TIPPS")) || p_dlgPath.startsWith(QLatin1String("TRICKS"))) {
        // A matching path sets up the rows again even if it is the same as before. Other pages
        // just hide the panel, and the rows keep their categories meanwhile.
        setVisible(true);
        setPath(kxPath(p_dlgPath));
    } else {
        setVisible(false);
    }
}

void TaxSliderWidget::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    relayout(width(), height());
}

void TaxSliderWidget::relayout(int width, int height)
{
    if (!m_inner || !m_sliderArea)
        return;
    const QMargins outer = layout()->contentsMargins();
    // h and v collect the margins round the rows. With 1 + 1 outside and 10 + 10 inside, a row is
    // 22 pixels narrower than the panel; v comes to 5 + 10 = 15.
    int h = outer.left() + outer.right();
    int v = outer.top() + outer.bottom();
    m_inner->setFixedWidth(width - h);
    m_sliderArea->setFixedWidth(width - h);
    const QMargins in = m_inner->layout()->contentsMargins();
    h += in.left() + in.right();
    v += in.top() + in.bottom();
    int sum = 0;
    for (TaxCategorySliderWidget* row : qAsConst(m_rows)) {
        row->setFixedWidth(width - h);
        if (row->hasCategory())
            sum += row->sizeHint().height();
    }
    const int extent = style()->pixelMetric(QStyle::PM_ScrollBarExtent);
    // If the rows do not fit the height with one scroll bar extent to spare, they give up the
    // width of the vertical bar. At width 300 and an extent of 16 they shrink from 278 to 262
    // pixels.
    if (extent + sum + v > height) {
        m_inner->setFixedWidth(width - extent);
        for (TaxCategorySliderWidget* row : qAsConst(m_rows))
            row->setFixedWidth(width - h - extent);
    }
    // Measured again, because narrower rows can wrap their texts into more lines and grow taller
    // than the first sum allowed.
    sum = 0;
    for (TaxCategorySliderWidget* row : qAsConst(m_rows))
        if (row->hasCategory()) {
            // The result table's height follows the row's new width.
            row->layout()->invalidate();
            sum += row->sizeHint().height();
        }
    // The fixed height keeps the resizable scroll area from squeezing the rows into its viewport;
    // it scrolls instead.
    m_inner->setFixedHeight(v + sum);
}

QSize TaxSliderWidget::sizeHint() const
{
    // The info column gives the panel the room its rows or its text need,
    // up to a part of the column; the rest scrolls.
    const QMargins outer = layout()->contentsMargins();
    int content = 0;
    // isVisibleTo() asks whether the area would show together with the panel, so the hint does not
    // collapse while the panel itself is hidden.
    if (m_sliderArea->isVisibleTo(this))
        content = m_inner->height();
    else if (m_textArea->isVisibleTo(this))
        content = m_textLabel->heightForWidth(qMax(100, width() - 30)) + 20;
    // The extra 1 is the hairline. With 200 pixels of content and outer margins of 0 and 5 this
    // gives 206, unless MaximalHeight is smaller.
    return QSize(QWidget::sizeHint().width(), qMin(content + outer.top() + outer.bottom() + 1, MaximalHeight));
}

QSize TaxSliderWidget::minimumSizeHint() const
{
    // The minimum height equals the hint, so a layout that respects it does not press the panel
    // below that; the width is left free to shrink.
    return QSize(0, sizeHint().height());
}

} // namespace KLT
