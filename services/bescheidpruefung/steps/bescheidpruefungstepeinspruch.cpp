// The objection step's page: its layout, the preview of the objection, the
// options of the way of sending, and what the forward button does for each
// way. The letter stands in bescheidpruefungstepeinspruchbrief.cpp; the tax
// office's block and the sending are classes of their own.
#include "bescheidpruefungstepeinspruch.h"

#include "bescheidpruefungwizardids.h"

#include <platform/cloud/cloudaccessmanager.h>
#include <platform/core/optionsglobal.h>
#include <platform/elster/dokumentvorschau.h>
#include <platform/elster/elstertaxcore.h>
#include <platform/elstergui/elstereinstellungen.h>
#include <platform/expressions/parserreplace.h>
#include <platform/forms/bescheidtabellen.h>
#include <platform/gui/cloudlogindialog.h>
#include <platform/gui/kltabataxgui.h>
#include <platform/gui/kxcommonapplication.h>
#include <platform/services/interaction.h>
#include <platform/services/literaltext.h>
#include <platform/services/message.h>
#include <platform/system/log.h>
#include <platform/system/safefile.h>
#include <platform/system/testflags.h>
#include <platform/widgets/zoomslider.h>
#include <services/bescheidpruefung/wizards/bescheidpruefungwizarddata.h>

#include <QCheckBox>
#include <QComboBox>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMetaObject>
#include <QPageLayout>
#include <QPageSize>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QPushButton>
#include <QResizeEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QSplitter>
#include <QStyle>
#include <QTextBrowser>
#include <QTextDocument>
#include <QVBoxLayout>

namespace KLT {

namespace {

// Passed with __LINE__ to klt_logAssert, so a failed check in the log names this source. The path
// is written out by hand and has to follow if the source is moved or renamed.
const char* const SourceFile = "services/bescheidpruefung/steps/bescheidpruefungstepeinspruch";
const QString Private = QStringLiteral("Private");

// Expands placeholders such as $TR(...) and $COLOR(...) before a text reaches a widget. Texts that
// carry one go through here; the others are set directly.
QString macro(const QString& text)
{
    return kx_replaceMacroText(text, nullptr, nullptr);
}

// The object name is shared by the headings of the options column, so it suits a common style rule
// but does not identify one heading. A heading that must be found by itself gets its own name
// afterwards, as the test-sending title does.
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

// Wraps like title(), so that a long line adds height and not width to the column that
// fitOptionsColumn() measures.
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
    // The size hint now comes from about ten characters and the icon instead of the longest entry.
    // Printer and certificate names can be long, and fitOptionsColumn() would otherwise take their
    // full width as the column's minimum.
    box->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    box->setMinimumContentsLength(10);
}

// A flat push button rather than a label with an anchor, so callers connect to clicked() and the
// entry can be reached by keyboard.
QPushButton* link(QWidget* parent, const QString& text)
{
    auto* b = new QPushButton(text, parent);
    b->setFlat(true);
    b->setCursor(Qt::PointingHandCursor);
    return b;
}


} // namespace

// The two helpers get callbacks instead of values, because the wizard's data and the way of
// sending can change after construction. Each call reads the current state, and the data callback
// may answer null.
BescheidpruefungStepEinspruch::BescheidpruefungStepEinspruch(QWidget* parent, Wizard* wizard, const QString& name)
    : WizardDialogInterface(parent, wizard, name)
    , m_finanzamt(new BescheidpruefungEinspruchFinanzamt(this, [this] { return data(); }))
    , m_versand(new BescheidpruefungEinspruchVersand(this, [this] { return data(); }, [this] { return m_versandart; }))
{
    // The letter is addressed to the office, so a changed office makes the
    // letter, its preview and its file anew.
    connect(m_finanzamt, &BescheidpruefungEinspruchFinanzamt::anschriftChanged, this, [this] {
        // Only the letter and the e-mail show m_letter in the preview. For the other ways the
        // preview comes from the files in m_versand, which a new address block does not touch.
        if (m_versandart == bescheidpruefung::BRIEF || m_versandart == bescheidpruefung::EMAIL) {
            // The order matters: showPreview() reads m_letter, so the letter has to be made anew
            // before it is shown.
            rebuildLetter();
            showPreview();
        }
    });
    // Starting values for the texts that leaveStep() puts back. showStep() replaces them with the
    // wizard's real texts as soon as it runs with data.
    m_saved.forward = QStringLiteral("Weiter");
    m_saved.finish = QStringLiteral("Fertig");
    m_saved.back = QStringLiteral("Zurück");
    m_saved.cancel = QStringLiteral("Weiter - ohne Prüfung");
}

