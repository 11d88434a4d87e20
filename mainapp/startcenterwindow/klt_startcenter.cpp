/*
 * Shows the start center: mode buttons on the left, the actions of the chosen mode on the right,
 * recently used files below. The checked button of the mode group holds the current mode; its id
 * is the mode number, and sendAction puts it into the command string that the main window
 * executes. The recent row is not updated in place but built anew from the file store after a
 * change. The rules at the top work out texts, sizes and positions without touching the widgets,
 * and the window at the end wraps the widget and passes closing on to the main window.
 */
#include "klt_startcenter.h"

#include "cloudfile.h"
#include "cloudflyout.h"
#include "kxfilebutton.h"
#include "kxlinkaction.h"

#include <platform/cloud/cloudaccessmanager.h>
#include <platform/cloud/newsmanager.h>
#include <platform/core/globalinst.h>
#include <platform/core/modeyears.h>
#include <platform/core/optionsglobal.h>
#include <platform/core/project.h>
#include <platform/core/translation.h>
#include <platform/expressions/parserreplace.h>
#include <platform/gui/cloudlogindialog.h>
#include <platform/gui/kxcommonapplication.h>
#include <platform/gui/kxfensterstack.h>
#include <platform/gui/kxmainwindow.h>
#include <platform/gui/kxwmcommand.h>
#include <platform/services/desktop.h>
#include <platform/services/message.h>
#include <platform/system/log.h>
#include <platform/widgets/kltresources.h>
#include <platform/widgets/overviewbutton.h>
#include <ztools/kltservices/gui/services/dialog/selectionmessage.h>

#include <QCloseEvent>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QMetaObject>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {
bool cashBookEdition()
{
    return kxOptionsGlobal::isProg(QStringLiteral("VK_KASSE*"));
}
bool eurEdition()
{
    return kxOptionsGlobal::isProg(QStringLiteral("VK_EUR*"));
}
// The cash-book edition keeps its books in the cash-basis mode's year.
int cashBookYear()
{
    return ModeYears::of(quint32(PROGRAM_MODE::EUE));
}

QWidget* mainWidget()
{
    return kxCommonApplication::commonMainWidget();
}
// Null when the main widget is of another type, whereas mainWidget() returns whatever widget there
// is. Callers have to test the result.
kxCommonMainWindow* mainWindow()
{
    return qobject_cast<kxCommonMainWindow*>(kxCommonApplication::commonMainWidget());
}
} // namespace

// ---- rules

namespace StartCenterRules {

// Each entry is "number~title", and several are joined by "|". modeTitle and videoId both read the
// first pair only, so the order within a string matters. An unlisted mode gives an empty string.
QString modeText(quint32 mode)
{
    switch (mode) {
    case 1:
    case 4: return QStringLiteral("101~Einkommensteuererklärung");
    case 0x10000: return QStringLiteral("111~Einkommensteuer-Vorerfassung und Prognose");
    case 512: return QStringLiteral("120~Einnahmen-Überschuss-Rechnung");
    case 0x4000000: return QStringLiteral("110~Fahrtenbuch");
    case 2: return QStringLiteral("102~Lohnsteuer-Ermäßigung");
    case 8: return QStringLiteral("125~Feststellungserklärung");
    case 0x4000: return QStringLiteral("104~Gehaltsrechner");
    case 256: return QStringLiteral("123~Gewerbesteuererklärung");
    case 0x100000: return QStringLiteral("127~Minijobs im Privathaushalt");
    case 1024: return QStringLiteral("128~Rechner");
    case 128: return QStringLiteral("122~Umsatzsteuererklärung");
    case 0x20000:
        return QStringLiteral("121~Umsatzsteuer-Voranmeldung|210~Lohnsteuer-Anmeldung|211~Zusammenfassende Meldung");
    case 0x80000: return QStringLiteral("126~Zuzahlungsbefreiung Krankenkasse");
    default: return QString();
    }
}

// Mode 0x20000 has three pairs; the first, "121~Umsatzsteuer-Voranmeldung", gives the title
// "Umsatzsteuer-Voranmeldung". A title must not contain "~", because more than two pieces give an
// empty result.
QString modeTitle(quint32 mode)
{
    const QStringList pairs = modeText(mode).split(QLatin1Char('|'), Qt::SkipEmptyParts);
    if (pairs.isEmpty())
        return QString();
    const QStringList pieces = pairs.first().split(QLatin1Char('~'), Qt::SkipEmptyParts);
    return pieces.size() == 2 ? pieces.at(1) : QString();
}

// Reads the number in front of the title: mode 128 gives 122. -1 stands for no video, and
// showVideo stops on it.
int videoId(quint32 mode)
{
    const QStringList pairs = modeText(mode).split(QLatin1Char('|'), Qt::SkipEmptyParts);
    if (pairs.isEmpty())
        return -1;
    const QStringList pieces = pairs.first().split(QLatin1Char('~'), Qt::SkipEmptyParts);
    if (pieces.size() != 2)
        return -1;
    bool ok = false;
    const int id = pieces.first().toInt(&ok, 10);
    return ok ? id : -1;
}

QString videoPictureKey(quint32 mode)
{
    switch (mode) {
    case 1: return QStringLiteral("VIDEO_est");
    case 2: return QStringLiteral("VIDEO_lst");
    case 128: return QStringLiteral("VIDEO_ust");
    case 256: return QStringLiteral("VIDEO_gst");
    case 512: return QStringLiteral("VIDEO_eur");
    case 0x4000: return QStringLiteral("VIDEO_gehalt");
    case 0x4000000: return QStringLiteral("VIDEO_fahrt");
    case 0x80000: return QStringLiteral("VIDEO_zmz");
    case 0x100000: return QStringLiteral("VIDEO_zmm");
    case 0x20000: return QStringLiteral("VIDEO_anmeldung");
    case 0x10000: return QStringLiteral("VIDEO_PROGNOSE");
    case 8: return QStringLiteral("VIDEO_fest");
    default: return QString();
    }
}

// The order of this list is the order of the buttons from top to bottom, limited to the modes the
// program offers.
QVector<quint32> buttonModes()
{
    using KLT::Project;
    QVector<quint32> modes;
    auto add = [&modes](quint32 m) {
        if (Project::isModiAvailible(m))
            modes.append(m);
    };
    // Two modes share one button, which is listed under 1 when either of them is available.
    if (Project::isModiAvailible(EST) || Project::isModiAvailible(STEUER))
        modes.append(1);
    add(512);
    // In the editions matching these patterns the logbook comes right after mode 512; in the
    // others it follows the loop's modes. The two opposite tests add it once at most.
    const bool logbookEarly =
        kxOptionsGlobal::isProg(QStringLiteral("*EUR*")) || kxOptionsGlobal::isProg(QStringLiteral("*FABU*"));
    if (logbookEarly)
        add(0x4000000);
    for (quint32 m : {0x2u, 0x10000u, 0x20000u, 0x8u, 0x80u, 0x100u, 0x1000u, 0x4000u})
        add(m);
    if (!logbookEarly)
        add(0x4000000);
    add(0x100000);
    add(0x80000);
    return modes;
}

// Leaves 70 pixels of the screen free and stops at 898: a height of 1080 gives 898, a height of
// 768 gives 698. A null rectangle means the screen is unknown and gives 872.
int windowHeight(const QRect& available)
{
    if (available.isNull())
        return 872;
    return qMin(available.height() - 70, 898);
}

QSize windowSize(const QRect& available)
{
    // The window manager's frame comes on top of the width (the height keeps
    // its 70 pixels for the title bar).
    const int width = available.isNull() ? WindowWidth : qMin(WindowWidth, available.width() - FrameAllowance);
    return QSize(width, windowHeight(available));
}

// Held to the same screen limits as windowSize, because Qt would enlarge the window to a minimum
// size greater than the requested one, beyond a small screen.
QSize minimumSize(const QRect& available)
{
    if (available.isNull())
        return QSize(MinimumWidth, MinimumHeight);
    return QSize(qMin(MinimumWidth, available.width() - FrameAllowance), qMin(MinimumHeight, windowHeight(available)));
}

// Centres the window: on a screen 1920 wide starting at x 0, a width of 1000 gives x 460. For a
// window larger than the screen qMax holds the offset at 0, so its top left corner stays visible.
QPoint windowPosition(const QRect& available, int width, int height)
{
    return QPoint(available.x() + qMax(0, (available.width() - width) / 2),
                  available.y() + qMax(0, (available.height() - height) / 2));
}

bool backButtonVisible()
{
    auto* window = qobject_cast<kxProjectMainWindow*>(kxCommonApplication::commonMainWidget());
    if (window && !window->getFName(0).isEmpty())
        return true;
    // Without an open file the option decides, and only a stored value of 0 shows the button. A
    // missing option or one without data hides it.
    const kxOption* none = kxOptionsGlobal::getOption(QStringLiteral("KeinFallAngelegt"), QStringLiteral("Private"));
    return none && !none->data().isNull() && none->data().toInt() == 0;
}

// Widens the left column with the font: 14 pixels give 14 * 32 + 15 = 463. Smaller fonts take the
// default width.
int leftWidth(int fontPixelSize)
{
    return fontPixelSize >= 14 ? fontPixelSize * 32 + 15 : DefaultLeftWidth;
}

} // namespace StartCenterRules

