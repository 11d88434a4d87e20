/*
 * Assembles the dialog for one mode and type, and carries the choice out of it. The constructor
 * decides from type, mode, options and cloud state which pages exist. A list row stores the stack
 * index of its page, and changePage follows that index. A choice leaves as a path in m_ergebnis,
 * stored before accept(), or as a command that handBack queues for the main window; some pages do
 * the work themselves and merely ask to close. Window geometry is read in the constructor and
 * written in the destructor under the same key.
 */
#include "opendialog.h"

#include "opendialogpages.h"

#include <mainapp/startcenterwindow/cloudfile.h>
#include <mainapp/startcenterwindow/klt_startcenter.h>
#include <mainapp/startcenterwindow/kxlinkaction.h>
#include <platform/cloud/cloudaccessmanager.h>
#include <platform/cloud/nimbrautils.h>
#include <platform/core/globalinst.h>
#include <platform/core/optionsglobal.h>
#include <platform/core/project.h>
#include <platform/core/quonini.h>
#include <platform/expressions/parserreplace.h>
#include <platform/gui/kxcommonapplication.h>
#include <platform/gui/kxfensterstack.h>
#include <platform/gui/kxmainwindow.h>
#include <platform/services/interaction.h>
#include <platform/services/message.h>
#include <platform/system/log.h>
#include <platform/system/testflags.h>
#include <platform/widgets/kltresources.h>

#include <QEvent>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QListWidget>
#include <QMetaObject>
#include <QPainter>
#include <QPushButton>
#include <QStackedWidget>

namespace {
const QString WorkshopComponent = QStringLiteral("COMPONENTSDB_OPTION_COMP_WORKSHOP_DATEI");

// Modes are compared as plain numbers, so an enum value and the literals in the lists below can be
// mixed freely.
bool isOneOf(quint32 mode, std::initializer_list<quint32> modes)
{
    return std::find(modes.begin(), modes.end(), mode) != modes.end();
}
} // namespace

// ---- delegate

void OpenDialogItemDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    // The view paints its rows with the same painter, so pen and brush changes must be undone by
    // the restore() at the end.
    painter->save();
    QColor fill = option.palette.color(QPalette::Window);
    // Selection is tested first, so a selected row keeps the highlight colour while the mouse is
    // over it.
    if (option.state & QStyle::State_Selected)
        fill = option.palette.color(QPalette::Highlight);
    else if (option.state & (QStyle::State_MouseOver | QStyle::State_HasFocus))
        fill = option.palette.color(QPalette::Midlight);
    // drawRect outlines with the pen, so the pen takes the fill colour to avoid a visible frame
    // around the row.
    painter->setPen(fill);
    painter->setBrush(fill);
    painter->drawRect(option.rect);
    const QIcon icon = index.data(Qt::DecorationRole).value<QIcon>();
    const QPixmap pixmap = icon.pixmap(16, 16, QIcon::Normal, QIcon::Off);
    // The icon is centred vertically: in a row 40 high it starts 12 below the top edge.
    painter->drawPixmap(option.rect.x() + 10, option.rect.y() + (option.rect.height() - 16) / 2, pixmap);
    painter->setPen(option.palette.color(option.state & QStyle::State_Selected ? QPalette::HighlightedText
                                                                                  : QPalette::Text));
    // Text starts at 36, which is the 10 margin, the 16 icon and a gap of 10. setLeft keeps the
    // right edge, so the rectangle gets narrower instead of moving.
    QRect textRect = option.rect;
    textRect.setLeft(option.rect.x() + 36);
    painter->drawText(textRect, Qt::AlignLeft | Qt::AlignVCenter, index.data(Qt::DisplayRole).toString());
    painter->restore();
}

// The 46 is the text offset of 36 used in paint plus 10 on the right, so a text 120 wide asks for
// 166 x 40. The constructor derives the list width from this, so both methods must change
// together.
QSize OpenDialogItemDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    return QSize(option.fontMetrics.horizontalAdvance(index.data(Qt::DisplayRole).toString()) + 46, 40);
}

// ---- dialog

QString OpenDialog::titleFor(PROGRAM_MODE mode, Type type)
{
    // The sample case title ignores the mode. The other titles start with the mode's own title, so
    // a mode titled "X" gives "X öffnen" or "X - Datenübernahme".
    if (type == Musterfall)
        return QStringLiteral("Musterfall öffnen");
    const QString title = StartCenterRules::modeTitle(mode);
    if (type == Takeover || type == TakeoverForCaller)
        return title + QStringLiteral(" - Datenübernahme");
    return title + QStringLiteral(" öffnen");
}

