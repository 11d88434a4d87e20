// The objection step's page: its layout, the preview of the objection and
// the options of the way of sending. The letter, the tax office's block
// and the sending stand in files of their own (bescheidpruefungstepeinspruch
// brief, finanzamt and versand).
#include "bescheidpruefungstepeinspruch.h"

#include <QResizeEvent>
#include <QStyle>
#include <QTextDocument>

#include <platform/elstergui/elstereinstellungen.h>
#include <platform/elstergui/elstersignaturedialog.h>

#include "bescheidpruefungmessages.h"

#include "bescheidpruefungwizardids.h"

#include <services/bescheidpruefung/wizards/bescheidpruefungwizarddata.h>

#include <platform/cloud/cloudaccessmanager.h>
#include <platform/core/documentcontainer.h>
#include <platform/core/globalinst.h>
#include <platform/cloud/kltabataxcore.h>
#include <platform/core/optionsglobal.h>
#include <platform/expressions/parserreplace.h>
#include <platform/core/projektindex.h>
#include <platform/elster/abaeinspruch.h>
#include <platform/elster/abgabe.h>
#include <platform/elster/dokumentvorschau.h>
#include <platform/elster/elstertaxcore.h>
#include <platform/forms/bescheidtabellen.h>
#include <platform/gui/cloudlogindialog.h>
#include <platform/gui/kltabataxgui.h>
#include <platform/gui/kxcommonapplication.h>
#include <platform/gui/kxmainwindow.h>
#include <platform/resources/resourcemodule.h>
#include <platform/services/guards.h>
#include <platform/services/appcontext.h>
#include <platform/services/interaction.h>
#include <platform/services/message.h>
#include <platform/system/log.h>
#include <platform/system/testflags.h>
#include <platform/widgets/zoomslider.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDateTime>
#include <QFile>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMetaObject>
#include <QPageLayout>
#include <QPageSize>
#include <QPrinter>
#include <QPrintDialog>
#include <QPrinterInfo>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSplitter>
#include <QTextBrowser>
#include <QTextDocument>
#include <QVBoxLayout>

