/*
 * Runs the two-page export wizard: the first page picks tables and year, the second the target
 * folder. start() builds the record, attaches the caller's settings to it and shows the pages,
 * which find the record through the wizard. Edits go into the record first and from there into the
 * settings, some at once through postEditDB and the table choice only when the first page is left
 * through eingabeOk(). Leaving the second page may delete the files of an earlier export after a
 * question.
 */
#include "gdpduwizzardDlg.h"

#include "gdpduexportsettings.h"
#include "gdpdutabellen.h"
#include "gdpduwizzard.h"

#include <platform/accounting/kontoglobal.h>
#include <platform/core/globalinst.h>
#include <platform/core/projektindex.h>
#include <platform/gui/kxdialogfactory.h>
#include <platform/gui/kxfensterstack.h>
#include <platform/resources/resourcemodule.h>
#include <platform/services/interaction.h>
#include <platform/services/message.h>
#include <platform/system/log.h>

#include <QBoxLayout>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QTableWidget>

namespace {

const QString PageHeader =
    QStringLiteral("<table border=0 cellspacing=0 cellpadding=0 width=95%><tr><td><h3>%1</h3></td></tr></table>");
// Subfolder below the chosen base directory. The record and the settings hold the base directory
// without it, so it is appended wherever the real target is needed.
const QString ExportFolder = QStringLiteral("GDP_Export");

// Takes the first source that has an answer: for KindEur the open book, then the tax object if its
// year is above 0, and last the global instance. A KindEur call without a book falls through to
// the later sources.
int taxYearFor(int kind)
{
    if (kind == GDPDUExportSettings::KindEur)
        if (KontoGlobal* book = GetKontoGlobal(ProjektIndex::activeIndex()))
            return book->getSteuerjahr();
    if (Steuer* steuer = GetSteuerPtr(ProjektIndex::activeIndex()))
        if (steuer->getSteuerjahr() > 0)
            return steuer->getSteuerjahr();
    return GlobalInst::instance().getSteuerjahr_4(0);
}

} // namespace

QStringList gdpdu_existingExportFiles(int kind, const QString& exportFolder)
{
    const QDir dir(exportFolder);
    if (!dir.exists())
        return {};
    // The base names must be those under which the tables are written, or earlier files are not
    // found and no question is asked before the new export.
    const QStringList bases = kind == GDPDUExportSettings::KindFabu ? gdpdu_fabuTableNames() : gdpdu_eurFileBases();
    const QString digits = kind == GDPDUExportSettings::KindFabu ? QStringLiteral("\\d{1,2}") : QStringLiteral("\\d{2}");
    QStringList names;
    for (const QString& b : bases)
        names << QRegularExpression::escape(b);
    // The anchors make the whole file name count. With a base "abc", KindFabu matches abc5.txt and
    // abc05.txt, the other kind only abc05.txt; abc2005.txt matches neither. The base names are
    // escaped, so a dot or bracket in them stands for itself.
    const QRegularExpression pattern(QStringLiteral("^(%1)%2\\.txt$").arg(names.join(QLatin1Char('|')), digits));
    QStringList found;
    for (const QString& f : dir.entryList(QDir::Files, QDir::Unsorted))
        if (pattern.match(f).hasMatch())
            found << f;
    return found;
}

// ---------------------------------------------------------------- frame

GDPDUWizzardDialog::GDPDUWizzardDialog(QWidget* parent, const QString& title)
    : kltOverlayWizzardDialog(parent, title, {}, 1, QStringLiteral("Jetzt exportieren"))
{
    setObjectName(QStringLiteral("GDPDUWizzardDialog"));
}

GDPDUWizzardDialog::~GDPDUWizzardDialog() = default;

void GDPDUWizzardDialog::registerAtStartup()
{
    // Resources in a static library have to be initialised by an explicit call, or the program
    // does not find them at run time.
    Q_INIT_RESOURCE(gdpdu);
    gdpdu_registerWizzardData();
}