// Sample cases have their own key because that dialog hides the page list, and its size should not
// overwrite the one kept for the other types.
QString OpenDialog::geometryKey() const
{
    return m_type == Musterfall ? QStringLiteral("opendialog_muster_position") : QStringLiteral("opendialog_position");
}

// Pages are added in the order in which their rows appear. The recent files come first, because
// their entries also feed the folder page and decide the start row at the end.
OpenDialog::OpenDialog(PROGRAM_MODE mode, OpenDialog::Type type, QWidget* parent)
    : QDialog(parent, Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint),
      m_mode(mode),
      m_type(type)
{
    // Pages pass a PROGRAM_MODE through queued calls by name. Qt has to know the type under that
    // name to copy the argument into the event.
    qRegisterMetaType<PROGRAM_MODE>("PROGRAM_MODE");
    // Qt deletes the dialog once it has closed, so a caller has to take ergebnis() while the
    // object still exists, for instance in a slot on accepted().
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(titleFor(mode, type));

    auto* grid = new QGridLayout(this);
    grid->setSpacing(0);
    grid->setContentsMargins(0, 0, 0, 0);
    m_list = new QListWidget(this);
    // The view does not take ownership of a delegate; the list as parent is what deletes it.
    m_list->setItemDelegate(new OpenDialogItemDelegate(m_list));
    m_list->setMouseTracking(true);
    m_list->setFocusPolicy(Qt::NoFocus);
    m_list->setFrameShape(QFrame::NoFrame);
    m_stack = new QStackedWidget(this);
    m_stack->setAutoFillBackground(true);

    // The two flags are independent: Open sets the first, TakeoverForCaller the second, Takeover
    // both, OpenForCaller and Musterfall neither.
    const bool handBack = type == Open || type == Takeover;
    const bool takeover = type == Takeover || type == TakeoverForCaller;
    QList<kltDateiXmlEntry> entries;
    if (type == Open || type == OpenForCaller) {
        // A store with an error leaves entries empty. The dialog then opens without a recent page
        // and the folder page becomes row 0.
        if (kltDateiXml::instance()->lastError() == 0) {
            entries = OpenDialogLists::recentList(type, mode);
            if (!entries.isEmpty())
                addPage(QStringLiteral("Zuletzt verwendete Dateien"), QStringLiteral("ICON_HISTORY"),
                        new LastFilePage(handBack, false, mode, entries, m_stack));
        }
    } else if (takeover) {
        if (kltDateiXml::instanceLastYear()->lastError() == 0) {
            entries = OpenDialogLists::previousYearList(type, mode);
            if (!entries.isEmpty())
                addPage(QStringLiteral("Zuletzt verwendet"), QStringLiteral("ICON_HISTORY"),
                        new LastFilePage(handBack, true, mode, entries, m_stack));
        }
    }
    // Only the recent page can be in the stack at this point, so index 0 is that page or nothing.
    // Its canClose has two forms: without argument the page has already dealt with the file, with
    // a QString the path becomes the result.
    if (auto* page = m_stack->count() ? qobject_cast<LastFilePage*>(m_stack->widget(0)) : nullptr) {
        connect(page, QOverload<>::of(&LastFilePage::canClose), this, &QDialog::accept);
        connect(page, QOverload<QString>::of(&LastFilePage::canClose), this, &OpenDialog::setErgebnis);
    }

    if (type != Musterfall) {
        auto* folders = new OrdnerPage(entries, takeover ? OpenDialogLists::lastDueFolders(mode) : QList<QDir>(),
                                       handBack, takeover, m_stack);
        connect(folders, &OrdnerPage::canClose, this, &OpenDialog::closeUndOeffneWeitere);
        connect(folders, &OrdnerPage::sendOrdner, this, &OpenDialog::openFileDialog);
        // The row number is taken before the row is added: 0 without a recent page, 1 with one.
        m_folderRow = m_list->count();
        addPage(QStringLiteral("Computer"), QStringLiteral("ICON_ORDNER"), folders);
    }

    // The cloud pages, while the cloud store is active: the login, then the files.
    const bool cloudOpen = type == Open && isOneOf(mode, {1, 0x80, 0x100});
    const bool cloudTakeover = type == Takeover && isOneOf(mode, {2, 1, 0x10000, 0x100000, 0x80000, 0x80, 0x100, 0x20000});
    // The file page must directly follow the login page in the stack, since changePage and
    // loginToCloud reach it as login index + 1. It gets no list row of its own, so nothing may be
    // inserted between the two.
    if (kxNimbraUtils::isCloudActive() && (cloudOpen || cloudTakeover)) {
        auto* login = new CloudLoginPage(m_stack);
        m_cloudLoginIndex = m_stack->addWidget(login);
        auto* item = new QListWidgetItem(kx_getIcon(QStringLiteral("ICON_TAVIRELDATEIOEFFNEN")),
                                         kx_replaceMacroText(QStringLiteral("$TR(TAVIREL)"), nullptr, nullptr), m_list);
        item->setData(Qt::UserRole, m_cloudLoginIndex);
        connect(login, &CloudLoginPage::loggedIn, this, &OpenDialog::loginToCloud);
        m_cloudFilePage = new CloudFilePage(mode, m_stack);
        m_stack->addWidget(m_cloudFilePage);
        connect(m_cloudFilePage, &CloudFilePage::canClose, this, &OpenDialog::closeUndOeffneAusCloud);
    }

    const bool fenko = GlobalInst::instance().isFENKO();
    if (type == Musterfall || (type == Open && (mode == EST || mode == STEUER) && !fenko)) {
        auto* samples = new MusterFallPage(mode, m_stack);
        connect(samples, &MusterFallPage::canClose, this, &QDialog::accept);
        addPage(QStringLiteral("Musterfälle"), QStringLiteral("ICON_MUSTERFALL"), samples);
    }
    // Where the *EKV option is set, this page needs bit 4 of the test flags: flags of 5 show it,
    // flags of 3 do not.
    if (type == Takeover && mode == EST && !fenko
        && (!kxOptionsGlobal::isProg(QStringLiteral("*EKV")) || (KLT::global::kx_getTestFlags() & 4))) {
        auto* lirabo = new LiraboPage(mode, m_stack);
        connect(lirabo, &LiraboPage::canClose, this, &QDialog::accept);
        addPage(QStringLiteral("Lirabo"), QStringLiteral("ICON_LIRABO"), lirabo);
    }
    if (type == Takeover && (mode == EST || mode == STEUER)
        && kxOptionsGlobal::isComponent(QStringLiteral("COMPONENTSDB_OPTION_FEAT_VELMO"))) {
        auto* velmo = new VelmoPage(mode, m_stack);
        connect(velmo, &VelmoPage::canClose, this, &QDialog::accept);
        addPage(QStringLiteral("ElsterFormular"), QStringLiteral("ICON_ANDERE_STEUERPROGRAMME"), velmo);
    }
    if (type == Takeover
        && isOneOf(mode, {1, 4, 2, 8, 0x80, 0x100, 0x4000, 0x10000, 0x20000, 0x100000, 0x80000})) {
        auto* stapel = new StapelPage(m_stack);
        // Unlike the takeover pages above, this page starts nothing itself; closeUndStapel sends
        // the command.
        connect(stapel, &StapelPage::canClose, this, &OpenDialog::closeUndStapel);
        addPage(QStringLiteral("Stapeldatenübernahme"), QStringLiteral("ICON_DATENUEBERNAHME"), stapel);
    }

    m_list->viewport()->setAttribute(Qt::WA_Hover);
    grid->addWidget(m_list, 0, 0);
    // Must run after the last row is added, because the widest row sets the width. A row hint of
    // 166 still gives 220, a hint of 250 gives 250.
    m_list->setFixedWidth(qMax(220, m_list->sizeHintForColumn(0)));
    grid->addWidget(m_stack, 0, 1);
    if (m_list->count() > 0)
        m_list->setCurrentRow(0);
    // Connected after row 0 was selected, as the stack already shows its first widget. From here
    // on a row change runs changePage, which uses m_help, so no row may change until that button
    // exists.
    connect(m_list, &QListWidget::currentItemChanged, this, &OpenDialog::changePage);

    m_buttonBar = new QWidget(this);
    m_buttonBar->setAutoFillBackground(true);
    auto* bar = new QHBoxLayout(m_buttonBar);
    bar->setContentsMargins(10, 10, 10, 10);
    m_help = new QPushButton(type == Musterfall ? QStringLiteral("Hilfe") : QStringLiteral("Wie finde ich meine Dateien wieder?"),
                             m_buttonBar);
    m_help->setObjectName(QStringLiteral("helpButton"));
    m_help->setFocusPolicy(Qt::NoFocus);
    m_help->setIcon(kx_getIcon(QStringLiteral("ICON_HILFE_HELL")));
    m_help->setFlat(true);
    connect(m_help, &QPushButton::clicked, this, &OpenDialog::openHelp);
    if (type != Musterfall && !kxOptionsGlobal::isComponent(WorkshopComponent))
        m_help->hide();
    bar->addWidget(m_help);
    bar->addStretch();
    auto* cancel = new QPushButton(QStringLiteral("Abbrechen"), m_buttonBar);
    cancel->setFocusPolicy(Qt::NoFocus);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    bar->addWidget(cancel);
    grid->addWidget(m_buttonBar, 1, 0, 1, 2);

    m_stack->setMinimumWidth(580);
    setMinimumHeight(595);
    if (type == Musterfall)
        m_list->hide();

    // The geometry is binary and is kept as base64 text. If it is absent or Qt rejects it, the
    // dialog takes its size hint and is centred on the parent: a parent centre of (800, 500) and a
    // dialog of 800 x 600 give the top left corner (401, 201).
    const QByteArray geometry = QByteArray::fromBase64(QuonIni().getString(geometryKey()).toLatin1());
    if (geometry.isEmpty() || !restoreGeometry(geometry)) {
        resize(sizeHint());
        if (parentWidget())
            move(parentWidget()->geometry().center() - rect().center());
    }

    // Entries mean that the recent page holds row 0, so row 1 is the folder page. The business
    // version starts there, and this change already goes through changePage.
    if (!entries.isEmpty() && (type == Open || type == Takeover) && GlobalInst::instance().isBusinessVersion()
        && m_list->count() > 1)
        m_list->setCurrentRow(1);
    updateHelpButton();
}