// ---- mode button

KLT_ModiButton::KLT_ModiButton(PROGRAM_MODE mode, QWidget* parent) : QAbstractButton(parent)
{
    // The cash-book edition ignores the mode for the text and the year; the button still carries
    // the mode as its id in the group.
    if (cashBookEdition()) {
        setText(QStringLiteral("Kasse"));
        m_yearText = QString::number(cashBookYear());
    } else {
        setText(StartCenterRules::modeTitle(mode));
        // Each mode holds its own tax year.
        m_yearText = QString::number(ModeYears::of(quint32(mode)));
    }
    setUp();
}

// Leaves the year text empty, so paintEvent draws nothing at the right edge.
KLT_ModiButton::KLT_ModiButton(const QString& text, QWidget* parent) : QAbstractButton(parent)
{
    setText(text);
    setUp();
}

KLT_ModiButton::~KLT_ModiButton() = default;

void KLT_ModiButton::setUp()
{
    setFixedHeight(40);
    setCheckable(true);
    // Makes Qt repaint the button when the mouse enters or leaves, which the underMouse() branch
    // in paintEvent depends on.
    setAttribute(Qt::WA_Hover);
    setCursor(Qt::PointingHandCursor);
}

void KLT_ModiButton::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    // The first state that applies wins: pressed, checked, hovered, disabled, then normal. A
    // checked button therefore does not change its colour under the mouse.
    QColor fill;
    if (isDown()) {
        fill = palette().color(QPalette::Highlight).darker(130);
    } else if (isChecked()) {
        fill = palette().color(QPalette::Highlight);
        QFont f = font();
        f.setWeight(QFont::DemiBold);
        p.setFont(f);
    } else if (underMouse()) {
        fill = palette().color(QPalette::Highlight).lighter(130);
    } else if (!isEnabled()) {
        fill = Qt::transparent;
    } else {
        fill = palette().color(QPalette::Dark);
    }
    // The outline is drawn in the fill colour, so no border shows; the pen is then switched for
    // the text.
    p.setPen(fill);
    p.setBrush(fill);
    p.drawRect(rect());
    p.setPen(palette().color(QPalette::HighlightedText));
    const QRect textRect = rect().adjusted(20, 0, -20, 0);
    p.drawText(textRect, Qt::AlignLeft | Qt::AlignVCenter, text());
    p.drawText(textRect, Qt::AlignRight | Qt::AlignVCenter, m_yearText);
}

// ---- widget