void GDPDUWizzardDialog::initDialog()
{
    showCancelOnLastPage(true);
    setMinimumHeight(650);
    m_data = dynamic_cast<GDPDUWizzardData*>(GetEditDaten());
}

// Answers Finished when the user completed the wizard, FaultyCall for null arguments or a failed
// setup, and 0 when it was left early or another one is already running. folder is both input and
// output, and the settings stay the caller's.
int GDPDUWizzardDialog::start(QWidget* parent, GDPDUExportSettings* settings, const int* kind, QString* folder)
{
    if (kltWizzardRunGuard::isActive())
        return 0;
    if (!settings || !kind || !folder) {
        klt_logAssert("ztools/inc/export/gdp/gdpduwizzardDlg", 159,
                      QStringLiteral("Fehlerhafter Aufruf von GDPDUWizzardDialog::start()!"));
        return FaultyCall;
    }
    if (kxFensterStack* stack = GetFensterStack(1))
        stack->KillAll(nullptr);
    auto* wizard = new GDPDUWizzardDialog(parent, QStringLiteral("Export für den Datenzugriff der Finanzverwaltung"));
    auto* data = dynamic_cast<GDPDUWizzardData*>(
        kxDialogFactory::buildDatenBasePtr(wizard, QStringLiteral("GDPDUWizzardData")));
    int answer = 0;
    if (!data) {
        klt_logAssert("ztools/inc/export/gdp/gdpduwizzardDlg", 159,
                      QStringLiteral("Fehlerhafter Aufruf von GDPDUWizzardDialog::start()!"));
        delete wizard;
        return FaultyCall;
    }
    wizard->showProgress(true);
    data->setIsAssistent(true);
    data->settings = settings;
    settings->folder = *folder;
    settings->kind = *kind;
    if (settings->init(0, taxYearFor(*kind)) == 0) {
        klt_logAssert("ztools/inc/export/gdp/gdpduwizzardDlg", 159,
                      QStringLiteral("Fehlerhafter Aufruf von GDPDUWizzardDialog::start()!"));
        answer = FaultyCall;
    } else {
        // The page constructors fetch the record from the wizard, so it has to be built and filled
        // before this point.
        wizard->appendPage(new GDPDUWizzardPage01(wizard, zResId(PageTabellen)));
        wizard->appendPage(new GDPDUWizzardPage02(wizard, zResId(PageZiel)));
        {
            // The guard covers just the time the wizard is shown; the block ends it before the
            // result is evaluated.
            kltWizzardRunGuard running;
            wizard->showWizzard(StateRunning);
        }
        // The caller's folder is replaced only on completion, so leaving early keeps the old one.
        // The settings object may still have taken edits by then.
        if (wizard->hasStatus(StatusFinished)) {
            answer = Finished;
            *folder = settings->folder;
        }
    }
    delete wizard;
    return answer;
}

// ---------------------------------------------------------------- pages

GDPDUWizzardPage::GDPDUWizzardPage(kltOverlayWizzardDialog* wizard, const zResId& page)
    : kltOverlayWizzardPage(wizard, page, 0),
      m_data(dynamic_cast<GDPDUWizzardData*>(wizard ? wizard->GetEditDaten() : nullptr))
{
    // The record is null when the wizard is missing or holds another type, which is why the page
    // methods test m_data before using it.
    SetEditDaten(m_data);
}

bool GDPDUWizzardPage::tryToReadXml()
{
    const bool ok = kltOverlayWizzardPage::tryToReadXml();
    setWindowTitle(PageHeader.arg(getOrgCaption()));
    return ok;
}

GDPDUWizzardPage01::GDPDUWizzardPage01(kltOverlayWizzardDialog* wizard, const zResId& page)
    : GDPDUWizzardPage(wizard, page)
{
    setObjectName(QStringLiteral("GDPDUWizzardPage01"));
}