BescheidpruefungStepEinspruch::~BescheidpruefungStepEinspruch()
{
    // Both are owned by plain pointer and have no parent that would delete them. Either may still
    // be null when no letter was made or no printer was chosen, which delete accepts.
    delete m_letter;
    delete m_printer;
}

// The cast gives null when the wizard holds no data or data of another type. The methods of this
// class test for that before they use the result, and new callers must do the same.
BescheidpruefungWizardData* BescheidpruefungStepEinspruch::data() const
{
    return qobject_cast<BescheidpruefungWizardData*>(DataPointer());
}

// ---------------------------------------------------------------- page

void BescheidpruefungStepEinspruch::createLayout()
{
    // Runs once, from the first showStep(). Later shows keep this frame and exchange only the
    // options widget inside m_optionsLayout.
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
    // A click on a link in the letter must not make the browser load the target in place of the
    // preview.
    m_page->setOpenLinks(false);
    // Small enough that preview and options share a 1280x800 screen.
    m_page->setMinimumSize(300, 400);
    // Lets eventFilter() see the page's resize events, which is how the data set's pages get
    // redrawn at a new width.
    m_page->installEventFilter(this);
    m_viewer->setDocumentWidget(m_page);
    // The letter fills the preview, however much room the options leave it.
    m_viewer->fullWidthView();
    m_zoom = createZoomSlider(m_viewer);
    // The zoom slider sits in the wizard's own frame, outside this widget. showStep() puts it
    // there again on every show and leaveStep() takes it back.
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
    // Neither side can be dragged shut, so preview and options both stay visible.
    m_splitter->setCollapsible(0, false);
    m_splitter->setCollapsible(1, false);
    m_rightcontent = createOptionsWidget();
    if (!m_rightcontent)
        klt_logAssert(SourceFile, __LINE__, QStringLiteral("m_rightcontent nullptr, Optionen wurden nicht erstellt"));
    else
        m_optionsLayout->addWidget(m_rightcontent);
    // Measured only after the options are in the layout, since the width comes from the
    // container's minimum size hint.
    fitOptionsColumn();
}

// The order is binding. The options are built or updated first, because createOptionsWidget() sets
// m_versandart, which showPreview() uses to choose between letter and data set. Then the letter or
// the files are made, and only then is the preview drawn.
void BescheidpruefungStepEinspruch::showStep()
{
    emit progressBarStart(QStringLiteral("Einspruch wird erstellt"), 0, 3, true, true);
    if (!isBuilt()) {
        createLayout();
        setBuilt(true);
    } else {
        // Rebuilds the options only if the user went back and chose another way of sending.
        updateOptionsWidget();
    }
    // First of the three steps announced above; the others follow the button texts and the
    // finished letter or data set. Without data only this one is reported, and progressBarStop()
    // still ends the display.
    emit progressBarStep();
    if (wizard() && m_zoom) {
        wizard()->setLeftSideWidget(m_zoom);
        m_zoom->show();
    }
    BescheidpruefungWizardData* d = data();
    if (d) {
        const int way = d->getVersandart();
        // Read before the texts are changed, so that leaveStep() can restore them. A second
        // showStep() without a leaveStep() in between would save this step's own action as the
        // original text.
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
        // Forward and finish both name the action, while back and cancel keep their texts. For a
        // way without an action the wizard's texts stay as they were.
        if (!action.isEmpty())
            texts.forward = texts.finish = action;
        setNavigationButtonTexts(texts);
        emit progressBarStep();
        if (way == bescheidpruefung::ELSTER || way == bescheidpruefung::SENDEDIENST) {
            // The result is not needed here: on failure createElsterPreview() has already told the
            // user, and showPreview() works with whatever files the run left.
            createElsterPreview();
        } else {
            rebuildLetter();
        }
        emit progressBarStep();
        showPreview();
    }
    m_versand->checkWidgetStates();
    emit progressBarStop();
}