KLT_StartCenterWidget::KLT_StartCenterWidget(QWidget* parent) : QWidget(parent, Qt::WindowFlags())
{
    setObjectName(QStringLiteral("KLT_StartCenterWidget"));
    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setSpacing(0);
    // r counts the grid rows. With the cloud bar the upper area takes rows 0 and 1, the label row
    // 2, the recent files row 3 and the bottom bar row 4; without it each of the last three moves
    // up by one.
    int r = 0;

    // Worked out from the font's real pixel size and used for the scroll area and the cloud bar
    // alike, so both columns line up.
    m_leftWidth = StartCenterRules::leftWidth(QFontInfo(KLT::Font::normal(3)).pixelSize());

    m_leftScrollArea = new QScrollArea(this);
    m_leftScrollArea->setObjectName(QStringLiteral("KLT_StartCenterWidgetScrollArea"));
    m_leftScrollArea->setFixedWidth(m_leftWidth);
    m_leftScrollArea->setWidgetResizable(true);

    // Has to run before the left widget is put together, which takes over m_modeContainer, and
    // before changeModi reads the checked button.
    buildModeButtons();

    m_leftWidget = new QWidget(m_leftScrollArea);
    m_leftWidget->setObjectName(QStringLiteral("leftWidget"));
    auto* leftLayout = new QVBoxLayout(m_leftWidget);
    leftLayout->setContentsMargins(0, 0, 0, 0);
    leftLayout->setSpacing(0);
    m_modeContainer->setParent(m_leftWidget);
    leftLayout->addWidget(m_modeContainer);
    leftLayout->addStretch(0);
    m_leftScrollArea->setWidget(m_leftWidget);
    m_leftScrollArea->setFrameShape(QFrame::NoFrame);
    grid->addWidget(m_leftScrollArea, 0, 0);

    // Decided once, at construction. A cloud store that becomes active later gets its bar only in
    // a newly created widget.
    if (KLT::CloudState::isCloudActive()) {
        r = 1;
        m_cloudBar = new QWidget(this);
        m_cloudBar->setFixedWidth(m_leftWidth);
        m_cloudBar->setAutoFillBackground(true);
        auto* bar = new QHBoxLayout(m_cloudBar);
        // The buttons say what they do; the service's name stands beside it.
        auto* cloud = new QPushButton(kx_replaceMacroText(QStringLiteral("Online-Speicher ($TR(TAVIREL))"), nullptr, nullptr), m_cloudBar);
        cloud->setObjectName(QStringLiteral("cloudButton"));
        cloud->setToolTip(QStringLiteral("Steuerfälle im Online-Speicher öffnen, speichern und Ihr Konto verwalten"));
        cloud->setIcon(kx_getIcon(QStringLiteral("ICON_TAVIRELOEFFNEN")));
        connect(cloud, &QPushButton::clicked, this, &KLT_StartCenterWidget::showCloudMenue);
        bar->addWidget(cloud);
        bar->addStretch(0);
        auto* kavello = new QPushButton(kx_replaceMacroText(QStringLiteral("Steuertipps als Video ($TR(KAVELLO))"), nullptr, nullptr), m_cloudBar);
        kavello->setObjectName(QStringLiteral("videoTipsButton"));
        kavello->setToolTip(QStringLiteral("Öffnet die Videosendung mit aktuellen Steuertipps im Browser"));
        kavello->setIcon(kx_getIcon(QStringLiteral("ICON_GO_HELL")));
        connect(kavello, &QPushButton::clicked, this, &KLT_StartCenterWidget::showKavello);
        bar->addWidget(kavello);
        grid->addWidget(m_cloudBar, 1, 0);
    }

    // Creates m_rightWidget and the header label; the grid call below and the first changeModi
    // need them.
    buildActionPage();
    grid->addWidget(m_rightWidget, 0, 1, r + 1, 1);

    m_recentLabel = new QLabel(QStringLiteral("Zuletzt verwendet"), this);
    m_recentLabel->setAutoFillBackground(true);
    m_recentLabel->setFixedHeight(27);
    m_recentLabel->setIndent(10);
    grid->addWidget(m_recentLabel, r + 1, 0, 1, 2);
    r += 2;

    m_recentScrollArea = new QScrollArea(this);
    m_recentScrollArea->setWidgetResizable(true);
    m_recentScrollArea->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Minimum);
    m_recentScrollArea->setFrameShape(QFrame::NoFrame);
    m_recentScrollArea->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    grid->addWidget(m_recentScrollArea, r, 0, 1, 2);
    if (QWidget* row = buildRecentRow()) {
        m_recentScrollArea->setWidget(row);
        // A file button is 120 pixels high and its layout adds 10 above and 10 below, which makes
        // 140.
        m_recentScrollArea->setMinimumHeight(140);
    } else {
        // The label and the area are hidden, not left out, so that rebuildFileButtonWidget can
        // show them once there are entries.
        m_recentLabel->hide();
        m_recentScrollArea->hide();
    }

    ++r;
    m_bottomBar = new QWidget(this);
    m_bottomBar->setFixedHeight(45);
    m_bottomBar->setAutoFillBackground(true);
    auto* bottom = new QHBoxLayout(m_bottomBar);
    bottom->setContentsMargins(10, 7, 10, 7);
    m_backButton = new QPushButton(QStringLiteral("Zurück zur Eingabe"), m_bottomBar);
    // Queued, so the button has finished its click handling before the main window makes the start
    // center give way.
    connect(m_backButton, &QPushButton::clicked, this, &KLT_StartCenterWidget::goBack, Qt::QueuedConnection);
    bottom->addWidget(m_backButton);
    bottom->addStretch(1);
    grid->addWidget(m_bottomBar, r, 0, 1, 2);

    // idReleased comes from the user's release of a button and not from setChecked(), so the
    // button checked during construction has to be applied by the direct call below.
    connect(&m_modeGroup, &QButtonGroup::idReleased, this,
            QOverload<int>::of(&KLT_StartCenterWidget::changeModi));
    // Without a checked button the id is -1. No mode has that number, so the header outside the
    // cash-book edition stays empty.
    changeModi(m_modeGroup.checkedId());

    // The recent row follows the main window's cloud moves.
    if (QWidget* main = mainWidget()) {
        // The signals are looked up by name, so a main window lacking one of them is simply not
        // connected. The strings have to match the signatures exactly, without spaces.
        const QMetaObject* mo = main->metaObject();
        if (mo->indexOfSignal("localFileMovedToCloud()") >= 0)
            connect(main, SIGNAL(localFileMovedToCloud()), this, SLOT(optionsChanged()));
        if (mo->indexOfSignal("recentCloudFileDownloaded()") >= 0)
            connect(main, SIGNAL(recentCloudFileDownloaded()), this, SLOT(optionsChanged()), Qt::QueuedConnection);
        if (mo->indexOfSignal("recentLocalFileUploaded()") >= 0)
            connect(main, SIGNAL(recentLocalFileUploaded()), this, SLOT(optionsChanged()), Qt::QueuedConnection);
    }
}