bool GDPDUWizzardPage01::tryToReadXml()
{
    const bool ok = GDPDUWizzardPage::tryToReadXml();
    auto* box = new QWidget(this);
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    m_table = new QTableWidget(0, 1, box);
    m_table->setObjectName(QStringLiteral("m_ExportTable"));
    m_table->setHorizontalHeaderLabels({QStringLiteral("Tabelle")});
    m_table->horizontalHeader()->setStretchLastSection(true);
    m_table->verticalHeader()->hide();
    m_table->setSelectionMode(QAbstractItemView::NoSelection);
    // This stops text editing only. The check boxes still react, since they depend on the item's
    // ItemIsUserCheckable flag.
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    column->addWidget(m_table);
    auto* yearRow = new QWidget(box);
    yearRow->setObjectName(QStringLiteral("m_ExportYearRow"));
    auto* yearLayout = new QHBoxLayout(yearRow);
    yearLayout->setContentsMargins(0, 0, 0, 0);
    yearLayout->addWidget(new QLabel(QStringLiteral("Exportjahr:"), yearRow));
    m_year = new QComboBox(yearRow);
    m_year->setObjectName(QStringLiteral("m_ExportYear"));
    yearLayout->addWidget(m_year);
    yearLayout->addStretch();
    column->addWidget(yearRow);
    // The list takes the room the texts leave.
    if (auto* l = qobject_cast<QBoxLayout*>(layout()))
        l->addWidget(box, 1);
    // itemChanged also fires when the program sets a text or check state, so m_filling separates
    // the user's clicks from refilling the list.
    connect(m_table, &QTableWidget::itemChanged, this, [this](QTableWidgetItem* item) {
        if (!m_filling)
            rowEdited(item->row());
    });
    connect(m_year, &QComboBox::currentTextChanged, this, [this](const QString& text) {
        if (m_filling || !m_data)
            return;
        // The variable has to be stored before postEditDB is called, because that reads the year
        // from the record and not from an argument.
        m_data->setText("m_ExportYear", text);
        m_data->postEditDB(QStringLiteral("m_ExportYear"));
    });
    return ok;
}

void GDPDUWizzardPage01::rowEdited(int row)
{
    if (!m_data || row < 0 || row >= m_data->m_ExportTable.size())
        return;
    // Table row and record row share the same index, as setControlsToDefault() fills them in step.
    m_data->m_ExportTable[row].selected = m_table->item(row, 0)->checkState() == Qt::Checked ? 1 : 0;
    // eingabeOk() decides by this count whether the page may be left, so it must follow each
    // click.
    m_data->Rechnung();
    refreshControls();
}

void GDPDUWizzardPage01::setControlsToDefault()
{
    if (!m_data)
        return;
    // Without this flag, setText() on a new item would reach rowEdited() while its box is still
    // unset, and the row's selected would become 0 before its check state is taken from it.
    m_filling = true;
    if (m_table) {
        m_table->setRowCount(m_data->m_ExportTable.size());
        for (int i = 0; i < m_data->m_ExportTable.size(); ++i) {
            const GDPDUWizzardData::Row& r = m_data->m_ExportTable.at(i);
            // Items from an earlier fill are reused; only rows without one get a new item, which
            // the table then owns.
            auto* item = m_table->item(i, 0);
            if (!item) {
                item = new QTableWidgetItem;
                item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable);
                m_table->setItem(i, 0, item);
            }
            item->setText(r.name);
            item->setCheckState(r.selected == 1 ? Qt::Checked : Qt::Unchecked);
        }
    }
    if (m_year) {
        const int at = m_year->findText(m_data->text("m_ExportYear"));
        // A year that is not in the list, or an empty one, leaves the box at its current entry.
        if (at >= 0)
            m_year->setCurrentIndex(at);
        if (QWidget* row = findChild<QWidget*>(QStringLiteral("m_ExportYearRow")))
            row->setVisible(m_data->number("m_showYearSelector") != 0);
    }
    m_filling = false;
    refreshControls();
}