// Runs after cancelling as well as after a choice, so the last position is kept either way.
OpenDialog::~OpenDialog()
{
    QuonIni().writeString(geometryKey(), QString::fromLatin1(saveGeometry().toBase64()));
}

// Row and stack index can differ, which is why the index is stored in the item. With recent files
// 0, folders 1, login 2 and cloud files 3, the sample cases sit in row 3 but at index 4.
void OpenDialog::addPage(const QString& text, const QString& icon, QWidget* page)
{
    const int index = m_stack->addWidget(page);
    auto* item = new QListWidgetItem(kx_getIcon(icon), text, m_list);
    item->setData(Qt::UserRole, index);
}

void OpenDialog::selectStartPage()
{
    // Row 0 is already the start row and -1 means that there is no folder page, so neither needs a
    // change.
    if (m_folderRow > 0)
        m_list->setCurrentRow(m_folderRow);
}

// The sample page is recognised by its class name as text. Renaming the class means changing the
// string here and in openHelp.
void OpenDialog::updateHelpButton()
{
    QWidget* page = m_stack->currentWidget();
    if (page && page->inherits("MusterFallPage")) {
        m_help->setText(QStringLiteral("Hilfe"));
        m_help->show();
    } else {
        m_help->setText(QStringLiteral("Wie finde ich meine Dateien wieder?"));
        m_help->setVisible(kxOptionsGlobal::isComponent(WorkshopComponent));
    }
}

