#include "bescheidpruefungstepeinspruch.h"

#include <QResizeEvent>
#include <QStyle>
#include <QTextDocument>
#include <QUrl>

#include <platform/elstergui/elstereinstellungen.h>
#include <platform/elstergui/elstersignaturedialog.h>

#include "bescheidpruefungmessages.h"

#include "bescheidpruefungwizardids.h"

#include <services/bescheidpruefung/wizards/bescheidpruefungwizarddata.h>
#include <services/musterbriefe/musterbriefdb.h>
#include <services/musterbriefe/musterbrieftext.h>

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
#include <platform/services/desktop.h>
#include <platform/services/guards.h>
#include <platform/services/appcontext.h>
#include <platform/services/interaction.h>
#include <platform/services/message.h>
#include <platform/system/log.h>
#include <platform/system/testflags.h>
#include <platform/widgets/zoomslider.h>
#include <platform/services/literaltext.h>

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QCoreApplication>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QMetaObject>
#include <QPageLayout>
#include <QPageSize>
#include <QGuiApplication>
#include <QPdfWriter>
#include <QScreen>
#include <QRegularExpression>
#include <QSqlDatabase>
#include <QPrinter>
#include <QPrintDialog>
#include <QPrinterInfo>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSplitter>
#include <QTextBrowser>
#include <QTextCursor>
#include <QTextDocument>
#include <QUrl>
#include <QUrlQuery>
#include <QVBoxLayout>