void GDPDUWizzardPage01::initBeforeShow()
{
    if (!m_data || !m_data->settings)
        return;
    GDPDUExportSettings* s = m_data->settings;
    // The rows are rebuilt with every table selected, so a choice made before this call is lost.
    // They keep the order of the settings' tables, on which the copy back by index in eingabeOk()
    // relies.
    m_data->m_ExportTable.clear();
    for (GDPDUExportTable* t : s->tables) {
        t->selected = 1;
        m_data->m_ExportTable.append({t->bit, t->name, t->info, 1});
    }
    m_data->setNumber("m_TableSelectCount", m_data->m_ExportTable.size());
    m_data->setText("m_exportDir", s->folder);
    QStringList years;
    if (m_year) {
        // Clearing and filling the box changes its current text; the flag keeps these changes from
        // being taken as the user's choice of a year.
        m_filling = true;
        m_year->clear();
        if (s->kind == GDPDUExportSettings::KindEur) {
            gdpdu_collectEurYears(years);
            if (!years.isEmpty())
                m_year->addItems(years);
            // For this kind the year is not offered: the selector stays hidden and the first
            // collected year is used below.
            m_data->setNumber("m_showYearSelector", 0);
        } else if (s->kind == GDPDUExportSettings::KindFabu) {
            gdpdu_collectFabuYears(years);
            if (years.isEmpty()) {
                m_data->setNumber("m_showYearSelector", 0);
            } else {
                m_year->addItems(years);
                m_data->setNumber("m_showYearSelector", 1);
                if (s->years.size() > 1)
                    s->years.at(1)->year = years.first().toInt();
            }
        }
        m_filling = false;
    }
    if (!years.isEmpty()) {
        if (s->kind == GDPDUExportSettings::KindFabu)
            m_data->setText("m_ExportYear", years.first());
        // The signal of the box was held back above, so the year is entered here directly. With
        // the list 2023, 2022 entry 1 gets 2023.
        if (s->years.size() > 1) {
            s->years.at(1)->selected = 1;
            s->years.at(1)->year = years.first().toInt();
        }
    }
    setControlsToDefault();
}

void GDPDUWizzardPage01::slot_doLink(const QString& link)
{
    if (!m_data || !link.toLower().startsWith(QLatin1String("select:")))
        return;
    bool ok = false;
    // The number after the first colon is the switch: "select:1" checks all rows, "select:0"
    // clears them. A link without a valid number changes nothing.
    const int n = link.mid(link.indexOf(QLatin1Char(':')) + 1).toInt(&ok, 10);
    if (!ok)
        return;
    m_data->setAlleTabellenAnAbwaehlen(n);
    // Switching the rows does not renew the count, and the list on screen still shows the old
    // state, so both are brought up to date here.
    m_data->Rechnung();
    setControlsToDefault();
}

bool GDPDUWizzardPage01::eingabeOk()
{
    if (!m_data || !m_data->settings)
        return false;
    // With no table chosen the page cannot be left. The base method is still called, but its
    // answer is not used.
    if (m_data->number("m_TableSelectCount") == 0) {
        kltOverlayWizzardPage::eingabeOk();
        return false;
    }
    GDPDUExportSettings* s = m_data->settings;
    // The choice reaches the settings only here. The double bound keeps the index valid in both
    // lists should their lengths differ.
    for (int i = 0; i < s->tables.size() && i < m_data->m_ExportTable.size(); ++i)
        s->tables.at(i)->selected = m_data->m_ExportTable.at(i).selected == 1 ? 1 : 0;
    if (s->kind == GDPDUExportSettings::KindFabu) {
        bool ok = false;
        // A text that is no number falls back to the tax year. The result goes into each selected
        // year entry, not just entry 1.
        int y = m_data->text("m_ExportYear").toInt(&ok, 10);
        if (!ok)
            y = taxYearFor(s->kind);
        for (GDPDUExportYear* slot : s->years)
            if (slot->selected == 1)
                slot->year = y;
    }
    return true;
}

GDPDUWizzardPage02::GDPDUWizzardPage02(kltOverlayWizzardDialog* wizard, const zResId& page)
    : GDPDUWizzardPage(wizard, page)
{
    setObjectName(QStringLiteral("GDPDUWizzardPage02"));
}