void OpenDialog::changePage(QListWidgetItem* item)
{
    // The list reports a null item when it no longer has a current row.
    if (!item)
        return;
    int index = item->data(Qt::UserRole).toInt();
    // A user who is already logged in skips the login page: with the login at 2, the stack goes to
    // 3. Without cloud pages the login index is -1, which no row stores.
    if (index == m_cloudLoginIndex && m_cloudFilePage && kxCloudAccessManager::getInstance()->isLoggedIn()) {
        m_cloudFilePage->loadFiles(m_type == Takeover);
        ++index;
    }
    m_stack->setCurrentIndex(index);
    updateHelpButton();
}

// Does after a login what changePage does for a user already logged in. The list selection stays
// on the cloud row.
void OpenDialog::loginToCloud()
{
    if (m_cloudFilePage)
        m_cloudFilePage->loadFiles(m_type == Takeover);
    if (m_cloudLoginIndex >= 0)
        m_stack->setCurrentIndex(m_cloudLoginIndex + 1);
}

// The command is queued so that it runs from the event loop, after the page's click handler and
// accept() have returned. Without a main widget the dialog still closes and the command is
// dropped.
void OpenDialog::handBack(const QString& command)
{
    GetFensterStack(1)->KillAll(nullptr);
    accept();
    if (QWidget* main = kxCommonApplication::commonMainWidget())
        QMetaObject::invokeMethod(main, "backstageAction", Qt::QueuedConnection, Q_ARG(QString, command));
}