KLT_StartCenterWidget::~KLT_StartCenterWidget() = default;

void KLT_StartCenterWidget::buildModeButtons()
{
    m_modeContainer = new QWidget(this);
    auto* layout = new QVBoxLayout(m_modeContainer);
    layout->setContentsMargins(10, 10, 10, 10);
    layout->setSpacing(10);
    m_modeGroup.setExclusive(true);
    for (quint32 mode : StartCenterRules::buttonModes()) {
        auto* button = new KLT_ModiButton(PROGRAM_MODE(mode), m_modeContainer);
        // The mode number serves as the button's id, which lets checkedId() stand for the chosen
        // mode in the actions below.
        m_modeGroup.addButton(button, int(mode));
        layout->addWidget(button);
        if (mode == KLT::Project::getCurrentModi())
            button->setChecked(true);
    }
    layout->addStretch(0);
}

void KLT_StartCenterWidget::buildActionPage()
{
    const bool cashOrEur = cashBookEdition() || eurEdition();
    m_rightWidget = new QWidget(this);
    m_rightWidget->setObjectName(QStringLiteral("rightWidget"));
    m_rightWidget->setAutoFillBackground(true);
    // Row 0 holds the header, 1 to 3 the action buttons, 5 the workshop link and 6 the news. The
    // video button spans rows 1 to 4 in the second column. New rows have to respect this
    // numbering.
    auto* grid = new QGridLayout(m_rightWidget);
    grid->setContentsMargins(10, 10, 10, 10);
    grid->setSpacing(cashOrEur ? 10 : 8);
    grid->setColumnStretch(0, 200);
    grid->setColumnStretch(1, 10);
    // The cash-book and EUR editions get no video button, so m_videoButton has to be tested before
    // each use.
    if (!m_videoButton && !cashOrEur) {
        m_videoButton = new QPushButton(m_rightWidget);
        m_videoButton->setObjectName(QStringLiteral("videoButton"));
    }

    m_headerLabel = new QLabel(m_rightWidget);
    m_headerLabel->setObjectName(QStringLiteral("headerlabel"));
    m_headerLabel->setWordWrap(true);
    m_headerLabel->setFont(KLT::Font::normal(6));
    grid->addWidget(m_headerLabel, 0, 0, 1, 2);

    auto makeButton = [this](const QString& title, const QString& icon) {
        auto* b = new KLT::OverviewButton(m_rightWidget);
        b->setTitle(title);
        // The title is also the object name, so changing the German text changes the name by which
        // the button can be found.
        b->setObjectName(title);
        b->setIcon(icon, QSize(32, 32));
        return b;
    };
    if (cashBookEdition()) {
        auto* b = makeButton(QStringLiteral("Importieren"), QStringLiteral("ICON_EINNAHMEUEBERSCHUSSRECHNUNG"));
        b->setSizePolicy(QSizePolicy::MinimumExpanding, QSizePolicy::Minimum);
        connect(b, &QPushButton::clicked, this, &KLT_StartCenterWidget::importKasse);
        grid->addWidget(b, 1, 0);
    } else {
        auto* b = makeButton(QStringLiteral("Neu"), QStringLiteral("ICON_NEU"));
        connect(b, &QPushButton::clicked, this, &KLT_StartCenterWidget::newFile);
        grid->addWidget(b, 1, 0);
    }
    auto* open = makeButton(QStringLiteral("Öffnen"), QStringLiteral("ICON_OEFFNEN"));
    connect(open, &QPushButton::clicked, this, &KLT_StartCenterWidget::openFile);
    grid->addWidget(open, 2, 0);
    if (!cashBookEdition()) {
        auto* due = makeButton(QStringLiteral("Datenübernahme"), QStringLiteral("ICON_DATENUEBERNAHME"));
        connect(due, &QPushButton::clicked, this, &KLT_StartCenterWidget::startDatenuebernahme);
        grid->addWidget(due, 3, 0);
    }
    if (m_videoButton && kxOptionsGlobal::isComponent(QStringLiteral("COMPONENTSDB_OPTION_FEAT_VIDEO"))) {
        grid->addWidget(m_videoButton, 1, 1, 4, 1, Qt::AlignTop);
        connect(m_videoButton, &QPushButton::clicked, this, &KLT_StartCenterWidget::showVideo);
    } else {
        // The button is hidden but kept, so changeModi can go on setting its picture. The stretch
        // in row 4 pushes the action buttons to the top in its place.
        if (m_videoButton)
            m_videoButton->hide();
        grid->setRowStretch(4, 100);
    }
    if (kxOptionsGlobal::isComponent(QStringLiteral("COMPONENTSDB_OPTION_COMP_WORKSHOP_DATEI"))) {
        auto* workshop = new QPushButton(QStringLiteral("Wie finde ich meine Dateien wieder?"), m_rightWidget);
        workshop->setIcon(kx_getIcon(QStringLiteral("ICON_HILFE")));
        connect(workshop, &QPushButton::clicked, this, &KLT_StartCenterWidget::showWorkshop);
        grid->addWidget(workshop, 5, 0, 1, 2, Qt::AlignLeft | Qt::AlignBottom);
        grid->setRowStretch(5, 10);
    }
    // The news of the feed: how many are unread; a click shows them.
    m_newsButton = new QPushButton(m_rightWidget);
    m_newsButton->setObjectName(QStringLiteral("newsButton"));
    m_newsButton->setFlat(true);
    // The main window is looked up at the time of the click, not when the page is built, and the
    // call is queued so that the click ends first.
    connect(m_newsButton, &QPushButton::clicked, this, [] {
        if (QWidget* main = kxCommonApplication::commonMainWidget())
            QMetaObject::invokeMethod(main, "showNews", Qt::QueuedConnection);
    });
    grid->addWidget(m_newsButton, 6, 0, 1, 2, Qt::AlignLeft | Qt::AlignBottom);
    reloadNews();
}