// Only observes the resize and passes the event on. The redraw needs a non-empty m_previewText,
// which showPreview() clears for letters, so a letter never triggers it. It is queued, because
// showPreview() replaces the page's content and should not do so in the middle of the resize.
bool BescheidpruefungStepEinspruch::eventFilter(QObject* watched, QEvent* event)
{
    // The data set's pages are drawn again at the preview's new width (a
    // zoom, a wider window); a letter follows the width by itself.
    if (m_page && watched == m_page && event->type() == QEvent::Resize && !m_previewText.isEmpty()) {
        const auto* resize = static_cast<QResizeEvent*>(event);
        // A change of height alone needs no redraw, since the images depend only on the width.
        if (resize->oldSize().width() != resize->size().width())
            QMetaObject::invokeMethod(this, [this] { showPreview(); }, Qt::QueuedConnection);
    }
    return QWidget::eventFilter(watched, event);
}

// Reads m_letter or the files of m_versand and creates neither, so rebuildLetter() or
// createElsterPreview() must have run before. It may be called as often as needed, for instance
// after each change of width.
void BescheidpruefungStepEinspruch::showPreview()
{
    if (!m_page)
        return;
    if (m_letter && (m_versandart == bescheidpruefung::BRIEF || m_versandart == bescheidpruefung::EMAIL)) {
        // The empty text also tells eventFilter() that a letter is shown and no redraw is due on
        // resize.
        m_previewText.clear();
        m_page->setHtml(m_letter->toHtml());
        return;
    }
    // The data set's pages as the office's printout draws them, as wide as
    // the preview; their text stays at hand for a search.
    m_previewText.clear();
    // Fetched once and used to the end: setHtml() and setPlainText() change the content of this
    // document but do not replace the object.
    QTextDocument* shown = m_page->document();
    // Room for a scroll bar is kept whether one shows or not, so that a scroll
    // bar appearing or disappearing does not change the pages' width.
    const int room = m_page->width() - 2 * m_page->frameWidth()
                     - m_page->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, m_page);
    // Example: a page 640 wide with a frame of 1 and a scroll bar of 16 leaves a room of 622; a
    // document margin of 4 on both sides and the 4 spare pixels give images 610 wide. Below 300
    // the width no longer shrinks, and the browser scrolls instead.
    const int width = qMax(300, room - 2 * int(shown->documentMargin()) - 4);
    QString html;
    QList<QPair<QUrl, QImage>> images;
    for (const kltElsterPDFPrintItem& item : m_versand->files()) {
        PdfDokument doc(item.first, 39911, 1, 0);
        doc.setTitel(0, item.second);
        for (int p = 0; p < doc.pageCount(); ++p) {
            // Collected before the image is tested, so a page that cannot be drawn still adds its
            // text.
            m_previewText += doc.pageText(p) + QLatin1Char('\n');
            const QImage image = doc.pageImage(p, width);
            if (image.isNull())
                continue;
            // Numbered by images drawn, not by page, and counted on across the files, so each name
            // is unique. With two pages in the first file and one in the second the names end in
            // seite1, seite2 and seite3.
            const QUrl name(QStringLiteral("vorschau:seite%1").arg(images.size() + 1));
            images.append({name, image});
            html += QStringLiteral("<p><img src=\"%1\" width=\"%2\" height=\"%3\"></p>")
                        .arg(name.toString())
                        .arg(image.width())
                        .arg(image.height());
        }
    }
    // With no page drawn, the collected text is shown instead, so the user can still read the
    // content.
    if (images.isEmpty()) {
        m_page->setPlainText(m_previewText);
        return;
    }
    m_page->setHtml(html);
    // The HTML refers to the images by name only, so each is registered in the document under the
    // same URL that its img tag carries.
    for (const auto& [name, image] : qAsConst(images))
        shown->addResource(QTextDocument::ImageResource, name, image);
    // The layout may already have looked for the images before they were registered. Marking the
    // whole document dirty makes it lay out again with them.
    shown->markContentsDirty(0, shown->characterCount());
}