namespace KLT {

namespace {

const char* const SourceFile = "services/bescheidpruefung/steps/bescheidpruefungstepeinspruch";

QString macro(const QString& text)
{
    return kx_replaceMacroText(text, nullptr, nullptr);
}

QLabel* title(QWidget* parent, const QString& text)
{
    auto* l = new QLabel(text, parent);
    l->setObjectName(QStringLiteral("bescheidpruefungwizard-options-title"));
    l->setWordWrap(true);
    QFont f = l->font();
    f.setBold(true);
    l->setFont(f);
    return l;
}

QLabel* subtitle(QWidget* parent, const QString& text)
{
    auto* l = new QLabel(text, parent);
    l->setObjectName(QStringLiteral("bescheidpruefungwizard-options-subtitle"));
    l->setWordWrap(true);
    return l;
}

// A choice box whose long entries do not widen the options column.
void narrowComboBox(QComboBox* box)
{
    box->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    box->setMinimumContentsLength(10);
}

QPushButton* link(QWidget* parent, const QString& text)
{
    auto* b = new QPushButton(text, parent);
    b->setFlat(true);
    b->setCursor(Qt::PointingHandCursor);
    return b;
}


} // namespace

BescheidpruefungStepEinspruch::BescheidpruefungStepEinspruch(QWidget* parent, Wizard* wizard, const QString& name)
    : WizardDialogInterface(parent, wizard, name)
{
    m_saved.forward = QStringLiteral("Weiter");
    m_saved.finish = QStringLiteral("Fertig");
    m_saved.back = QStringLiteral("Zurück");
    m_saved.cancel = QStringLiteral("Weiter - ohne Prüfung");
}

BescheidpruefungStepEinspruch::~BescheidpruefungStepEinspruch()
{
    delete m_letter;
    delete m_printer;
}

BescheidpruefungWizardData* BescheidpruefungStepEinspruch::data() const
{
    return qobject_cast<BescheidpruefungWizardData*>(DataPointer());
}

// ---------------------------------------------------------------- page

void BescheidpruefungStepEinspruch::createLayout()
{
    setObjectName(QStringLiteral("bescheidpruefung-step-einspruch"));
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    m_splitter = new QSplitter(this);
    m_splitter->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    layout->addWidget(m_splitter);
    m_viewer = new DocumentViewer(this);
    m_viewer->setObjectName(QStringLiteral("document-preview"));
    m_page = new QTextBrowser;
    m_page->setObjectName(QStringLiteral("einspruch-preview-page"));
    m_page->setOpenLinks(false);
    // Small enough that preview and options share a 1280x800 screen.
    m_page->setMinimumSize(300, 400);
    m_page->installEventFilter(this);
    m_viewer->setDocumentWidget(m_page);
    // The letter fills the preview, however much room the options leave it.
    m_viewer->fullWidthView();
    m_zoom = createZoomSlider(m_viewer);
    if (wizard()) {
        wizard()->setLeftSideWidget(m_zoom);
        m_zoom->show();
    }
    m_scroll = new QScrollArea(this);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setWidgetResizable(true);
    // The options follow the column's width: long texts wrap, no sideways scrolling.
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* container = new QWidget;
    container->setObjectName(QStringLiteral("einspruch-optionscontainer"));
    m_optionsLayout = new QVBoxLayout(container);
    m_optionsLayout->setContentsMargins(0, 0, 0, 0);
    m_optionsLayout->setSpacing(10);
    m_scroll->setWidget(container);
    m_splitter->addWidget(m_viewer);
    m_splitter->addWidget(m_scroll);
    m_splitter->setCollapsible(0, false);
    m_splitter->setCollapsible(1, false);
    m_rightcontent = createOptionsWidget();
    if (!m_rightcontent)
        klt_logAssert(SourceFile, __LINE__, QStringLiteral("m_rightcontent nullptr, Optionen wurden nicht erstellt"));
    else
        m_optionsLayout->addWidget(m_rightcontent);
    fitOptionsColumn();
}

void BescheidpruefungStepEinspruch::showStep()
{
    emit progressBarStart(QStringLiteral("Einspruch wird erstellt"), 0, 3, true, true);
    if (!isBuilt()) {
        createLayout();
        setBuilt(true);
    } else {
        updateOptionsWidget();
    }
    emit progressBarStep();
    if (wizard() && m_zoom) {
        wizard()->setLeftSideWidget(m_zoom);
        m_zoom->show();
    }
    BescheidpruefungWizardData* d = data();
    if (d) {
        const int way = d->getVersandart();
        m_saved = navigationButtonTexts();
        WizardNavigationButtonTexts texts = m_saved;
        QString action;
        if (way == bescheidpruefung::BRIEF)
            action = QStringLiteral("Jetzt drucken");
        else if (way == bescheidpruefung::EMAIL)
            action = QStringLiteral("Jetzt E-Mail erzeugen");
        else if (way == bescheidpruefung::ELSTER || way == bescheidpruefung::SENDEDIENST)
            action = BescheidpruefungWizardData::isElsterTestversand() ||
                             kxOptionsGlobal::getBoolOption(QStringLiteral("Musterfall"), QStringLiteral("FileProperties"))
                         ? QStringLiteral("Testweise senden")
                         : QStringLiteral("Jetzt senden");
        if (!action.isEmpty())
            texts.forward = texts.finish = action;
        setNavigationButtonTexts(texts);
        emit progressBarStep();
        if (way == bescheidpruefung::ELSTER || way == bescheidpruefung::SENDEDIENST) {
            createElsterPreview();
        } else {
            rebuildLetter();
        }
        emit progressBarStep();
        showPreview();
    }
    checkWidgetStates();
    emit progressBarStop();
}

bool BescheidpruefungStepEinspruch::eventFilter(QObject* watched, QEvent* event)
{
    // The data set's pages are drawn again at the preview's new width (a
    // zoom, a wider window); a letter follows the width by itself.
    if (m_page && watched == m_page && event->type() == QEvent::Resize && !m_previewText.isEmpty()) {
        const auto* resize = static_cast<QResizeEvent*>(event);
        if (resize->oldSize().width() != resize->size().width())
            QMetaObject::invokeMethod(this, [this] { showPreview(); }, Qt::QueuedConnection);
    }
    return QWidget::eventFilter(watched, event);
}

void BescheidpruefungStepEinspruch::showPreview()
{
    if (!m_page)
        return;
    if (m_letter && (m_versandart == bescheidpruefung::BRIEF || m_versandart == bescheidpruefung::EMAIL)) {
        m_previewText.clear();
        m_page->setHtml(m_letter->toHtml());
        return;
    }
    // The data set's pages as the office's printout draws them, as wide as
    // the preview; their text stays at hand for a search.
    m_previewText.clear();
    QTextDocument* shown = m_page->document();
    // Room for a scroll bar is kept either way, so that one coming or going
    // draws the pages no other width.
    const int room = m_page->width() - 2 * m_page->frameWidth()
                     - m_page->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, m_page);
    const int width = qMax(300, room - 2 * int(shown->documentMargin()) - 4);
    QString html;
    QList<QPair<QUrl, QImage>> images;
    for (const kltElsterPDFPrintItem& item : m_printItems) {
        PdfDokument doc(item.first, 39911, 1, 0);
        doc.setTitel(0, item.second);
        for (int p = 0; p < doc.pageCount(); ++p) {
            m_previewText += doc.pageText(p) + QLatin1Char('\n');
            const QImage image = doc.pageImage(p, width);
            if (image.isNull())
                continue;
            const QUrl name(QStringLiteral("vorschau:seite%1").arg(images.size() + 1));
            images.append({name, image});
            html += QStringLiteral("<p><img src=\"%1\" width=\"%2\" height=\"%3\"></p>")
                        .arg(name.toString())
                        .arg(image.width())
                        .arg(image.height());
        }
    }
    if (images.isEmpty()) {
        m_page->setPlainText(m_previewText);
        return;
    }
    m_page->setHtml(html);
    for (const auto& [name, image] : qAsConst(images))
        shown->addResource(QTextDocument::ImageResource, name, image);
    shown->markContentsDirty(0, shown->characterCount());
}