void KLT_StartCenterWidget::reloadNews()
{
    if (!m_newsButton)
        return;
    const KLT::GlobalNewsManager* news = KLT::GlobalNewsManager::instance();
    // The feed file is read again on each call. Without a news manager the list is empty, which
    // hides the button below.
    const QList<KLT::NewsData> entries = news ? KLT::GlobalNewsManager::readFeed(news->feedFile()) : QList<KLT::NewsData>();
    int unread = 0;
    for (const KLT::NewsData& e : entries)
        unread += KLT::NewsManager::isRead(e) ? 0 : 1;
    m_newsButton->setText(unread ? QStringLiteral("Neuigkeiten (%1 ungelesen)").arg(unread) : QStringLiteral("Neuigkeiten"));
    // Depends on all entries, not on the unread ones: with five entries all read the button stays
    // and shows just "Neuigkeiten".
    m_newsButton->setVisible(!entries.isEmpty());
}

// Refreshes the news button only; the mode and the other buttons on the page keep their state.
void KLT_StartCenter::reloadRightPage()
{
    if (KLT_StartCenterWidget* w = startCenterWidget())
        w->reloadNews();
}

// buildModeButtons puts nothing but KLT_ModiButton into the group, and the static_cast relies on
// that.
QList<KLT_ModiButton*> KLT_StartCenterWidget::modeButtons() const
{
    QList<KLT_ModiButton*> list;
    for (QAbstractButton* b : m_modeGroup.buttons())
        list.append(static_cast<KLT_ModiButton*>(b));
    return list;
}

// isVisibleTo asks whether the area would show if this widget did, so the answer is also right
// before the start center appears.
QWidget* KLT_StartCenterWidget::recentRow() const
{
    return m_recentScrollArea && m_recentScrollArea->isVisibleTo(const_cast<KLT_StartCenterWidget*>(this))
        ? m_recentScrollArea->widget()
        : nullptr;
}

QList<kxFileButton*> KLT_StartCenterWidget::recentButtons() const
{
    QWidget* row = m_recentScrollArea ? m_recentScrollArea->widget() : nullptr;
    // A hidden area may still hold its former row after a rebuild without entries, so that row's
    // buttons are not returned.
    if (!row || m_recentScrollArea->isHidden())
        return {};
    // Only direct children are searched, which works because buildRecentRow creates the buttons
    // with the row as parent.
    return row->findChildren<kxFileButton*>(QString(), Qt::FindDirectChildrenOnly);
}

// ---- actions

void KLT_StartCenterWidget::sendAction(const QString& action)
{
    QWidget* main = mainWindow();
    if (!main)
        return;
    // With mode 128 and action "New" this gives "Backstage.Modi(128).New". Without a checked
    // button it reads "Modi(-1)", which BackstageCommand::parse takes as mode 0.
    const QString command = QStringLiteral("Backstage.Modi(%1).%2").arg(m_modeGroup.checkedId()).arg(action);
    // A direct call: the main window has handled the command by the time sendAction returns. The
    // method is found by name and has to take one QString.
    QMetaObject::invokeMethod(main, "backstageAction", Qt::DirectConnection, Q_ARG(QString, command));
}

void KLT_StartCenterWidget::newFile()
{
    // Tested here as well as in sendAction, so that KillAll does not run when no main window could
    // take the command.
    if (!mainWindow())
        return;
    GetFensterStack(1)->KillAll(nullptr);
    sendAction(QStringLiteral("New"));
}

void KLT_StartCenterWidget::openFile()
{
    // The cash-book edition asks for the chooser command directly; the others ask for the open
    // dialog, which parse may still turn into the chooser.
    sendAction(cashBookEdition() ? QStringLiteral("OeffnenWeitere") : QStringLiteral("OeffneOpenDialog"));
}

void KLT_StartCenterWidget::startDatenuebernahme()
{
    const int mode = m_modeGroup.checkedId();
    // The modes EUE and FAHRTENBUCH go straight to the chooser, the other modes to the
    // data-transfer dialog.
    sendAction(mode == EUE || mode == FAHRTENBUCH ? QStringLiteral("DueWeitere") : QStringLiteral("OeffneDueDialog"));
}

void KLT_StartCenterWidget::importKasse()
{
    sendAction(QStringLiteral("ImportKasse"));
}

void KLT_StartCenterWidget::goBack()
{
    // Back into the case: the start center gives way, an empty middle gets the default page.
    if (QWidget* main = mainWindow())
        QMetaObject::invokeMethod(main, "hideBackStage", Qt::DirectConnection);
}

void KLT_StartCenterWidget::showVideo()
{
    const int id = StartCenterRules::videoId(quint32(m_modeGroup.checkedId()));
    QWidget* main = mainWindow();
    if (!main || id == -1)
        return;
    // invokeMethod returns false when the main window has no showVideo(int) to call; that is
    // logged and nothing is shown to the user.
    if (!QMetaObject::invokeMethod(main, "showVideo", Qt::DirectConnection, Q_ARG(int, id)))
        kx_logInfo(QStringLiteral("Video %1 kann nicht gezeigt werden").arg(id));
}