// Runs the data through the ELSTER core without sending and stores the resulting PDF list in
// m_versand, where showPreview() picks it up. The list is replaced after a failure too, so pages
// of an earlier run do not remain.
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
    m_versand->files() = elster.getPreviewPDFItemList();
    return ok;
}

void BescheidpruefungStepEinspruch::leaveStep()
{
    if (wizard()) {
        // Setting null is the way to learn which widget is in place, since the call returns the
        // previous one. If it is not this step's slider, it belongs to someone else and is put
        // straight back.
        QWidget* old = wizard()->setLeftSideWidget(nullptr);
        if (old && old != m_zoom) {
            wizard()->setLeftSideWidget(old);
        } else if (m_zoom) {
            // Takes the slider out of the wizard's frame and back under this step, hidden, so that
            // it lives on with the step and can be set again at the next show.
            m_zoom->setParent(this);
            m_zoom->hide();
        }
    }
    setNavigationButtonTexts(m_saved);
}

// Splits the width evenly on each call, which also resets a split the user dragged before. A width
// of 1281 gives 640 for each side; the splitter spreads any remainder itself.
void BescheidpruefungStepEinspruch::afterShow()
{
    if (m_splitter) {
        const int half = int(width() * 0.5);
        m_splitter->setSizes({half, half});
    }
}

// An unchanged way keeps the existing widgets, and with them the chosen printer, certificate or
// mail type. Only a different way discards them.
void BescheidpruefungStepEinspruch::updateOptionsWidget()
{
    BescheidpruefungWizardData* d = data();
    if (!d || d->getVersandart() == m_versandart)
        return;
    if (m_rightcontent) {
        m_optionsLayout->removeWidget(m_rightcontent);
        delete m_rightcontent;
    }
    // Must come between the delete and the rebuild. Earlier, it would clear m_rightcontent before
    // the old widget is deleted; later, it would wipe the pointers that createOptionsWidget() has
    // just set.
    forgetOptionWidgets();
    m_rightcontent = createOptionsWidget();
    if (m_rightcontent)
        m_optionsLayout->addWidget(m_rightcontent);
    fitOptionsColumn();
}

// Called after each build of the options, because every way of sending has its own minimum width.
// Example: options needing 320 and a scroll bar of 16 give a column of at least 336.
void BescheidpruefungStepEinspruch::fitOptionsColumn()
{
    // The column never scrolls sideways: it is at least as wide as its options.
    if (QWidget* container = m_scroll ? m_scroll->widget() : nullptr)
        m_scroll->setMinimumWidth(container->minimumSizeHint().width()
                                  + m_scroll->verticalScrollBar()->sizeHint().width());
}

// The widgets died with their parent m_rightcontent, so the raw pointers to them must go. Null has
// a meaning afterwards: selectedPrinter() answers null and checkInput() falls back to the
// automatic mail mode. The test-sending widgets need no reset here, as QPointer clears itself.
void BescheidpruefungStepEinspruch::forgetOptionWidgets()
{
    m_rightcontent = nullptr;
    m_letterPdfButton = nullptr;
    m_printerBox = nullptr;
    m_mailTypeBox = nullptr;
    m_versand->forgetWidgets();
}

// ---------------------------------------------------------------- options