bool BescheidpruefungStepEinspruch::createElsterPreview()
{
    BescheidpruefungWizardData* d = data();
    if (!d)
        return false;
    kltElsterEinspruchData elster = d->getElsterEinspruchData(nullptr);
    kltElsterTaxCore core;
    const bool ok = core.preview(elster);
    if (!ok)
        kltMessageError(this,
                        QStringLiteral("Bei der ELSTER-Verarbeitung sind Fehler aufgetreten:") +
                            kx_elsterErrorListHtml(core.getErrorList()),
                        false, QStringLiteral("ELSTER-Fehler"));
    m_printItems = elster.getPreviewPDFItemList();
    return ok;
}

void BescheidpruefungStepEinspruch::leaveStep()
{
    if (wizard()) {
        QWidget* old = wizard()->setLeftSideWidget(nullptr);
        if (old && old != m_zoom) {
            wizard()->setLeftSideWidget(old);
        } else if (m_zoom) {
            m_zoom->setParent(this);
            m_zoom->hide();
        }
    }
    setNavigationButtonTexts(m_saved);
}

void BescheidpruefungStepEinspruch::afterShow()
{
    if (m_splitter) {
        const int half = int(width() * 0.5);
        m_splitter->setSizes({half, half});
    }
}

void BescheidpruefungStepEinspruch::updateOptionsWidget()
{
    BescheidpruefungWizardData* d = data();
    if (!d || d->getVersandart() == m_versandart)
        return;
    if (m_rightcontent) {
        m_optionsLayout->removeWidget(m_rightcontent);
        delete m_rightcontent;
    }
    forgetOptionWidgets();
    m_rightcontent = createOptionsWidget();
    if (m_rightcontent)
        m_optionsLayout->addWidget(m_rightcontent);
    fitOptionsColumn();
}