void KLT_StartCenterWidget::showWorkshop()
{
    kxLinkAction::getSingleInstanz()->doLinkAction(kx_translate(QStringLiteral("WORKSHOP_WIE_FINDE_ICH")));
}

void KLT_StartCenterWidget::showCloudMenue()
{
    // The bar that holds this button exists only while the store is active.
    // The login comes first, then the account's flyout below the button.
    if (!kxCloudLoginDialog::ensureLoggedIn(this))
        return;
    QWidget* main = kxCommonApplication::commonMainWidget();
    // sender() is the clicked button only while its signal is being handled. For a call from
    // elsewhere the anchor falls back to this widget's top left corner with an empty size.
    auto* button = qobject_cast<QWidget*>(sender());
    const QRect anchor = button ? QRect(button->mapToGlobal(QPoint(0, 0)), button->size()) : QRect(mapToGlobal(QPoint(0, 0)), QSize());
    auto* flyout = new KLT::CloudRibbonFlyout(this, anchor, 0, main);
    // Every click creates a new flyout, so it has to delete itself on closing, or they would pile
    // up as children of this widget.
    flyout->setAttribute(Qt::WA_DeleteOnClose);
    // The main window is the connection's context, so the captured pointer is not used after that
    // window is gone. The logout is queued and runs once the flyout has closed.
    if (main)
        connect(flyout, &KLT::CloudRibbonFlyout::logoutClicked, main,
                [main] { QMetaObject::invokeMethod(main, "logoutCloudStep1", Qt::QueuedConnection); });
    flyout->showFlyout();
}

void KLT_StartCenterWidget::showKavello()
{
    // The programme's page opens only when the user takes the one choice.
    enum class Choices { Ansehen = 0 };
    using Choice = KltServices::SelectionMessage<Choices>;
    const QVector<Choice::Button> buttons{Choice::Button(
        Choices::Ansehen, QStringLiteral("ICON_GO"), QSize(24, 24), QStringLiteral("$TR(KAVELLO_FARBIG) jetzt ansehen"),
        QString(), QString())};
    const auto chosen = Choice::select(
        this, QStringLiteral("$TR(KAVELLO_FARBIG)"),
        QStringLiteral("<b>Clevere Tipps - ganz bequem als Video</b><br><br> Was hat sich geändert? Wo gibt es neue "
                       "Spar-Möglichkeiten? Die Sendung $TR(KAVELLO_FARBIG) zeigt Ihnen, wie Sie sparen können und was "
                       "zu tun ist. Ohne Fachchinesisch, bequem als Video.<br><br>Exklusiv für Sie im Torvalin-Vertrag."),
        QString(), buttons, KLT::DialogButton::ButtonType(2), QString());
    // The result can be empty, so it is tested before its value is read; the link opens for the
    // one choice only.
    if (chosen && *chosen == Choices::Ansehen)
        kxLinkAction::getSingleInstanz()->doLinkAction(kx_translate(QStringLiteral("KAVELLO_LINK")));
}

bool KLT_StartCenterWidget::isVideoPreviewButtonBigPossible()
{
    return false;
}

// Receives the id from the button group. -1 wraps round to the largest 32-bit number, which no
// rule lists, so title and picture key come out empty.
void KLT_StartCenterWidget::changeModi(int mode)
{
    changeModi(PROGRAM_MODE(quint32(mode)));
}

// Adapts only the header and the video picture. The action buttons need no change, because
// sendAction reads the checked mode at the time of the click.
void KLT_StartCenterWidget::changeModi(PROGRAM_MODE mode)
{
    m_headerLabel->setText(cashBookEdition() ? QStringLiteral("Kasse %1").arg(cashBookYear())
                                             : StartCenterRules::modeTitle(mode));
    if (m_videoButton) {
        m_videoButton->setProperty("pictureKey", StartCenterRules::videoPictureKey(mode));
        const QPixmap picture = kx_getPixmap(StartCenterRules::videoPictureKey(mode));
        m_videoButton->setIcon(QIcon(picture));
        m_videoButton->update();
    }
}

// ---- recent-file row