QWidget* BescheidpruefungStepEinspruch::createOptionsWidget()
{
    // Builds the panel for the current way of sending and returns it without placing it; the
    // caller adds it to the layout. Returns null without data, which createLayout() logs and
    // updateOptionsWidget() skips.
    BescheidpruefungWizardData* d = data();
    if (!d)
        return nullptr;
    auto* w = new QWidget(this);
    auto* grid = new QGridLayout(w);
    grid->setContentsMargins(0, 0, 0, 0);
    // Columns 0 and 3 are fixed margins and column 2 takes the remaining width. Column 1 has no
    // widgets of its own; headings that start there span into column 2.
    grid->addItem(new QSpacerItem(10, 1, QSizePolicy::Fixed, QSizePolicy::Minimum), 0, 0);
    grid->addItem(new QSpacerItem(20, 1, QSizePolicy::Fixed, QSizePolicy::Minimum), 0, 3);
    grid->setColumnStretch(2, 1);
    // This is where m_versandart follows the data. updateOptionsWidget() compares against it to
    // see whether the panel still fits, and showPreview() and the m_versand callback rely on it.
    m_versandart = d->getVersandart();
    const bool entwickler = (KLT::global::kx_getTestFlags() & 0x4u) != 0;

    // Fills the rows r + 1 to r + 5. The widgets are created even when test sending is off and are
    // merely hidden, so updateTestversandBlock() can switch them without rebuilding the panel.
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
        // The list may still hold cleared pointers from a previous panel.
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
    // Returns the last row in use, which testBlock() continues from. With the test flag set,
    // devRow(5) puts the link in row 5 and the block starts in row 6; without it the answer is 4
    // and the block moves up to row 5.
    const auto devRow = [&](int r) {
        if (!entwickler)
            return r - 1;
        auto* l = link(w, QStringLiteral("TF4: Elster-Einspruch-Daten in JSON-Datei exportieren"));
        connect(l, &QPushButton::clicked, this, [this] {
            // Asks for the data at the moment of the click, so the export holds the current state
            // and not the one at building time.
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
        // A reference to the pointer kept in m_versand, so the assignment below stores the box
        // there. fillSignatureList() and checkInput() reach it through that place.
        QComboBox*& certificates = m_versand->widgets().certificateBox;
        certificates = new QComboBox(w);
        narrowComboBox(certificates);
        certificates->setObjectName(QStringLiteral("einspruch-zertifikat"));
        certificates->setToolTip(macro(
            QStringLiteral("ELSTER ist das elektronische Abgabeverfahren der Finanzämter, mit dem Sie Ihren Einspruch über das "
                           "Internet abgeben.<br /><br />Sie können Ihren Einspruch nur mit einem ELSTER-Zertifikat zur "
                           "Authentifizierung abgeben. Dieses Zertifikat wählen Sie hier aus und versenden damit den "
                           "Einspruch.<br /><br />Wie Sie ein Zertifikat online anfordern verraten wir Ihnen in einem "
                           "leicht verständlichen <a href=\"$TR(WORKSHOP_ELSTERZERTIFIKAT)\">Workshop</a>."
                           "<br /><br /><a href=\"help:///tech/elster.html\">Mehr...</a>")));
        // Filled before the signal is connected, so adding the entries does not count as a choice
        // by the user.
        m_versand->fillSignatureList();
        connect(certificates, QOverload<int>::of(&QComboBox::currentIndexChanged), m_versand,
                &BescheidpruefungEinspruchVersand::onSignatureSelectionChanged);
        grid->addWidget(certificates, 3, 2);
        grid->setRowStretch(4, 1);
        testBlock(devRow(5));
        break;
    }
    case bescheidpruefung::SENDEDIENST: {
        kxCloudAccessManager* cloud = d->cloudAccessManager();
        BescheidpruefungEinspruchVersand::Widgets& v = m_versand->widgets();
        // The widgets are stored in m_versand, whose slots handle login, identification and
        // consent. This class only creates and arranges them.
        v.loginTitle = title(w, QStringLiteral("Anmelden"));
        grid->addWidget(v.loginTitle, 1, 1, 1, 2);
        v.login = new kxCloudLoginWidget(2, w);
        grid->addWidget(v.login, 2, 2);
        v.identifyTitle = title(w, QString());
        // Set through macro() because the colour of the star is a placeholder within the markup.
        v.identifyTitle->setText(
            macro(QStringLiteral("Identifizieren <span style=\"color:$COLOR(COLOR_CTRL_NECESSARY);\">*</span>")));
        grid->addWidget(v.identifyTitle, 3, 1, 1, 2);
        v.identifyDescription = new QLabel(w);
        v.identifyDescription->setObjectName(QStringLiteral("einspruch-identifikation"));
        v.identifyDescription->setWordWrap(true);
        grid->addWidget(v.identifyDescription, 4, 2);
        v.identifyButton = new QPushButton(QStringLiteral("Jetzt identifizieren"), w);
        v.identifyButton->setObjectName(QStringLiteral("permission-identify"));
        connect(v.identifyButton, &QPushButton::clicked, m_versand, &BescheidpruefungEinspruchVersand::processIdentification);
        grid->addWidget(v.identifyButton, 5, 2);
        v.recheckLink = link(w, QStringLiteral("Erneut prüfen"));
        connect(v.recheckLink, &QPushButton::clicked, m_versand, &BescheidpruefungEinspruchVersand::postCheckIdentification);
        grid->addWidget(v.recheckLink, 6, 2, Qt::AlignRight);
        v.consentTitle = title(w, QString());
        v.consentTitle->setText(
            macro(QStringLiteral("Erlaubnis erteilen <span style=\"color:$COLOR(COLOR_CTRL_NECESSARY);\">*</span>")));
        grid->addWidget(v.consentTitle, 7, 1, 1, 2);
        auto* row = new QHBoxLayout;
        v.consentBox = new QCheckBox(w);
        v.consentBox->setObjectName(QStringLiteral("einspruch-erlaubnis"));
        // Test sending and a sample case get the short test wording; a real objection needs the
        // user's confirmation and order. The choice is made when the panel is built.
        v.consentText = new QLabel(BescheidpruefungWizardData::isElsterTestversand() || d->isMusterfall()
                                       ? QStringLiteral("Testweise darf die Tamrik GmbH diesen Einspruch an die "
                                                        "Finanzverwaltung senden.")
                                       : QStringLiteral("Ich bestätige, dass ich meine Angaben anhand der Voransicht "
                                                        "überprüft habe und dass sie vollständig und richtig sind. Ich "
                                                        "beauftrage die Tamrik GmbH, diesen Einspruch an die "
                                                        "Finanzverwaltung zu senden."),
                                   w);
        v.consentText->setWordWrap(true);
        row->addWidget(v.consentBox, 0, Qt::AlignTop);
        row->addWidget(v.consentText, 1);
        grid->addLayout(row, 8, 2);
        grid->setRowStretch(9, 1);
        testBlock(devRow(10));
        // The stored consent is restored before the signal is connected, so this does not run
        // onPermissionStateChanged() as if the user had clicked.
        v.consentBox->setChecked(d->isPermissionGranted());
        connect(v.consentBox, &QCheckBox::stateChanged, m_versand, &BescheidpruefungEinspruchVersand::onPermissionStateChanged);
        // The panel is still built without a cloud manager; only the login state and its signals
        // are left out.
        if (!cloud) {
            klt_logAssert(SourceFile, __LINE__, QStringLiteral("cloudAccessManager nullptr"));
        } else {
            if (cloud->isLoggedIn())
                v.login->nameField()->setText(cloud->accountName());
            connect(cloud, &kxCloudAccessManager::userLoggedIn, m_versand, &BescheidpruefungEinspruchVersand::onCloudLoggedIn);
            connect(cloud, &kxCloudAccessManager::userLoggedOut, m_versand, &BescheidpruefungEinspruchVersand::onCloudLoggedOut);
            v.login->setVisible(!cloud->isLoggedIn());
            // The account name is escaped because the label may treat its text as HTML, and
            // characters such as < would then be lost.
            v.loginTitle->setText(cloud->isLoggedIn()
                                      ? QStringLiteral("Angemeldet als %1").arg(cloud->accountName().toHtmlEscaped())
                                      : QStringLiteral("Anmelden"));
        }
        m_versand->updateIdentificationDescription();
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
        // The system's default printer is preselected if it is in the list, otherwise the PDF
        // printer, which is always the first entry.
        m_printerBox->setCurrentText(printers.contains(standard) ? standard : pdfDruckerName());
        grid->addWidget(m_printerBox, 3, 2);
        auto* props = link(w, QStringLiteral("Druckereigenschaften"));
        props->setObjectName(QStringLiteral("druck-druckereigenschaften"));
        connect(props, &QPushButton::clicked, this, &BescheidpruefungStepEinspruch::onDruckereigenschaftenClicked);
        grid->addWidget(props, 4, 2, Qt::AlignRight);
        // The block is shown even before an office is named, since it offers to enter one.
        grid->addWidget(title(w, QStringLiteral("Ihr Finanzamt")), 5, 2);
        grid->addWidget(m_finanzamt->createBlock(w), 6, 2);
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
        // The numbers stored with the entries are the modes that checkInput() hands to
        // m_versand->mail(). The texts can change freely, the numbers cannot.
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
    // Row 100 lies far below the rows the ways use, the highest being 15, so the button stays last
    // without counting rows. Unused rows take no height.
    grid->addWidget(m_letterPdfButton, 100, 2, Qt::AlignLeft);
    return w;
}

void BescheidpruefungStepEinspruch::onDruckereigenschaftenClicked()
{
    // The properties of the chosen printer; the letter is then printed with them.
    QPrinter* printer = selectedPrinter();
    // An unknown printer simply opens no dialog here; checkInput() reports it when the user goes
    // forward.
    if (!printer)
        return;
    // The dialog works on the very object that selectedPrinter() keeps, which is how its settings
    // reach the later printing.
    QPrintDialog dialog(printer, this);
    dialog.setWindowTitle(QStringLiteral("Druckereigenschaften"));
    dialog.setOptions(QAbstractPrintDialog::PrintToFile | QAbstractPrintDialog::PrintShowPageSize);
    KltServices::Interaction::execDialog(&dialog);
}

// The update directly after the call relies on the dialog's changes being in effect by then.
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
    // The pointers are guarded, because a rebuilt panel deletes its widgets while the list may
    // still name them.
    for (const QPointer<QWidget>& w : m_testversandWidgets)
        if (w)
            w->setVisible(test);
}

// Answers a printer that stays owned by this step; callers must not delete it, and it is valid
// only until another name is chosen. Null means that there is no printer box or that the system
// does not know the name.
QPrinter* BescheidpruefungStepEinspruch::selectedPrinter()
{
    if (!m_printerBox)
        return nullptr;
    const QString name = m_printerBox->currentText();
    // The printer of the properties dialog is kept while it stays chosen.
    if (m_printer && name == m_printerName)
        return m_printer;
    // Another name discards the old printer together with the settings made in its properties
    // dialog.
    delete m_printer;
    m_printer = nullptr;
    m_printerName = name;
    if (name == pdfDruckerName()) {
        m_printer = new QPrinter(QPrinter::HighResolution);
        m_printer->setOutputFormat(QPrinter::PdfFormat);
        return m_printer;
    }
    // If the name is unknown, m_printer stays null, so the next call looks it up again instead of
    // answering from the kept name.
    const QPrinterInfo info = QPrinterInfo::printerInfo(name);
    if (info.isNull())
        return nullptr;
    m_printer = new QPrinter(info, QPrinter::HighResolution);
    return m_printer;
}

// ---------------------------------------------------------------- forward

bool BescheidpruefungStepEinspruch::checkInput(WizardStepDirections direction)
{
    // Going back is never held up by missing entries. For forward and finish the action itself
    // runs here, and false keeps the user on the step, whether it failed or was cancelled.
    if (direction != WizardStepForward && direction != WizardStepFinish)
        return true;
    if (!m_versand->checkNecessary())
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
    const int way = d->getVersandart();
    if (way == bescheidpruefung::BRIEF) {
        QPrinter* printer = selectedPrinter();
        if (!printer) {
            kltMessageError(this, QStringLiteral("Der gewählte Drucker wurde nicht gefunden."), false,
                            QStringLiteral("Fehler"));
            return false;
        }
        // The letter shown in the preview is the one printed. It is made here only if none exists
        // yet.
        if (!m_letter) {
            bool forMail = false;
            m_letter = createEinspruchDocument(forMail);
        }
        if (m_printerBox->currentText() == pdfDruckerName()) {
            const QString target = KltServices::Interaction::getSaveFileName(
                this, macro(QStringLiteral("PDF $TR(speichern)...")), d->getEinspruchPdfDateiname(false, 0),
                QStringLiteral("*.pdf"));
            // Cancelling the file dialog is not an error, so the step stays without a message.
            if (target.isEmpty())
                return false;
            printer->setPageSize(QPageSize(QPageSize::A4));
            printer->setPageOrientation(QPageLayout::Portrait);
            // An earlier file of that name stays whole until the new PDF is.
            QString why;
            const bool written = KltSafeFile::replace(
                target,
                [&](const QString& temporary) {
                    // The PDF is written to the temporary name that the helper supplies, not to
                    // the target. An empty result counts as a failure, and the target is then not
                    // replaced.
                    printer->setOutputFileName(temporary);
                    // The margin is changed for the printout only. The same document serves the
                    // preview, so the old value is put back right after printing.
                    const qreal rand = m_letter->documentMargin();
                    m_letter->setDocumentMargin(56.69291338582678);
                    printLetter(m_letter, *printer);
                    m_letter->setDocumentMargin(rand);
                    return QFileInfo(temporary).size() > 0;
                },
                &why);
            if (!written) {
                kltMessageError(this, KltServices::literalText(why), false, QStringLiteral("Fehler"));
                return false;
            }
        } else {
            printer->setDocName(d->getEinspruchPdfDateiname(true, 0));
            // Set after the properties dialog, so a letter goes out as A4 portrait whatever page
            // format was chosen there.
            printer->setPageSize(QPageSize(QPageSize::A4));
            printer->setPageOrientation(QPageLayout::Portrait);
            printLetter(m_letter, *printer);
        }
        // Reached only when printing has run or the PDF has been written; a cancelled or failed
        // save has returned before this.
        m_versand->keepInCase();
        m_versand->erfolgErstellt();
    } else if (way == bescheidpruefung::EMAIL) {
        // The mail text is a document of its own, made in the form for mail and reduced to plain
        // text. It belongs to this block and is deleted here, and m_letter stays as it is.
        bool forMail = true;
        QTextDocument* doc = createEinspruchDocument(forMail);
        const QString body = doc->toPlainText();
        delete doc;
        // Without the box the automatic mode is used, the same 2 that the first entry carries.
        const int mode = m_mailTypeBox ? m_mailTypeBox->currentData().toInt() : 2;
        if (!m_versand->mail(d->getFinanzamtEmail(), QStringLiteral("Einspruch"), body, mode))
            return false;
    } else if (way == bescheidpruefung::ELSTER) {
        QComboBox* certificates = m_versand->widgets().certificateBox;
        // An entry without a number converts to 0 and so counts as no certificate, which stops the
        // step before anything is sent.
        if (certificates && certificates->currentData().toInt() <= 0) {
            kltMessageError(this, QStringLiteral("<p>Bitte wählen Sie ein Zertifikat aus.</p>"), false,
                            QStringLiteral("Fehler"));
            return false;
        }
        // The success page follows only a successful send; on false the user stays on the step and
        // can try again.
        if (!m_versand->send(bescheidpruefung::ELSTER))
            return false;
        m_versand->erfolgVersendet();
    } else if (way == bescheidpruefung::SENDEDIENST) {
        if (!m_versand->send(bescheidpruefung::SENDEDIENST))
            return false;
        m_versand->erfolgVersendet();
    }
    // Queued, so the main window opens its dialog only after this method has returned and control
    // is back in the event loop. Without a main window the step still succeeds.
    if (QWidget* main = kxCommonApplication::commonMainWidget())
        QMetaObject::invokeMethod(main, "openDialog", Qt::QueuedConnection, Q_ARG(QString, QStringLiteral("NB[B]")));
    return true;
}

} // namespace KLT