bool GDPDUWizzardPage02::tryToReadXml()
{
    const bool ok = GDPDUWizzardPage::tryToReadXml();
    auto* box = new QWidget(this);
    box->setObjectName(QStringLiteral("Target"));
    auto* row = new QHBoxLayout(box);
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(new QLabel(QStringLiteral("Zielverzeichnis:"), box));
    m_target = new QLineEdit(box);
    m_target->setObjectName(QStringLiteral("TargetText"));
    m_target->setReadOnly(true);
    row->addWidget(m_target, 1);
    auto* choose = new QPushButton(QStringLiteral("Ändern..."), box);
    choose->setObjectName(QStringLiteral("TargetWaehlen"));
    row->addWidget(choose);
    connect(choose, &QPushButton::clicked, this, &GDPDUWizzardPage02::chooseFolder);
    // The selector right below the texts.
    if (auto* l = qobject_cast<QBoxLayout*>(layout())) {
        l->addWidget(box);
        // The stretch takes up the remaining height, so the selector stays directly under the
        // texts.
        l->addStretch(1);
    }
    return ok;
}

void GDPDUWizzardPage02::chooseFolder()
{
    if (!m_data)
        return;
    const QString dir = KltServices::Interaction::getExistingDirectory(this, QStringLiteral("Basisverzeichnis wählen"),
                                                                       m_data->text("m_exportDir"));
    // An empty path means the folder dialog was cancelled; the previous folder stays.
    if (dir.isEmpty())
        return;
    m_data->setText("m_exportDir", dir);
    // Carries the folder into the settings, from which start() hands it back to the caller.
    m_data->postEditDB(QStringLiteral("m_exportDir"));
    setControlsToDefault();
}

void GDPDUWizzardPage02::setControlsToDefault()
{
    // Shows the real target: for the base "D:/Daten" the field reads D:/Daten/GDP_Export, with the
    // separators of the platform. The stored folder does not change.
    if (m_target && m_data)
        m_target->setText(KLT::global::kx_toNativeSeparators(
            QStringLiteral("%1/%2").arg(m_data->text("m_exportDir"), ExportFolder)));
    refreshControls();
}

void GDPDUWizzardPage02::initBeforeShow()
{
    if (!m_data)
        return;
    // Takes the folder from the settings again, so the page starts with the value the export will
    // use.
    if (m_data->settings)
        m_data->setText("m_exportDir", m_data->settings->folder);
    m_data->setNumber("m_overwrite_tested", 0);
    setControlsToDefault();
}

bool GDPDUWizzardPage02::eingabeOk()
{
    return checkExistingExport();
}

// Answers whether the page may be left. Without settings or earlier files it answers true and asks
// nothing.
bool GDPDUWizzardPage02::checkExistingExport()
{
    if (!m_data || !m_data->settings)
        return true;
    const QString folder = QStringLiteral("%1/%2").arg(m_data->text("m_exportDir"), ExportFolder);
    const QStringList files = gdpdu_existingExportFiles(m_data->settings->kind, folder);
    if (files.isEmpty())
        return true;
    kltMessageQuestion ask(this,
                           QStringLiteral("Sie haben die Daten schon einmal exportiert.\nMöchten Sie den vorhandenen Export "
                                          "löschen um die neuen Daten zu erzeugen?\n(Um einen zweiten Datensatz zu "
                                          "erzeugen müssen Sie\n - den Export abbrechen und ihre Daten sichern und dann "
                                          "den Export wiederholen\noder\n - im folgenden Dialog ein neues "
                                          "Basisverzeichnis wählen.)"),
                           false, QStringLiteral("Frage"));
    // A no keeps the files and holds the user on this page, where another base directory can be
    // chosen.
    if (!ask.isYes())
        return false;
    // Only files that match the export's name pattern for this kind are removed; others in the
    // folder stay.
    for (const QString& f : files)
        QFile::remove(QStringLiteral("%1/%2").arg(folder, f));
    return true;
}