QWidget* KLT_StartCenterWidget::buildRecentRow()
{
    kltDateiXml* store = kltDateiXml::instance();
    QList<kltDateiXmlEntry> entries;
    // A store with an error is treated as an empty list, so the row disappears instead of showing
    // doubtful entries.
    if (store->lastError() == 0)
        entries = store->getEntries(0, false, 0);
    QList<kltDateiXmlEntry> kept;
    // Entries with a cloud account are left out while the store is inactive; local ones have an
    // empty account name and stay.
    for (const auto& e : entries)
        if (e.cloudAccountName().isEmpty() || KLT::CloudState::isCloudActive())
            kept.append(e);
    // Returns before any member is changed, so after a null result the layout pointers still
    // belong to the former row.
    if (kept.isEmpty())
        return nullptr;

    auto* row = new QWidget(this);
    row->setObjectName(QStringLiteral("recentFileButtons"));
    auto* top = new QHBoxLayout(row);
    top->setContentsMargins(0, 0, 0, 0);
    top->setSpacing(0);
    // Both layouts have no owner until addLayout takes them into the row. That is why an unused
    // pin layout is deleted by hand further down.
    m_pinLayout = new QHBoxLayout;
    m_pinLayout->setObjectName(QStringLiteral("recentFileButtonsPinLayout"));
    m_pinLayout->setContentsMargins(0, 0, 0, 0);
    m_pinLayout->setSpacing(0);
    m_recentLayout = new QHBoxLayout;
    m_recentLayout->setObjectName(QStringLiteral("recentFileButtonsLayout"));
    m_recentLayout->setContentsMargins(10, 10, 10, 10);
    m_recentLayout->setSpacing(10);

    bool anyPinned = false;
    for (const auto& entry : kept) {
        auto* button = new kxFileButton(entry, row, 0);
        // A cloud entry is opened by this widget through cloudButtonClicked, a local one by the
        // button itself once setOpenOnClick is set.
        if (entry.getCloudFileId() > 0) {
            connect(button, &QAbstractButton::clicked, this, &KLT_StartCenterWidget::cloudButtonClicked);
        } else {
            button->setOpenOnClick(true);
            connect(button, &QAbstractButton::clicked, this, &KLT_StartCenterWidget::openRecentFile);
        }
        // Without this policy Qt does not send customContextMenuRequested, and the menu below
        // would not appear.
        button->setContextMenuPolicy(Qt::CustomContextMenu);
        connect(button, &QWidget::customContextMenuRequested, this, &KLT_StartCenterWidget::showRecentFileContextMenu);
        connect(button, &kxFileButton::togglePinn, this, &KLT_StartCenterWidget::onTogglePinRequest);
        connect(button, &kxFileButton::entryChanged, this, &KLT_StartCenterWidget::onEntryChanged);
        button->setFixedHeight(120);
        button->setFixedWidth(200);
        if (entry.isPinned()) {
            anyPinned = true;
            m_pinLayout->addWidget(button);
        } else {
            m_recentLayout->addWidget(button);
        }
    }
    if (anyPinned) {
        top->addLayout(m_pinLayout);
        // The separator is created once and reused by later rows, as long as something is pinned.
        if (!m_pinSeparator) {
            m_pinSeparator = new QFrame(this);
            m_pinSeparator->setFrameShape(QFrame::VLine);
            m_pinSeparator->setLineWidth(1);
            m_pinSeparator->setFixedHeight(120);
        }
        // setParent hides a widget, so the separator has to be made visible again afterwards.
        m_pinSeparator->setParent(row);
        m_pinSeparator->setVisible(true);
        top->addWidget(m_pinSeparator);
        m_pinLayout->setContentsMargins(10, 10, 10, 10);
        m_pinLayout->setSpacing(10);
    } else {
        // Nothing is pinned, so the layout and the separator go. Setting both pointers to null
        // lets the next build and the next rebuild test them.
        delete m_pinLayout;
        m_pinLayout = nullptr;
        delete m_pinSeparator;
        m_pinSeparator = nullptr;
    }
    top->addLayout(m_recentLayout);
    top->addStretch(0);
    return row;
}

void KLT_StartCenterWidget::rebuildFileButtonWidget()
{
    // The separator lives in the old row; keep it out of that row's deletion.
    if (m_pinSeparator)
        m_pinSeparator->setParent(this);
    // The new row is built while the old one is still in place; from here m_pinLayout and
    // m_recentLayout refer to the new row.
    QWidget* row = buildRecentRow();
    if (row && m_recentScrollArea) {
        // setWidget would delete the previous row at once. takeWidget with deleteLater keeps it
        // alive until control is back in the event loop, which matters because onTogglePinRequest
        // is called by a button of that very row.
        if (QWidget* old = m_recentScrollArea->takeWidget())
            old->deleteLater();
        m_recentScrollArea->setWidget(row);
        m_recentLabel->show();
        m_recentScrollArea->show();
    } else {
        // No entries are left: the old row stays in the area, and only hiding takes it from view.
        if (m_recentLabel)
            m_recentLabel->hide();
        if (m_recentScrollArea)
            m_recentScrollArea->hide();
    }
}

void KLT_StartCenterWidget::optionsChanged()
{
    rebuildFileButtonWidget();
}

void KLT_StartCenterWidget::openRecentFile()
{
    // The file button itself asks the main window to open its file.
}

void KLT_StartCenterWidget::cloudButtonClicked()
{
    auto* button = qobject_cast<kxFileButton*>(sender());
    QWidget* main = mainWidget();
    if (!button || !main) {
        KLT_LOG_ASSERT(QStringLiteral("filebutton != nullptr && widget != nullptr nullptr, filebutton or commonMainWidget"));
        return;
    }
    const kltDateiXmlEntry entry = button->getXmlEntry();
    // The command string carries the mode but not the file, so the record is left on the main
    // window first. It has to be in place before the queued command runs.
    main->setProperty("CloudFileFromOpenDialog", QVariant::fromValue(cloudFile::fromRecentEntry(entry)));
    GetFensterStack(1)->KillAll(nullptr);
    // The command starts with "Backstage.Nimbra", so parse marks it for the cloud commands as a
    // whole and does not read its Modi part.
    QMetaObject::invokeMethod(main, "backstageAction", Qt::QueuedConnection,
                              Q_ARG(QString, QStringLiteral("Backstage.Nimbra.Modi(%1).OpenFile").arg(entry.getProgrammMode())));
}

// Returns null for a missing button or an invalid entry. The number stored in each action is what
// runRecentFileMenuChoice switches on, so both have to be changed together.
QMenu* KLT_StartCenterWidget::buildRecentFileMenu(kxFileButton* button)
{
    const kltDateiXmlEntry entry = button ? button->getXmlEntry() : kltDateiXmlEntry();
    if (!entry.isValid())
        return nullptr;
    auto* menu = new QMenu(QStringLiteral("RecentFileContextMenu"), button);
    QAction* pin = entry.isPinned()
        ? menu->addAction(kx_getIcon(QStringLiteral("ICON_REISSZWECKEGESTECKT")), QStringLiteral("Fixierung aufheben"))
        : menu->addAction(kx_getIcon(QStringLiteral("ICON_REISSZWECKELOSE")), QStringLiteral("Datei in der Liste fixieren"));
    pin->setData(1);
    // A cloud entry gets the pin action alone; removing it from the list and the file properties
    // are offered for local files.
    if (entry.getCloudFileId() <= 0) {
        menu->addAction(kx_getIcon(QStringLiteral("ICON_ZULETZTVERWENDETLOESCHEN")),
                        QStringLiteral("Datei aus der Liste entfernen"))
            ->setData(2);
        menu->addSeparator();
        menu->addAction(kx_getIcon(QStringLiteral("ICON_DATEIEIGENSCHAFTEN")), QStringLiteral("Dateieigenschaften"))
            ->setData(3);
    }
    return menu;
}