void BescheidpruefungStepEinspruch::fitOptionsColumn()
{
    // The column never scrolls sideways: it is at least as wide as its options.
    if (QWidget* container = m_scroll ? m_scroll->widget() : nullptr)
        m_scroll->setMinimumWidth(container->minimumSizeHint().width()
                                  + m_scroll->verticalScrollBar()->sizeHint().width());
}

void BescheidpruefungStepEinspruch::forgetOptionWidgets()
{
    m_rightcontent = nullptr;
    m_login = nullptr;
    m_consentBox = nullptr;
    m_consentText = nullptr;
    m_identifydescription = nullptr;
    m_identifyButton = nullptr;
    m_loginTitle = nullptr;
    m_identifyTitle = nullptr;
    m_consentTitle = nullptr;
    m_recheckLink = nullptr;
    m_letterPdfButton = nullptr;
    m_printerBox = nullptr;
    m_mailTypeBox = nullptr;
    m_certificateBox = nullptr;
    if (kxCloudAccessManager* cloud = kxCloudAccessManager::getInstance())
        disconnect(cloud, nullptr, this, nullptr);
}

// ---------------------------------------------------------------- options

QWidget* BescheidpruefungStepEinspruch::createOptionsWidget()
{
    BescheidpruefungWizardData* d = data();
    if (!d)
        return nullptr;
    auto* w = new QWidget(this);
    auto* grid = new QGridLayout(w);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->addItem(new QSpacerItem(10, 1, QSizePolicy::Fixed, QSizePolicy::Minimum), 0, 0);
    grid->addItem(new QSpacerItem(20, 1, QSizePolicy::Fixed, QSizePolicy::Minimum), 0, 3);
    grid->setColumnStretch(2, 1);
    m_versandart = d->getVersandart();
    const bool entwickler = (KLT::global::kx_getTestFlags() & 0x4u) != 0;

    const auto testBlock = [&](int r) {
        const bool test = BescheidpruefungWizardData::isElsterTestversand();
        auto* line = new QFrame(w);
        line->setFrameShape(QFrame::HLine);
        auto* t = title(w, QStringLiteral("ELSTER-Testversand ist aktiv"));
        t->setObjectName(QStringLiteral("einspruch-testversand-title"));
        auto* text = new QLabel(QStringLiteral("Der Einspruch wird dabei von der Finanzverwaltung <b>nicht</b> verarbeitet und "
                                               "gelöscht.</b>"),
                                w);
        text->setWordWrap(true);
        auto* l = link(w, QStringLiteral("Einstellungen zum Testversand ändern"));
        connect(l, &QPushButton::clicked, this, &BescheidpruefungStepEinspruch::onShowPropertiesClicked);
        m_testversandWidgets.clear();
        for (QWidget* x : {static_cast<QWidget*>(line), static_cast<QWidget*>(t), static_cast<QWidget*>(text),
                           static_cast<QWidget*>(l)}) {
            x->setVisible(test);
            m_testversandWidgets.append(x);
        }
        grid->addWidget(line, r + 1, 0, 1, 4);
        grid->addWidget(t, r + 2, 2);
        grid->addWidget(text, r + 3, 2, 1, 2);
        grid->addWidget(l, r + 4, 2, 1, 2, Qt::AlignLeft);
        grid->addItem(new QSpacerItem(10, 10), r + 5, 2);
    };
    const auto devRow = [&](int r) {
        if (!entwickler)
            return r - 1;
        auto* l = link(w, QStringLiteral("TF4: Elster-Einspruch-Daten in JSON-Datei exportieren"));
        connect(l, &QPushButton::clicked, this, [this] {
            if (BescheidpruefungWizardData* dd = data()) {
                kltElsterEinspruchData elster = dd->getElsterEinspruchData(nullptr);
                kltElsterTaxGui(this).exportToJSONFile(elster);
            }
        });
        grid->addWidget(l, r, 2, 1, 2, Qt::AlignLeft);
        return r;
    };

    switch (m_versandart) {
    case bescheidpruefung::ELSTER: {
        grid->addWidget(title(w, QStringLiteral("Einspruch senden")), 1, 2);
        grid->addWidget(subtitle(w, QStringLiteral("ELSTER-Zertifikat wählen")), 2, 2);
        m_certificateBox = new QComboBox(w);
        narrowComboBox(m_certificateBox);
        m_certificateBox->setObjectName(QStringLiteral("einspruch-zertifikat"));
        m_certificateBox->setToolTip(macro(
            QStringLiteral("ELSTER ist das elektronische Abgabeverfahren der Finanzämter, mit dem Sie Ihren Einspruch über das "
                           "Internet abgeben.<br /><br />Sie können Ihren Einspruch nur mit einem ELSTER-Zertifikat zur "
                           "Authentifizierung abgeben. Dieses Zertifikat wählen Sie hier aus und versenden damit den "
                           "Einspruch.<br /><br />Wie Sie ein Zertifikat online anfordern verraten wir Ihnen in einem "
                           "leicht verständlichen <a href=\"$TR(WORKSHOP_ELSTERZERTIFIKAT)\">Workshop</a>."
                           "<br /><br /><a href=\"help:///tech/elster.html\">Mehr...</a>")));
        fillSignatureList();
        connect(m_certificateBox, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
                &BescheidpruefungStepEinspruch::onSignatureSelectionChanged);
        grid->addWidget(m_certificateBox, 3, 2);
        grid->setRowStretch(4, 1);
        testBlock(devRow(5));
        break;
    }
    case bescheidpruefung::SENDEDIENST: {
        kxCloudAccessManager* cloud = d->cloudAccessManager();
        m_loginTitle = title(w, QStringLiteral("Anmelden"));
        grid->addWidget(m_loginTitle, 1, 1, 1, 2);
        m_login = new kxCloudLoginWidget(2, w);
        grid->addWidget(m_login, 2, 2);
        m_identifyTitle = title(w, QString());
        m_identifyTitle->setText(
            macro(QStringLiteral("Identifizieren <span style=\"color:$COLOR(COLOR_CTRL_NECESSARY);\">*</span>")));
        grid->addWidget(m_identifyTitle, 3, 1, 1, 2);
        m_identifydescription = new QLabel(w);
        m_identifydescription->setObjectName(QStringLiteral("einspruch-identifikation"));
        m_identifydescription->setWordWrap(true);
        grid->addWidget(m_identifydescription, 4, 2);
        m_identifyButton = new QPushButton(QStringLiteral("Jetzt identifizieren"), w);
        m_identifyButton->setObjectName(QStringLiteral("permission-identify"));
        connect(m_identifyButton, &QPushButton::clicked, this, &BescheidpruefungStepEinspruch::processIdentification);
        grid->addWidget(m_identifyButton, 5, 2);
        m_recheckLink = link(w, QStringLiteral("Erneut prüfen"));
        connect(m_recheckLink, &QPushButton::clicked, this, &BescheidpruefungStepEinspruch::postCheckIdentification);
        grid->addWidget(m_recheckLink, 6, 2, Qt::AlignRight);
        m_consentTitle = title(w, QString());
        m_consentTitle->setText(
            macro(QStringLiteral("Erlaubnis erteilen <span style=\"color:$COLOR(COLOR_CTRL_NECESSARY);\">*</span>")));
        grid->addWidget(m_consentTitle, 7, 1, 1, 2);
        auto* row = new QHBoxLayout;
        m_consentBox = new QCheckBox(w);
        m_consentBox->setObjectName(QStringLiteral("einspruch-erlaubnis"));
        m_consentText = new QLabel(BescheidpruefungWizardData::isElsterTestversand() || d->isMusterfall()
                                       ? QStringLiteral("Testweise darf die Tamrik GmbH diesen Einspruch an die "
                                                        "Finanzverwaltung senden.")
                                       : QStringLiteral("Ich bestätige, dass ich meine Angaben anhand der Voransicht "
                                                        "überprüft habe und dass sie vollständig und richtig sind. Ich "
                                                        "beauftrage die Tamrik GmbH, diesen Einspruch an die "
                                                        "Finanzverwaltung zu senden."),
                                   w);
        m_consentText->setWordWrap(true);
        row->addWidget(m_consentBox, 0, Qt::AlignTop);
        row->addWidget(m_consentText, 1);
        grid->addLayout(row, 8, 2);
        grid->setRowStretch(9, 1);
        testBlock(devRow(10));
        m_consentBox->setChecked(d->isPermissionGranted());
        connect(m_consentBox, &QCheckBox::stateChanged, this, &BescheidpruefungStepEinspruch::onPermissionStateChanged);
        if (!cloud) {
            klt_logAssert(SourceFile, __LINE__, QStringLiteral("cloudAccessManager nullptr"));
        } else {
            if (cloud->isLoggedIn())
                m_login->nameField()->setText(cloud->accountName());
            connect(cloud, &kxCloudAccessManager::userLoggedIn, this, &BescheidpruefungStepEinspruch::onCloudLoggedIn);
            connect(cloud, &kxCloudAccessManager::userLoggedOut, this, &BescheidpruefungStepEinspruch::onCloudLoggedOut);
            m_login->setVisible(!cloud->isLoggedIn());
            m_loginTitle->setText(cloud->isLoggedIn()
                                      ? QStringLiteral("Angemeldet als %1").arg(cloud->accountName().toHtmlEscaped())
                                      : QStringLiteral("Anmelden"));
        }
        updateIdentificationDescription();
        break;
    }
    case bescheidpruefung::BRIEF: {
        grid->addWidget(title(w, QStringLiteral("Einspruch ausdrucken")), 1, 2);
        grid->addWidget(subtitle(w, QStringLiteral("Drucker")), 2, 2);
        m_printerBox = new QComboBox(w);
        narrowComboBox(m_printerBox);
        m_printerBox->setObjectName(QStringLiteral("einspruch-printerselection"));
        // The program's PDF printer, then the system's printers.
        QStringList printers{pdfDruckerName()};
        printers += QPrinterInfo::availablePrinterNames();
        m_printerBox->addItems(printers);
        const QString standard = QPrinterInfo::defaultPrinterName();
        m_printerBox->setCurrentText(printers.contains(standard) ? standard : pdfDruckerName());
        grid->addWidget(m_printerBox, 3, 2);
        auto* props = link(w, QStringLiteral("Druckereigenschaften"));
        props->setObjectName(QStringLiteral("druck-druckereigenschaften"));
        connect(props, &QPushButton::clicked, this, &BescheidpruefungStepEinspruch::onDruckereigenschaftenClicked);
        grid->addWidget(props, 4, 2, Qt::AlignRight);
        // The block stands also before any office is named: it offers the entry.
        grid->addWidget(title(w, QStringLiteral("Ihr Finanzamt")), 5, 2);
        auto* block = new QLabel(finanzamtBlock(d->getFinanzamtInfo()), w);
        block->setObjectName(QStringLiteral("einspruch-finanzamt"));
        block->setWordWrap(true);
        block->setTextFormat(Qt::RichText);
        connect(block, &QLabel::linkActivated, this, &BescheidpruefungStepEinspruch::processLinks);
        grid->addWidget(block, 6, 2);
        grid->setRowStretch(7, 1);
        break;
    }
    case bescheidpruefung::EMAIL: {
        grid->addWidget(title(w, QStringLiteral("Einspruch per E-Mail versenden")), 1, 2);
        auto* desc = new QLabel(
            macro(QStringLiteral("Nutzen Sie ein Mail-Programm, das auf Ihrem Computer installiert ist, wie zum Beispiel "
                                 "Thunderbird oder Evolution?<br />") +
                  QStringLiteral("Dann kann $TR(der_PROGNAME) für Sie eine E-Mail automatisch erzeugen.<br /><br />") +
                  QStringLiteral("Wenn Sie hingegen ein Mail-Programm in Ihrem Web-Browser verwenden (zum Beispiel eines "
                                 "der großen Webmail-Angebote, ...), erzeugen wir für Sie alle Bestandteile der Nachricht, die "
                                 "Sie in Ihr Mail-Programm kopieren müssen.")),
            w);
        desc->setObjectName(QStringLiteral("bescheidpruefungwizard-options-description"));
        desc->setWordWrap(true);
        grid->addWidget(desc, 2, 2);
        grid->addWidget(subtitle(w, QStringLiteral("Wie wollen Sie die E-Mail erzeugen?")), 3, 2);
        m_mailTypeBox = new QComboBox(w);
        narrowComboBox(m_mailTypeBox);
        m_mailTypeBox->setObjectName(QStringLiteral("einspruch-mail-creationtypes"));
        m_mailTypeBox->addItem(QStringLiteral("Automatisch (nur für installierte E-Mail-Programme)"), 2);
        m_mailTypeBox->addItem(QStringLiteral("E-Mail-Bestandteile kopieren"), 3);
        grid->addWidget(m_mailTypeBox, 4, 2);
        grid->setRowStretch(5, 1);
        break;
    }
    default:
        klt_logAssert(SourceFile, __LINE__,
                      QStringLiteral("m_versandart != EinspruchVersandart::UNKNOWN") + QLatin1Char(' ') +
                          QStringLiteral("Unbekannte versandart"));
        break;
    }
    // Whatever the way, the letter itself can be kept as a PDF.
    m_letterPdfButton = new QPushButton(QStringLiteral("Einspruchsschreiben als PDF speichern …"), w);
    m_letterPdfButton->setObjectName(QStringLiteral("einspruch-brief-pdf"));
    connect(m_letterPdfButton, &QPushButton::clicked, this, &BescheidpruefungStepEinspruch::saveLetterPdf);
    grid->addWidget(m_letterPdfButton, 100, 2, Qt::AlignLeft);
    return w;
}