void OpenDialog::closeUndOeffneWeitere()
{
    // A folder that OrdnerPage stored in the property is kept; an empty property is filled with
    // one blank before the command goes out. Mode 1 then yields "Backstage.Modi(1).DueWeitere" for
    // Takeover and "Backstage.Modi(1).OeffnenWeitere" otherwise.
    if (QWidget* main = kxCommonApplication::commonMainWidget())
        if (main->property("PathFromOpenDialog").toString().isEmpty())
            main->setProperty("PathFromOpenDialog", QStringLiteral(" "));
    handBack(QStringLiteral("Backstage.Modi(%1).%2")
                 .arg(quint32(m_mode))
                 .arg(m_type == Takeover ? QStringLiteral("DueWeitere") : QStringLiteral("OeffnenWeitere")));
}

// The command names only mode and action, such as "Backstage.Nimbra.Modi(128).OpenFile". The file
// itself travels in the CloudFileFromOpenDialog property, which the page sets before it emits
// canClose.
void OpenDialog::closeUndOeffneAusCloud()
{
    handBack(QStringLiteral("Backstage.Nimbra.Modi(%1).%2")
                 .arg(quint32(m_mode))
                 .arg(m_type == Open ? QStringLiteral("OpenFile") : QStringLiteral("Due")));
}

void OpenDialog::closeUndStapel()
{
    handBack(QStringLiteral("Backstage.Modi(%1).Stapel").arg(quint32(m_mode)));
}

void OpenDialog::openHelp()
{
    QWidget* page = m_stack->currentWidget();
    if (page && page->inherits("MusterFallPage")) {
        kxLinkAction::getSingleInstanz()->doLinkAction(QStringLiteral("help:///tech/musterfall.html"));
        return;
    }
    // Called directly and without accept(), so the dialog stays open behind the help.
    if (QWidget* main = kxCommonApplication::commonMainWidget())
        QMetaObject::invokeMethod(main, "backstageAction", Qt::DirectConnection,
                                  Q_ARG(QString, QStringLiteral("Backstage.Modi(%1).WorkshopDateiFinden").arg(quint32(m_mode))));
}

void OpenDialog::setErgebnis(QString path)
{
    // Stored before accept(), because slots on accepted() may read the result at once.
    m_ergebnis = path;
    accept();
}

// The start folder is the one passed in or, if that is empty, the first usable of these: for
// takeovers the last imported file and then the previous year's save folder, after that the folder
// of the last project, and finally the home directory.
void OpenDialog::openFileDialog(QString folder)
{
    const bool previousYear = m_type == Takeover || m_type == TakeoverForCaller;
    const QString title = previousYear ? QStringLiteral("Vorjahres-Datei auswählen") : QStringLiteral("Datei öffnen");
    QString start = folder;
    if (start.isEmpty()) {
        QString path;
        if (previousYear) {
            path = QuonIni().getString(QStringLiteral("LastImportedProject"));
            if (path.isEmpty()) {
                const QString saveDir =
                    kxOptionsGlobal::getOptionData(QStringLiteral("SaveDir"), QStringLiteral("Vorjahr")).toQString();
                if (!saveDir.isEmpty())
                    path = saveDir + QLatin1Char('/');
            }
        }
        // Reached with an empty path when opening, and for takeovers also when the remembered path
        // no longer exists.
        if (path.isEmpty() || !QFileInfo::exists(path))
            path = QuonIni().getString(QStringLiteral("LastProject"));
        start = path.isEmpty() ? QDir::homePath() : QFileInfo(path).absolutePath();
    }
    QString file = KltServices::Interaction::getOpenFileName(this, title, start,
                                                             kxCommonApplication::fileOpenFilter(previousYear ? 2 : 1));
    if (!file.isEmpty()) {
        // A typed name may not exist or may not be readable. Either case reports an error and
        // clears the name, which keeps the dialog open for another try.
        const QFileInfo info(file);
        if (!info.exists()) {
            file.clear();
            kxError(this,
                    QStringLiteral("Die angegebene Datei existiert nicht oder der Dateiname enthält ungültige Zeichen.\n "
                                   "Bitte überprüfen Sie den Dateipfad oder benennen die Datei um."),
                    false, QStringLiteral("Fehler"), 0x2000);
        } else if (!info.isReadable()) {
            file.clear();
            kxError(this, QStringLiteral("Die angegebene Datei wird bereits bearbeitet und kann nicht gelesen werden."),
                    false, QStringLiteral("Fehler"), 0x2000);
        }
    }
    // Cancelling the file selection stores an empty result and leaves the dialog open.
    m_ergebnis = file;
    if (!m_ergebnis.isEmpty())
        accept();
}

bool OpenDialog::event(QEvent* e)
{
    return QDialog::event(e);
}