void KLT_StartCenterWidget::runRecentFileMenuChoice(kxFileButton* button, int choice)
{
    if (!button)
        return;
    const kltDateiXmlEntry entry = button->getXmlEntry();
    const QString mode = QString::number(entry.getProgrammMode());
    switch (choice) {
    case 1:
        onTogglePinRequest(button);
        break;
    case 2:
        // The link leads to the main window's backstageAction. With mode 1 and the hash "ab12" the
        // command is "backstage.modi(1).deletefile(ab12)", which parse reads as DeleteFile with
        // the key "ab12".
        kxLinkAction::getSingleInstanz()->doLinkAction(
            QStringLiteral("slot:///main/backstageAction(QString=backstage.modi(%1).deletefile(%2))")
                .arg(mode, entry.getFilePathHash()));
        break;
    case 3:
        kxLinkAction::getSingleInstanz()->doLinkAction(
            QStringLiteral("slot:///main/backstageAction(QString=backstage.modi(%1).eigenschaften(%2))")
                .arg(mode, entry.getFilePathHash()));
        break;
    // Reached with 0 when the menu was dismissed without a choice.
    default:
        break;
    }
}

void KLT_StartCenterWidget::showRecentFileContextMenu(const QPoint& pos)
{
    auto* button = qobject_cast<kxFileButton*>(sender());
    if (!button)
        return;
    QMenu* menu = buildRecentFileMenu(button);
    if (!menu)
        return;
    QAction* chosen = menu->exec(button->mapToGlobal(pos));
    // The number is taken before the menu is given up, since the chosen action belongs to the
    // menu.
    const int choice = chosen ? chosen->data().toInt() : 0;
    menu->deleteLater();
    runRecentFileMenuChoice(button, choice);
}

void KLT_StartCenterWidget::onTogglePinRequest(kxFileButton* button)
{
    if (!button || !button->getXmlEntry().isValid())
        return;
    // The rebuild reads the entries from the store again, so the new pin state has to be stored
    // before it starts; otherwise the button would return to its old place.
    button->setPinned(!button->getXmlEntry().isPinned());
    rebuildFileButtonWidget();
}

void KLT_StartCenterWidget::onEntryChanged(const kltDateiXmlEntry& entry)
{
    kltDateiXml* store = kltDateiXml::instance();
    // Nothing is written when the store reports an error or the entry is invalid; the loss is only
    // logged.
    if (store->lastError() == 0 && entry.isValid()) {
        store->addEntry(entry);
        return;
    }
    KLT_LOG_ASSERT(QStringLiteral("Liste der zuletzt verwendeten Dateien: Eintrag nicht gespeichert"));
}

// ---- events

bool KLT_StartCenterWidget::event(QEvent* e)
{
    return QWidget::event(e);
}

void KLT_StartCenterWidget::resizeEvent(QResizeEvent* e)
{
    QWidget::resizeEvent(e);
}

void KLT_StartCenterWidget::showEvent(QShowEvent* e)
{
    QWidget::showEvent(e);
    // Decided on every showing, because a case may have been opened or closed since the last time.
    m_backButton->setVisible(StartCenterRules::backButtonVisible());
}

QWidget* KLT_StartCenterWidget::backButton() const
{
    return m_backButton;
}

// ---- window

KLT_StartCenter::KLT_StartCenter(QWidget* parent, Qt::WindowFlags flags) : QMainWindow(parent, flags)
{
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
    // A top-level window of its own even with the main window as parent.
    setWindowFlag(Qt::Window, true);
    setObjectName(QStringLiteral("KLT_StartCenter"));
    setWindowTitle(QStringLiteral("Startcenter"));
    // The title "Startcenter" stays when there is no application window or its title is empty.
    if (QWidget* app = kxCommonApplication::appMainWidget(false))
        if (!app->windowTitle().isEmpty())
            setWindowTitle(app->windowTitle());
    setContentsMargins(0, 0, 0, 0);
    const QRect available = KltServices::Desktop::screenGeometry(nullptr);
    setCentralWidget(new KLT_StartCenterWidget(this));
    // Resizable, and never larger than a small screen can show.
    const QSize size = StartCenterRules::windowSize(available);
    setMinimumSize(StartCenterRules::minimumSize(available));
    resize(size);
    // Without a known screen the position is left to the window system.
    if (!available.isNull())
        move(StartCenterRules::windowPosition(available, size.width(), size.height()));
    // The window filters its own events, so eventFilter also sees its state changes.
    installEventFilter(this);
}

KLT_StartCenter::~KLT_StartCenter()
{
    removeEventFilter(this);
}

KLT_StartCenterWidget* KLT_StartCenter::startCenterWidget() const
{
    return qobject_cast<KLT_StartCenterWidget*>(centralWidget());
}

bool KLT_StartCenter::eventFilter(QObject* watched, QEvent* event)
{
    // The same event comes when the window is maximized or restored, hence the extra test. The
    // event is passed on, not swallowed.
    if (watched == this && event->type() == QEvent::WindowStateChange && isMinimized())
        emit minimized();
    return QMainWindow::eventFilter(watched, event);
}

void KLT_StartCenter::setVisible(bool visible)
{
    QMainWindow::setVisible(visible);
    // The main window's menu is rebuilt each time the start center is shown, not when it is
    // hidden.
    if (visible)
        if (kxCommonMainWindow* main = mainWindow())
            main->buildMenu();
}

void KLT_StartCenter::closeEvent(QCloseEvent* event)
{
    // Closing the start center means leaving the program: the main window is sent the exit
    // command, and the event is ignored so that this window does not close by itself.
    if (QWidget* main = mainWidget())
        KLT::global::PostQtWmCommand(*main, kxcmd::Exit, 0u);
    event->ignore();
}