namespace KLT {

namespace {

const char* const SourceFile = "services/bescheidpruefung/steps/bescheidpruefungstepeinspruch";
const QString Printer = QStringLiteral("Printer");
const QString Private = QStringLiteral("Private");
const QMarginsF BriefRaender(25, 20, 20, 20);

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

// Prints the letter onto the printer with the letter's margins; the
// printer's own margins come back afterwards.
void druckeBrief(QTextDocument* letter, QPrinter& printer)
{
    const QMarginsF vorher = printer.pageLayout().margins(QPageLayout::Millimeter);
    printer.setPageMargins(BriefRaender, QPageLayout::Millimeter);
    letter->setPageSize(printer.pageRect(QPrinter::Point).size());
    letter->print(&printer);
    printer.setPageMargins(vorher, QPageLayout::Millimeter);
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
            delete m_letter;
            bool forMail = false;
            m_letter = createEinspruchDocument(forMail);
            m_printItems.clear();
            m_printItems.append(kltElsterPDFPrintItem(
                KLT::global::kx_toNativeSeparators(
                    KLT_ApplicationDirectories::getFilenameInWriteableHomeDir(QStringLiteral("Einspruch.pdf"))),
                QStringLiteral("Einspruch vom %1").arg(QDateTime::currentDateTime().toString(QStringLiteral("dd.MM.yyyy hh:mm")))));
            // The preview file through the private PDF printer.
            QPrinter printer(QPrinter::HighResolution);
            printer.setOutputFormat(QPrinter::PdfFormat);
            printer.setOutputFileName(m_printItems.first().first);
            druckeBrief(m_letter, printer);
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

QTextDocument* BescheidpruefungStepEinspruch::createEinspruchDocument(bool& forMail)
{
    auto* doc = new QTextDocument;
    BescheidpruefungWizardData* d = data();
    if (!d)
        return doc;
    doc->setHtml(d->getBriefkopf(forMail, false));
    QTextCursor cursor(doc);
    cursor.movePosition(QTextCursor::End);
    const auto insert = [&cursor](const QString& html) {
        cursor.insertHtml(html);
        cursor.movePosition(QTextCursor::End);
    };
    insert(d->getEinleitung(nullptr));
    const QString adv = d->getAdVText();
    if (!adv.isEmpty())
        insert(adv);
    Bds003_* table = d->getBds003();
    bool erster = true;
    for (const auto& pair : d->getSortierteEinsprueche()) {
        const TBescheidWerte* w = table ? table->getWerte(pair.first) : nullptr;
        if (!w) {
            klt_logAssert(SourceFile, __LINE__, QStringLiteral("Variable nicht gefunden: %1").arg(pair.first));
            continue;
        }
        for (const QString& teil : w->einspruchText().split(QStringLiteral("<EINSPRUCHSEPERATOR>"))) {
            if (teil.simplified().isEmpty())
                continue;
            insert((erster ? QString() : QStringLiteral("<br><br>")) +
                   QStringLiteral("<b>%1</b><br><br>").arg(pair.second.toHtmlEscaped()));
            insert(teil);
            erster = false;
        }
    }
    insert(d->getGrussformel(nullptr));
    return doc;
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

QString BescheidpruefungStepEinspruch::finanzamtBlock(const QString& name, const QString& strasse, const QString& plz,
                                                      const QString& ort, const QString& telefon, const QString& fax,
                                                      const QString& email, const QString& internet)
{
    // The office's fields come from outside: escaped, and links only of safe kinds.
    const auto e = [](const QString& s) { return s.toHtmlEscaped(); };
    // An address not yet known is asked for where it would stand.
    const bool anschrift = !strasse.trimmed().isEmpty() || !(plz + ort).trimmed().isEmpty();
    QString html = QStringLiteral("%1<br>").arg(e(Musterbriefe::finanzamtName(name)));
    html += anschrift ? QStringLiteral("%1<br>").arg(e(strasse)) + QStringLiteral("%1 %2<br><br>").arg(e(plz), e(ort))
                      : QStringLiteral("<a href=\"anschrift\">Anschrift des Finanzamts eintragen</a><br><br>");
    html += QStringLiteral("<a href=\"route\">Route berechnen</a><br><br>") + QStringLiteral("<b>Telefon</b><br>") +
                   QStringLiteral("%1<br><br>").arg(e(telefon)) + QStringLiteral("<b>Fax</b><br>") +
                   QStringLiteral("%1<br><br>").arg(e(fax)) + QStringLiteral("<b>E-Mail</b><br>");
    QUrl mail;
    mail.setScheme(QStringLiteral("mailto"));
    mail.setPath(email);
    html += email.isEmpty() ? QStringLiteral("<br>")
                            : QStringLiteral("<a href=\"%1\">%2</a><br>").arg(e(mail.toString(QUrl::FullyEncoded)), e(email));
    if (!internet.isEmpty()) {
        QUrl web = QUrl::fromUserInput(internet);
        html += QStringLiteral("<br><b>Internet</b><br>");
        if (isAllowedLink(web.toString()) && web.scheme() != QLatin1String("mailto"))
            html += QStringLiteral("<a href=\"%1\">%2</a><br>").arg(e(web.toString(QUrl::FullyEncoded)), e(internet));
        else
            html += e(internet) + QStringLiteral("<br>");
    }
    return html;
}

bool BescheidpruefungStepEinspruch::isAllowedLink(const QString& link)
{
    const QUrl url(link);
    const QString scheme = url.scheme().toLower();
    return url.isValid() && (scheme == QLatin1String("http") || scheme == QLatin1String("https") ||
                             scheme == QLatin1String("mailto"));
}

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
        const BescheidpruefungWizardData::FinanzamtInfo fa = d->getFinanzamtInfo();
        // Without the office's data there is no block to show.
        if (fa.name.isEmpty() && fa.strasse.isEmpty() && fa.email.isEmpty()) {
            grid->setRowStretch(5, 1);
            break;
        }
        grid->addWidget(title(w, QStringLiteral("Ihr Finanzamt")), 5, 2);
        auto* block = new QLabel(finanzamtBlock(fa.name, fa.strasse, fa.plz, fa.ort, fa.telefon, fa.fax, fa.email, fa.internet), w);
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

QString BescheidpruefungStepEinspruch::letterHtml() const
{
    BescheidpruefungWizardData* d = data();
    if (!d)
        return QString();
    QSqlDatabase db = Musterbriefe::database();
    // Letter 200 has a reason; without a marked point the one that keeps the deadline.
    const Musterbriefe::BriefAngaben facts = d->getBriefAngaben();
    const int nr = facts.punkte.isEmpty() ? 20001 : 200;
    return Musterbriefe::rtfToHtml(Musterbriefe::filledLetterText(&db, nr, facts));
}

bool BescheidpruefungStepEinspruch::writeLetterPdf(const QString& path) const
{
    const QString html = letterHtml();
    if (html.isEmpty()) {
        kx_logError(QStringLiteral("Einspruchsschreiben: kein Brieftext (Musterbriefe nicht lesbar)"));
        return false;
    }
    QTextDocument letter;
    letter.setHtml(html);
    const QString temp = path + QStringLiteral(".part");
    QFile::remove(temp);
    {
        QPdfWriter pdf(temp);
        pdf.setTitle(QStringLiteral("Einspruch"));
        pdf.setPageSize(QPageSize(QPageSize::A4));
        pdf.setPageMargins(BriefRaender, QPageLayout::Millimeter);
        // The page in the document's own pixels, so that the letter fills the
        // page as laid out rather than spilling over to a second one.
        const QScreen* screen = QGuiApplication::primaryScreen();
        const qreal dpi = screen ? screen->logicalDotsPerInchY() : 96.0;
        letter.setPageSize(pdf.pageLayout().paintRect(QPageLayout::Inch).size() * dpi);
        letter.print(&pdf);
    }
    // The old file goes only once the new one is complete.
    QFile::remove(path);
    if (QFileInfo(temp).size() <= 0 || !QFile::rename(temp, path)) {
        QFile::remove(temp);
        kx_logError(QStringLiteral("Einspruchsschreiben: %1 nicht zu schreiben").arg(path));
        return false;
    }
    return true;
}

void BescheidpruefungStepEinspruch::saveLetterPdf()
{
    BescheidpruefungWizardData* d = data();
    if (!d)
        return;
    QString proposal = d->getEinspruchPdfDateiname(false, 0);
    proposal.replace(QRegularExpression(QStringLiteral("\\.pdf$")), QStringLiteral(" - Schreiben.pdf"));
    const QString target = KltServices::Interaction::getSaveFileName(
        this, QStringLiteral("Einspruchsschreiben als PDF speichern"), proposal, QStringLiteral("*.pdf"));
    if (target.isEmpty())
        return;
    if (!writeLetterPdf(target)) {
        kltMessageError(this,
                        QStringLiteral("Das Einspruchsschreiben konnte nicht als PDF gespeichert werden (%1).")
                            .arg(KltServices::literalText(target)),
                        false, QStringLiteral("Fehler"));
        return;
    }
    kltMessageHinweis(this, QStringLiteral("Das Einspruchsschreiben wurde als PDF gespeichert:<br>%1").arg(KltServices::literalText(target)),
                      false, QStringLiteral("Einspruchsschreiben gespeichert"));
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

QString BescheidpruefungStepEinspruch::adresseForBrowser(const QString& strasse, const QString& plz, const QString& ort)
{
    return QStringList{strasse.trimmed(), QStringList{plz.trimmed(), ort.trimmed()}.join(QLatin1Char(' ')).trimmed()}
        .join(QStringLiteral(", "))
        .remove(QRegularExpression(QStringLiteral("^, |, $")))
        .trimmed();
}

bool BescheidpruefungStepEinspruch::editFinanzamtAnschrift()
{
    BescheidpruefungWizardData* d = data();
    if (!d)
        return false;
    BescheidpruefungWizardData::FinanzamtInfo fa = d->getFinanzamtInfo();
    QDialog dialog(this);
    dialog.setObjectName(QStringLiteral("einspruch-finanzamt-anschrift"));
    dialog.setWindowTitle(QStringLiteral("Anschrift des Finanzamts"));
    auto* form = new QFormLayout(&dialog);
    form->addRow(new QLabel(QStringLiteral("%1: die Anschrift steht im Kopf Ihres Steuerbescheids.")
                                .arg(Musterbriefe::finanzamtName(fa.name).toHtmlEscaped()),
                            &dialog));
    const auto field = [&](const QString& label, const char* name, const QString& value) {
        auto* edit = new QLineEdit(value, &dialog);
        edit->setObjectName(QString::fromLatin1(name));
        form->addRow(label, edit);
        return edit;
    };
    QLineEdit* strasse = field(QStringLiteral("Straße und Hausnummer"), "strasse", fa.strasse);
    QLineEdit* plz = field(QStringLiteral("Postleitzahl"), "plz", fa.plz);
    QLineEdit* ort = field(QStringLiteral("Ort"), "ort", fa.ort);
    QLineEdit* telefon = field(QStringLiteral("Telefon"), "telefon", fa.telefon);
    QLineEdit* email = field(QStringLiteral("E-Mail"), "email", fa.email);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
    buttons->button(QDialogButtonBox::Ok)->setText(QStringLiteral("Übernehmen"));
    buttons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("Abbrechen"));
    connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    form->addRow(buttons);
    if (KltServices::Interaction::execDialog(&dialog) != QDialog::Accepted)
        return false;
    fa.strasse = strasse->text().simplified();
    fa.plz = plz->text().simplified();
    fa.ort = ort->text().simplified();
    fa.telefon = telefon->text().simplified();
    fa.email = email->text().simplified();
    BescheidpruefungWizardData::setFinanzamtAnschrift(fa);
    if (auto* block = findChild<QLabel*>(QStringLiteral("einspruch-finanzamt")))
        block->setText(finanzamtBlock(fa.name, fa.strasse, fa.plz, fa.ort, fa.telefon, fa.fax, fa.email, fa.internet));
    return true;
}

QUrl BescheidpruefungStepEinspruch::routeUrl(const QString& start, const QString& ziel)
{
    // The map service is a setting (section "Private"); the addresses go
    // into its query as values, never into the address itself.
    QString base = kxOptionsGlobal::getOptionData(QStringLiteral("KartenRoutenAdresse"), QStringLiteral("Private"))
                       .toQString()
                       .trimmed();
    QUrl url(base.isEmpty() ? QStringLiteral("https://www.openstreetmap.org/directions") : base);
    if (!url.isValid() || (url.scheme() != QLatin1String("https") && url.scheme() != QLatin1String("http")))
        url = QUrl(QStringLiteral("https://www.openstreetmap.org/directions"));
    QUrlQuery query;
    if (start.isEmpty()) {
        // Without an own address the office's address alone.
        url.setPath(QStringLiteral("/search"));
        query.addQueryItem(QStringLiteral("query"), ziel);
    } else {
        query.addQueryItem(QStringLiteral("from"), start);
        query.addQueryItem(QStringLiteral("to"), ziel);
    }
    url.setQuery(query);
    return url;
}

void BescheidpruefungStepEinspruch::processLinks(const QString& link)
{
    if (link.startsWith(QLatin1String("route"))) {
        BescheidpruefungWizardData* d = data();
        if (!d)
            return;
        const BescheidpruefungWizardData::FinanzamtInfo fa = d->getFinanzamtInfo();
        const BescheidpruefungWizardData::PersonInfo person = d->getPersonInfo(d->getBesitzer() == 2 ? 1 : 0);
        // The office's address; not yet known, the office by its name.
        QString ziel = adresseForBrowser(fa.strasse, fa.plz, fa.ort);
        if (!ziel.isEmpty())
            ziel = Musterbriefe::finanzamtName(fa.name) + QStringLiteral(", ") + ziel;
        else
            ziel = Musterbriefe::finanzamtName(fa.name);
        if (ziel.isEmpty()) {
            kx_logInfo(QStringLiteral("Route nicht berechnet: das Finanzamt ist nicht bekannt"));
            return;
        }
        const QString start = adresseForBrowser(person.strasse, person.plz, person.ort);
        KltServices::Desktop::openUrl(routeUrl(start, ziel));
        return;
    }
    if (link == QLatin1String("anschrift")) {
        editFinanzamtAnschrift();
        return;
    }
    if (!isAllowedLink(link)) {
        kx_logInfo(QStringLiteral("Verweis nicht geöffnet: %1").arg(link));
        return;
    }
    KltServices::Desktop::openUrl(QUrl(link));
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

void BescheidpruefungStepEinspruch::fillSignatureList()
{
    if (!m_certificateBox)
        return;
    m_signatureList.update();
    {
        const QSignalBlocker block(m_certificateBox);
        m_certificateBox->clear();
        m_certificateBox->addItem(QStringLiteral("Kein ELSTER-Zertifikat ausgewählt"), 0);
    }
    if (!m_signatureList.isEmpty()) {
        {
            const QSignalBlocker block(m_certificateBox);
            for (const kltElsterCertificateInfoItem& item : m_signatureList.list()) {
                m_certificateBox->addItem(certificateText(item), item.registryIndex);
                m_certificateBox->setItemData(m_certificateBox->count() - 1, item.text, Qt::ToolTipRole);
            }
        }
        // Not blocked: after an addition the new choice is saved.
        m_certificateBox->setCurrentIndex(qMax(0, m_certificateBox->findData(m_signatureList.currentRegistryIndex())));
    } else {
        m_certificateBox->setCurrentIndex(0);
    }
    {
        const QSignalBlocker block(m_certificateBox);
        m_certificateBox->addItem(QStringLiteral("Zertifikat hinzufügen oder bearbeiten"), -1);
        if (m_signatureList.isEmpty())
            m_certificateBox->setCurrentIndex(0);
    }
}

QString BescheidpruefungStepEinspruch::certificateText(const kltElsterCertificateInfoItem& item)
{
    // The heading above the box names it: the entry names holder and kind.
    QString text = item.holder.isEmpty() ? QFileInfo(item.text).fileName() : item.holder;
    if (!item.kind.isEmpty())
        text += QStringLiteral(" (%1)").arg(item.kind);
    if (!item.error.isEmpty())
        text += QStringLiteral(" – %1").arg(item.error);
    return text;
}

void BescheidpruefungStepEinspruch::onSignatureSelectionChanged(int p_index)
{
    if (p_index < 0 || !m_certificateBox)
        return;
    const int value = m_certificateBox->itemData(p_index).toInt();
    if (value == -1) {
        onAddSignatureClicked();
        return;
    }
    if (value > 0) {
        saveSignatureSelection(QString::number(value));
        m_signatureList.updateRegistryCurrentArrayIndex(value);
    } else {
        m_signatureList.updateRegistryCurrentArrayIndex(0);
        saveSignatureSelection(QStringLiteral("0"));
    }
}

void BescheidpruefungStepEinspruch::saveSignatureSelection(const QString& index)
{
    const int current = index.toInt();
    if (current != 0) {
        kxOptionsGlobal::updateOptionData(DatenTyp(4), QStringLiteral("Abgabeart"), Printer);
        kxOptionsGlobal::updateOptionData(DatenTyp(current), QStringLiteral("ElsterSigSelection"), Printer);
    } else {
        kxOptionsGlobal::updateOptionData(DatenTyp(2), QStringLiteral("Abgabeart"), Printer);
    }
}

void BescheidpruefungStepEinspruch::onAddSignatureClicked()
{
    // The first certificate is added at once; with some there is the list
    // to add, edit, remove and choose.
    const int before = KLT::ElsterSignatureList::chosenIndex();
    m_signatureList.update();
    const int after = m_signatureList.isEmpty() ? KLT::ElsterSignatureDialog::addCertificate(this)
                                                : KLT::ElsterSignatureDialog::run(this);
    if (after > 0 && (after != before || m_signatureList.isEmpty()))
        saveSignatureSelection(QString::number(after));
    fillSignatureList();
}

// ---------------------------------------------------------------- identification

int BescheidpruefungStepEinspruch::postidentStatus(int serviceStatus)
{
    switch (serviceStatus) {
    case 1:
        return 2;  // requested, not yet confirmed
    case 2:
    case 3:
        return 3;  // identified
    case 5:
        return 5;  // failed
    default:
        return 0;
    }
}

int BescheidpruefungStepEinspruch::identityStatus(bool* completed) const
{
    *completed = false;
    BescheidpruefungWizardData* d = data();
    kxCloudAccessManager* cloud = d ? d->cloudAccessManager() : nullptr;
    if (!cloud || !cloud->isLoggedIn())
        return 0;
    int status = 0;
    if (!cloud->identityStatus(status).isOk())
        return 0;
    const int s = postidentStatus(status);
    *completed = s == 3;
    return s;
}

void BescheidpruefungStepEinspruch::checkWidgetStates()
{
    BescheidpruefungWizardData* d = data();
    if (!d || !d->cloudAccessManager()) {
        klt_logAssert(SourceFile, __LINE__, QStringLiteral("dptr != nullptr && dptr->cloudmanager() != nullptr nullptr"));
        return;
    }
    if (m_versandart != bescheidpruefung::SENDEDIENST || !m_identifyTitle)
        return;
    const bool l = d->cloudAccessManager()->isLoggedIn();
    bool c = false;
    const int s = identityStatus(&c);
    const bool p = s == 2 || s == 5;
    m_identifyTitle->setVisible(l && !c && !p);
    m_identifydescription->setVisible(l && !c);
    m_identifyButton->setVisible(l && !c && !p);
    m_recheckLink->setVisible(l && p);
    m_consentTitle->setVisible(l);
    m_consentBox->setVisible(l);
    m_consentText->setVisible(l);
    if (m_login)
        m_login->setVisible(!l);
}

void BescheidpruefungStepEinspruch::updateIdentificationDescription()
{
    BescheidpruefungWizardData* d = data();
    if (!d || !d->cloudAccessManager() || !m_identifydescription) {
        klt_logAssert(SourceFile, __LINE__,
                      QStringLiteral("dptr != nullptr && dptr->cloudmanager() != nullptr && m_identifydescription != nullptr "
                                     "nullptr"));
        return;
    }
    if (m_versandart != bescheidpruefung::SENDEDIENST)
        return;
    bool c = false;
    const int s = identityStatus(&c);
    QString text;
    if (s == 2)
        text = QStringLiteral("Der Status der Identifikation wird übermittelt - das kann einige Minuten dauern. Sie erhalten "
                              "eine E-Mail, sobald der Vorgang abgeschlossen ist.");
    else if (s == 5)
        text = QStringLiteral("Die Identifikation war leider nicht erfolgreich. Bitte wenden Sie sich an unseren Support.");
    else if (s != 3)
        text = QStringLiteral("Damit wir Ihren Einspruch für Sie elektronisch an das Finanzamt übermitteln dürfen, sind wir "
                              "gesetzlich verpflichtet, Sie einmalig zu identifizieren. Die Identifikation erfolgt durch "
                              "unseren Partner Deutsche Post mit einer Smartphone-App oder online am Computer und dauert nur "
                              "wenige Minuten.");
    m_identifydescription->setText(text);
}

void BescheidpruefungStepEinspruch::checkIdentificationState()
{
    BescheidpruefungWizardData* d = data();
    if (!d || !d->cloudAccessManager())
        return;
    bool c = false;
    identityStatus(&c);
    d->setIdentificationCompleted(c);
}

void BescheidpruefungStepEinspruch::updateIdentificationState()
{
    BescheidpruefungWizardData* d = data();
    if (d && d->cloudAccessManager() && d->cloudAccessManager()->isLoggedIn())
        d->cloudAccessManager()->renewLogin();
}

void BescheidpruefungStepEinspruch::processIdentification()
{
    if (!data())
        return;
    startABAEinrichtung(this, 1);
    postCheckIdentification();
}

void BescheidpruefungStepEinspruch::postCheckIdentification()
{
    updateIdentificationState();
    checkIdentificationState();
    showIdentificationPostProcessMessage();
    checkWidgetStates();
    updateIdentificationDescription();
}

void BescheidpruefungStepEinspruch::onCloudLoggedIn()
{
    checkIdentificationState();
    checkWidgetStates();
    updateIdentificationDescription();
}

void BescheidpruefungStepEinspruch::onCloudLoggedOut()
{
    checkWidgetStates();
    if (m_consentBox)
        m_consentBox->setChecked(false);
}

void BescheidpruefungStepEinspruch::onPermissionStateChanged(int p_newState)
{
    if (BescheidpruefungWizardData* d = data())
        d->setPermissionGranted(p_newState == Qt::Checked);
}

// ---------------------------------------------------------------- sending

bool BescheidpruefungStepEinspruch::checkNecessary()
{
    BescheidpruefungWizardData* d = data();
    if (m_versandart != bescheidpruefung::SENDEDIENST || !d || !d->cloudAccessManager())
        return true;
    kxCloudAccessManager* cloud = d->cloudAccessManager();
    if (!cloud->isLoggedIn()) {
        kltMessageError(this, macro(QStringLiteral("Bitte melden Sie sich mit Ihrem $TR(TAMRIKKONTO) an.")), false,
                        QStringLiteral("Nicht angemeldet"));
        return false;
    }
    bool completed = false;
    identityStatus(&completed);
    if (!completed) {
        kltMessageError(this,
                        QStringLiteral("Bevor Sie Ihren Einspruch an das Finanzamt versenden können, müssen Sie sich "
                                       "identifizieren."),
                        false, QStringLiteral("Nicht identifiziert"));
        return false;
    }
    if (d->isPermissionGranted())
        return true;
    if (BescheidpruefungWizardData::isElsterTestversand())
        kltMessageError(this, QStringLiteral("Bitte bestätigen Sie, dass die Daten testweise gesendet werden dürfen."), false,
                        QStringLiteral("Erlaubnis erteilen"));
    else
        kltMessageError(this,
                        QStringLiteral("Bitte bestätigen Sie vor der Abgabe, dass Ihre Angaben vollständig und richtig "
                                       "sind."),
                        false, QStringLiteral("Vollständigkeit bestätigen"));
    return false;
}

void BescheidpruefungStepEinspruch::erfolg(const QString& titel, const QString& text)
{
    // The success message; a copy for the user's own files as often as asked.
    BescheidpruefungEinspruchSuccessMessage message(titel, text, this);
    connect(&message, &BescheidpruefungEinspruchSuccessMessage::savePDFFile, this, &BescheidpruefungStepEinspruch::savePDFFile);
    const KltServices::NoWaitCursor noWait;
    KltServices::Interaction::execDialog(&message);
}

bool BescheidpruefungStepEinspruch::checkInput(WizardStepDirections direction)
{
    if (direction != WizardStepForward && direction != WizardStepFinish)
        return true;
    if (!checkNecessary())
        return false;
    kxOptionsGlobal::updateOptionDataNotPersistent(DatenTyp(QString()), QStringLiteral("return_to_helppage"), Private);
    kxOptionsGlobal::updateOptionDataNotPersistent(DatenTyp(QString()), QStringLiteral("return_to_helppage_for"), Private);
    BescheidpruefungWizardData* d = data();
    // Without the assessment check's data there is no objection to make:
    // that is a failure, never a success.
    if (!d) {
        kx_logError(QStringLiteral("Einspruch: die Daten der Bescheidprüfung fehlen"));
        kltMessageError(this,
                        QStringLiteral("Die Daten der Bescheidprüfung fehlen. Der Einspruch wurde weder erstellt noch "
                                       "versendet."),
                        false, QStringLiteral("Fehler"));
        return false;
    }
    {
        const int way = d->getVersandart();
        if (way == bescheidpruefung::BRIEF) {
            QPrinter* printer = selectedPrinter();
            if (!printer) {
                kltMessageError(this, QStringLiteral("Der gewählte Drucker wurde nicht gefunden."), false,
                                QStringLiteral("Fehler"));
                return false;
            }
            if (!m_letter) {
                bool forMail = false;
                m_letter = createEinspruchDocument(forMail);
            }
            if (m_printerBox->currentText() == pdfDruckerName()) {
                const QString target = KltServices::Interaction::getSaveFileName(
                    this, macro(QStringLiteral("PDF $TR(speichern)...")), d->getEinspruchPdfDateiname(false, 0),
                    QStringLiteral("*.pdf"));
                if (target.isEmpty())
                    return false;
                printer->setPageSize(QPageSize(QPageSize::A4));
                printer->setPageOrientation(QPageLayout::Portrait);
                printer->setOutputFileName(target);
                const qreal rand = m_letter->documentMargin();
                m_letter->setDocumentMargin(56.69291338582678);
                druckeBrief(m_letter, *printer);
                m_letter->setDocumentMargin(rand);
            } else {
                printer->setDocName(d->getEinspruchPdfDateiname(true, 0));
                printer->setPageSize(QPageSize(QPageSize::A4));
                printer->setPageOrientation(QPageLayout::Portrait);
                druckeBrief(m_letter, *printer);
            }
            savePDFFileToAbgabedaten();
            erfolg(QStringLiteral("Einspruch erstellt"),
                   QStringLiteral("<p><font style=\"font-size:16px;\">$SEMIBOLD_ON()Ihr Einspruch wurde erstellt$SEMIBOLD_OFF()</font>"));
        } else if (way == bescheidpruefung::EMAIL) {
            bool forMail = true;
            QTextDocument* doc = createEinspruchDocument(forMail);
            const QString body = doc->toPlainText();
            delete doc;
            const QString subject = QStringLiteral("Einspruch");
            const QString address = d->getFinanzamtEmail();
            const int mode = m_mailTypeBox ? m_mailTypeBox->currentData().toInt() : 2;
            if (mode == 2) {
                QUrl mail;
                mail.setScheme(QStringLiteral("mailto"));
                mail.setPath(address);
                QUrlQuery query;
                query.addQueryItem(QStringLiteral("subject"), QString::fromUtf8(QUrl::toPercentEncoding(subject)));
                query.addQueryItem(QStringLiteral("body"), QString::fromUtf8(QUrl::toPercentEncoding(body)));
                mail.setQuery(query);
                // The notice stands while the mail program takes the e-mail.
                auto* notice = new BescheidpruefungEinspruchMessage(this);
                if (!KltServices::AppContext::instance().isTestMode()) {
                    notice->show();
                    QCoreApplication::processEvents();
                }
                const bool opened = KltServices::Desktop::openUrl(mail);
                delete notice;
                if (!opened) {
                    kltMessageError(this,
                                    QStringLiteral("<p>Die E-Mail mit Ihrem Einspruch wurde nicht versendet.<p><p>Mögliche "
                                                   "Gründe:<ul><li>Es wurde kein E-Mail-Programm gefunden.</li><li>Sie haben "
                                                   "das Versenden der E-Mail abgebrochen.</li></ul>") +
                                        QStringLiteral("<p>Wenn das E-Mail-Programm nicht gefunden wurde, starten Sie es "
                                                       "bitte manuell und kopieren Sie die Bestandteile für den Einspruch in "
                                                       "eine neue E-Mail.</p>"),
                                    false, QStringLiteral("Fehler"));
                    return false;
                }
                kltMessageQuestion question(
                    this,
                    macro(QStringLiteral("<p>$TR(Der_PROGNAMEJAHR) hat eine E-Mail mit dem Einspruch erzeugt und an Ihr "
                                         "E-Mail-Programm übergeben.</p><p>Sie müssen die E-Mail nun nur noch über Ihr "
                                         "E-Mail-Programm absenden.</p><p>Konnten Sie die E-Mail erfolgreich versenden?</p>")),
                    false, QStringLiteral("E-Mail wurde erstellt"));
                if (question.isNo())
                    return false;
                savePDFFileToAbgabedaten();
                erfolg(QStringLiteral("Einspruch versendet"),
                       QStringLiteral("<p><font style=\"font-size:16px;\">$SEMIBOLD_ON()Ihr Einspruch wurde erfolgreich "
                                      "versendet$SEMIBOLD_OFF()</font>"));
            } else {
                // The parts to copy by hand, each with its button.
                BescheidpruefungEinspruchMailKopierenDialog copy(address, subject, body,
                                                                 m_printItems.isEmpty() ? QString() : m_printItems.first().first,
                                                                 this);
                if (KltServices::Interaction::execDialog(&copy) != QDialog::Accepted)
                    return false;
                savePDFFileToAbgabedaten();
                erfolg(QStringLiteral("Einspruch erstellt"),
                       QStringLiteral("<p><font style=\"font-size:16px;\">$SEMIBOLD_ON()Ihr Einspruch wurde erstellt$SEMIBOLD_OFF()</font>"));
            }
        } else if (way == bescheidpruefung::ELSTER) {
            if (m_certificateBox && m_certificateBox->currentData().toInt() <= 0) {
                kltMessageError(this, QStringLiteral("<p>Bitte wählen Sie ein Zertifikat aus.</p>"), false,
                                QStringLiteral("Fehler"));
                return false;
            }
            if (!sendEinspruch(bescheidpruefung::ELSTER))
                return false;
            erfolg(QStringLiteral("Einspruch versendet"),
                   QStringLiteral("<p><font style=\"font-size:16px;\">$SEMIBOLD_ON()Ihr Einspruch wurde erfolgreich "
                                  "versendet$SEMIBOLD_OFF()</font>"));
        } else if (way == bescheidpruefung::SENDEDIENST) {
            if (!sendEinspruch(bescheidpruefung::SENDEDIENST))
                return false;
            erfolg(QStringLiteral("Einspruch versendet"),
                   QStringLiteral("<p><font style=\"font-size:16px;\">$SEMIBOLD_ON()Ihr Einspruch wurde erfolgreich "
                                  "versendet$SEMIBOLD_OFF()</font>"));
        }
    }
    if (QWidget* main = kxCommonApplication::commonMainWidget())
        QMetaObject::invokeMethod(main, "openDialog", Qt::QueuedConnection, Q_ARG(QString, QStringLiteral("NB[B]")));
    return true;
}

bool BescheidpruefungStepEinspruch::sendEinspruch(int versandart)
{
    BescheidpruefungWizardData* d = data();
    if (!d)
        return false;
    if (versandart == bescheidpruefung::ELSTER) {
        kltElsterEinspruchData elster = d->getElsterEinspruchData(nullptr);
        kltElsterCertificate certificate = kltElsterCertificateInfo::getCertificate(false, -1, false);
        const bool ok = kltElsterTaxGui(kxCommonApplication::appMainWidget(false)).send(elster, certificate, true, false, true);
        if (ok)
            m_printItems = elster.getSendingPDFItemList();
        return ok;
    }
    if (versandart == bescheidpruefung::SENDEDIENST) {
        QString userId, account, caseAccount, year, personText;
        kltABATaxCore::getCredentials(d->getBesitzer(), userId, account, caseAccount, year, personText);
        kltABAEinspruchData aba = d->getABAEinspruchData(nullptr);
        // The objection's form goes with it, and the case keeps the sending
        // as a filing record; taken (also still pending) is success.
        kltABATaxCore core(QStringLiteral("quon"), kltABATaxCore::getLogFilePath());
        const kltABATaxCoreResult result = klt_abaSendEinspruch(core, userId, caseAccount, personText, aba);
        m_printItems.clear();
        if (result.getABAError() != 0) {
            kltABATaxGui(kxCommonApplication::appMainWidget(false), kltABATaxCore::getLogFilePath()).showError(result);
            return false;
        }
        for (const kltABAPdfItem& item : aba.getSendingPDFItemList())
            m_printItems.append({item.path, item.title});
        return true;
    }
    klt_logAssert(SourceFile, __LINE__, QStringLiteral("Nicht unterstützte versandart"));
    return false;
}

void BescheidpruefungStepEinspruch::savePDFFile()
{
    BescheidpruefungWizardData* d = data();
    if (!d)
        return;
    const QList<kltElsterPDFPrintItem> items = m_printItems;
    for (int i = 0; i < items.size(); ++i) {
        const int number = items.size() > 1 ? i + 1 : 0;
        const QString target = KltServices::Interaction::getSaveFileName(
            this, macro(QStringLiteral("Kopie für eigene Unterlagen als PDF $TR(speichern)")),
            d->getEinspruchPdfDateiname(false, number), QStringLiteral("*.pdf"));
        if (target.isEmpty())
            return;
        const QString source = items.at(i).first;
        // The file itself needs no copy; otherwise the old target goes only
        // once the copy is complete.
        if (QFileInfo(target).absoluteFilePath() == QFileInfo(source).absoluteFilePath())
            continue;
        const QString temp = target + QStringLiteral(".part");
        QFile::remove(temp);
        bool ok = QFile::copy(source, temp);
        if (ok) {
            QFile::remove(target);
            ok = QFile::rename(temp, target);
        }
        if (!ok) {
            QFile::remove(temp);
            kltMessageError(this,
                            macro(QStringLiteral("Die Kopie für die eigenen Unterlagen konnte nicht $TR(gespeichert) werden: "
                                                 "%1"))
                                .arg(KltServices::literalText(KLT::global::kx_toNativeSeparators(target))),
                            false, QStringLiteral("Fehler"));
        }
    }
}

void BescheidpruefungStepEinspruch::savePDFFileToAbgabedaten()
{
    BescheidpruefungWizardData* d = data();
    if (!d)
        return;
    const BesitzerType person = d->getBesitzer() == 2 ? BESITZER_EHEGATTE : BESITZER_STPFL;
    kltAbgabeDaten record(kltAbgabeDaten::VorgangEinspruchFormular, person);
    record.setZeitpunkt(QDateTime::currentDateTime());
    record.setDescription(QStringLiteral("Einspruch"));
    record.setTitel(QStringLiteral("Einspruch"));
    record.setElsterSteuernummer(d->getElsterSteuernummer());
    const BescheidpruefungWizardData::PersonInfo info = d->getPersonInfo(person == BESITZER_EHEGATTE ? 1 : 0);
    record.setPersonName(QStringList{info.vorname, info.name}.join(QLatin1Char(' ')).trimmed());
    if (auto* window = qobject_cast<kxProjectMainWindow*>(kxCommonApplication::commonMainWidget()))
        record.setProjectFilePath(window->getFName(0));
    else
        record.setProjectFilePath(kxOptionsGlobal::getOptionData(QStringLiteral("FallSpeicherort"),
                                                                 QStringLiteral("FileProperties")).toQString());
    if (!GlobalInst::instance().getProgrammname().isEmpty())
        record.setProgrammVersion(GlobalInst::instance().getProgrammname() + QStringLiteral(" (") +
                                  QCoreApplication::applicationVersion() + QStringLiteral(")"));
    DocumentContainer documents(ProjektIndex::activeIndex());
    int stored = 0;
    for (const kltElsterPDFPrintItem& item : m_printItems) {
        const QString uuid = documents.appendFileFromPath(
            item.first, QStringLiteral("Einspruch vom %1 gegen Bescheid vom %2")
                            .arg(record.getZeitpunkt().toString(QStringLiteral("dd.MM.yyyy hh:mm")),
                                 d->getBescheiddatum().getString(QString())));
        if (uuid.isEmpty()) {
            klt_logAssert(SourceFile, __LINE__, QStringLiteral("Einspruch-PDF konnte nicht im Fall gespeichert werden"));
            continue;
        }
        record.setDocumentContainerUUID(kltAbgabeDaten::DokEinspruch, uuid, stored++);
    }
    if (stored == 0)
        return;
    record.setStatus(2);
    AbgabeContainer().update(record);
}

} // namespace KLT