void BescheidpruefungStepEinspruch::onDruckereigenschaftenClicked()
{
    // The properties of the chosen printer; the letter is then printed with them.
    QPrinter* printer = selectedPrinter();
    if (!printer)
        return;
    QPrintDialog dialog(printer, this);
    dialog.setWindowTitle(QStringLiteral("Druckereigenschaften"));
    dialog.setOptions(QAbstractPrintDialog::PrintToFile | QAbstractPrintDialog::PrintShowPageSize);
    KltServices::Interaction::execDialog(&dialog);
}

void BescheidpruefungStepEinspruch::onShowPropertiesClicked()
{
    kxProfilesPropertiesDlg::showCategory(QStringLiteral("Datenübertragung"), macro(QStringLiteral("ELSTER-$TR(Einstellungen)")),
                                          this, nullptr, false);
    // The test-sending block follows the setting.
    updateTestversandBlock();
}

void BescheidpruefungStepEinspruch::updateTestversandBlock()
{
    const bool test = BescheidpruefungWizardData::isElsterTestversand();
    for (const QPointer<QWidget>& w : m_testversandWidgets)
        if (w)
            w->setVisible(test);
}

QPrinter* BescheidpruefungStepEinspruch::selectedPrinter()
{
    if (!m_printerBox)
        return nullptr;
    const QString name = m_printerBox->currentText();
    // The printer of the properties dialog is kept while it stays chosen.
    if (m_printer && name == m_printerName)
        return m_printer;
    delete m_printer;
    m_printer = nullptr;
    m_printerName = name;
    if (name == pdfDruckerName()) {
        m_printer = new QPrinter(QPrinter::HighResolution);
        m_printer->setOutputFormat(QPrinter::PdfFormat);
        return m_printer;
    }
    const QPrinterInfo info = QPrinterInfo::printerInfo(name);
    if (info.isNull())
        return nullptr;
    m_printer = new QPrinter(info, QPrinter::HighResolution);
    return m_printer;
}

// ---------------------------------------------------------------- certificates

} // namespace KLT
