#include "bescheidpruefungstepbescheiddownload.h"

#include <platform/core/eurotype.h>
#include <platform/core/optionsglobal.h>
#include <platform/expressions/parserreplace.h>
#include <platform/gui/kxcommonapplication.h>
#include <platform/gui/kxoptionbox.h>
#include <platform/gui/kxwmcommand.h>
#include <platform/gui/webpages.h>
#include <platform/services/desktop.h>
#include <platform/services/message.h>
#include <platform/system/log.h>
#include <platform/system/testflags.h>
#include <services/bescheidpruefung/wizards/bescheidpruefungwizarddata.h>

#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMetaObject>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSplitter>
#include <QUrl>
#include <QVBoxLayout>

namespace KLT {

namespace {

QString macro(const QString& text)
{
    return kx_replaceMacroText(text, nullptr, nullptr);
}

bool isMusterfall()
{
    QWidget* main = kxCommonApplication::commonMainWidget();
    return main && main->property("MusterfallType").toInt() == 4
           && kxOptionsGlobal::getBoolOption(QStringLiteral("Musterfall"), QStringLiteral("FileProperties"));
}

void post(unsigned id)
{
    if (QWidget* main = kxCommonApplication::commonMainWidget())
        KLT::global::PostQtWmCommand(*main, id, 0);
}

QLabel* label(QWidget* parent, const QString& text, const char* name = nullptr)
{
    auto* l = new QLabel(text, parent);
    l->setTextFormat(Qt::RichText);
    if (name)
        l->setObjectName(QString::fromLatin1(name));
    return l;
}

} // namespace

BescheidpruefungStepBescheiddownload::BescheidpruefungStepBescheiddownload(QWidget* parent, Wizard* wizard,
                                                                           const QString& name)
    : WizardDialogInterface(parent, wizard, name)
{
}

BescheidpruefungWizardData* BescheidpruefungStepBescheiddownload::data() const
{
    return qobject_cast<BescheidpruefungWizardData*>(DataPointer());
}

QString BescheidpruefungStepBescheiddownload::fristText(int tage, const QString& datum)
{
    const QString farbe = macro(QStringLiteral("$COLOR(COLOR_TEXT_HIGHLIGHT)"));
    if (tage < 0)
        return QStringLiteral("Einspruchsfrist endete am <font color=\"%1\">%2</font>").arg(farbe, datum);
    const QString prefix = tage == 0 ? QString() : QStringLiteral("in ");
    const QString tag = tage == 0   ? QStringLiteral("heute")
                        : tage == 1 ? QStringLiteral("einem Tag")
                                    : QStringLiteral("%1 Tagen").arg(tage);
    return QStringLiteral("Einspruchsfrist endet %1<font color=\"%2\">%3</font>").arg(prefix, farbe, tag);
}

QString BescheidpruefungStepBescheiddownload::differenzText(const EuroType& differenz, EuroType* betrag)
{
    *betrag = differenz;
    if (differenz.isNull() || differenz.cents() == 0)
        return QStringLiteral("Alles anerkannt:  ");
    if (differenz.cents() < 0) {
        *betrag = EuroType::fromCents(-differenz.cents());
        return QStringLiteral("Zu Ihrem Nachteil:  ");
    }
    return QStringLiteral("Zu Ihrem Vorteil:  ");
}

void BescheidpruefungStepBescheiddownload::showStep()
{
    if (!wizard())
        return;
    if (!isBuilt()) {
        build();
        setBuilt(true);
    } else {
        rebuildContent();
    }
    auto* workshop = new QPushButton(QStringLiteral("Workshop: Steuerbescheid prüfen"), this);
    workshop->setObjectName(QStringLiteral("bescheidpruefung-workshop"));
    connect(workshop, &QPushButton::clicked, this, &BescheidpruefungStepBescheiddownload::showWorkshop);
    wizard()->setLeftSideWidget(workshop);
    workshop->setVisible(true);
    WizardNavigationButtonTexts texts = navigationButtonTexts();
    texts.forward = QStringLiteral("Weiter");
    setNavigationButtonTexts(texts);
}

bool BescheidpruefungStepBescheiddownload::checkInput(WizardStepDirections direction)
{
    if (direction != WizardStepForward)
        return true;
    // Without data there is no assessment to check.
    BescheidpruefungWizardData* d = data();
    return d && d->existBescheid();
}

void BescheidpruefungStepBescheiddownload::leaveStep()
{
    if (wizard())
        delete wizard()->setLeftSideWidget(nullptr);
}

QString BescheidpruefungStepBescheiddownload::infoText() const
{
    BescheidpruefungWizardData* d = data();
    if (!d || !d->existBescheid())
        return QStringLiteral("Sie haben noch keinen elektronischen Steuerbescheid heruntergeladen.");
    // A typed-in assessment was loaded from nowhere: the text says where its values come from.
    if (d->isPapierBescheid())
        return macro(QStringLiteral("Die Werte Ihres Steuerbescheids vom %1 stehen im Formular „Steuerbescheid“. "
                                    "Sie werden mit der Berechnung $TR(des_PROGNAMENS) verglichen.")
                         .arg(d->getBescheiddatum().getString(QString())) +
                     QStringLiteral("<br/><br/>$SEMIBOLD_ON()Wichtig:$SEMIBOLD_OFF() Rechtlich zählt nur der "
                                    "Steuerbescheid, den Sie per Post erhalten."));
    QString text = QStringLiteral("ELSTER-Steuerbescheid erfolgreich geladen.") +
                   QStringLiteral("<br/><br/>Der ELSTER-Steuerbescheid enthält alle Daten, um die Berechnung des Finanzamts "
                                  "mit der $TR(des_PROGNAMENS) zu vergleichen.") +
                   QStringLiteral("<br/><br/>$SEMIBOLD_ON()Wichtig:$SEMIBOLD_OFF() Rechtlich zählt nur der Steuerbescheid, den "
                                  "Sie per Post erhalten.");
    if (!d->getAktuellerSteuerbescheid().getError().isEmpty())
        text.remove(QStringLiteral("erfolgreich "));
    // Earlier assessments stay in the case; the latest is compared.
    const int anzahl = d->getAnzahlBescheide();
    if (anzahl > 1)
        text += QStringLiteral("<br/><br/>Im Fall sind %1 Steuerbescheide gespeichert. Geprüft wird der neueste vom %2.")
                    .arg(anzahl)
                    .arg(d->getBescheiddatum().getString(QString()));
    return macro(text);
}

void BescheidpruefungStepBescheiddownload::build()
{
    setObjectName(QStringLiteral("bescheidpruefung-step-download"));
    if (BescheidpruefungWizardData* d = data()) {
        d->calcProgrammwerte();
        d->loadElsterBescheid();
    } else {
        klt_logAssert("services/bescheidpruefung/steps/bescheidpruefungstepbescheiddownload", 96, QStringLiteral("dptr"));
    }
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    m_splitter = new QSplitter(this);
    m_splitter->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    m_left = new QWidget;
    auto* leftLayout = new QVBoxLayout(m_left);
    leftLayout->setContentsMargins(0, 0, 0, 0);
    leftLayout->setSpacing(0);
    m_content = createContent();
    m_scroll = new QScrollArea(m_left);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->setFrameShape(QFrame::NoFrame);
    if (m_content)
        m_scroll->setWidget(m_content);
    m_scroll->setWidgetResizable(true);
    leftLayout->addWidget(m_scroll);
    keepAmountsVisible();
    m_info = label(this, QString(), "download-infobox");
    m_info->setWordWrap(true);
    m_info->setAlignment(Qt::AlignTop | Qt::AlignLeft);
    m_info->setText(QStringLiteral("<b>Bescheid im Überblick</b><br/><br/>") + infoText());
    // Beside the panel: the options of the retrieval.
    auto* right = new QWidget(this);
    auto* rightLayout = new QVBoxLayout(right);
    rightLayout->setContentsMargins(0, 0, 0, 0);
    rightLayout->addWidget(m_info, 1);
    auto* settings = label(right, QStringLiteral("<a href=\"einstellungen\">Einstellungen zur Bescheidabholung</a>"),
                           "download-einstellungen");
    settings->setTextInteractionFlags(Qt::LinksAccessibleByMouse | Qt::LinksAccessibleByKeyboard);
    settings->setWordWrap(true);
    connect(settings, &QLabel::linkActivated, this, &BescheidpruefungStepBescheiddownload::einstellungenAnzeigen);
    rightLayout->addWidget(settings);
    layout->addWidget(m_splitter, 1);
    m_splitter->addWidget(m_left);
    m_splitter->addWidget(right);
    m_splitter->setCollapsible(0, false);
    m_splitter->setCollapsible(1, false);
    // The overview's amounts come first; the panel takes what is left.
    m_splitter->setStretchFactor(0, 2);
    m_splitter->setStretchFactor(1, 1);
}

QWidget* BescheidpruefungStepBescheiddownload::createContent()
{
    BescheidpruefungWizardData* d = data();
    if (!d)
        return nullptr;
    auto* content = new QWidget;
    content->setObjectName(QStringLiteral("download-leftcontainer"));
    auto* grid = new QGridLayout(content);
    grid->setContentsMargins(20, 10, 20, 10);
    grid->setHorizontalSpacing(0);
    grid->setVerticalSpacing(5);
    const auto spacer = [grid](int row) {
        grid->addItem(new QSpacerItem(1, 10, QSizePolicy::Fixed, QSizePolicy::Minimum), row, 0);
    };
    const auto betrag = [](const EuroType& e) { return moneyText(e); };

    const bool geaendert = d->isGeaenderterBescheid();
    grid->addWidget(label(content,
                          QStringLiteral("<font size=\"+2\">Steuerbescheid vom %1 %2</font>")
                              .arg(d->getBescheiddatum().getString(QString()),
                                   geaendert ? QStringLiteral("(geänderter Bescheid)") : QString()),
                          "download-title"),
                    0, 0, 1, 3);
    int k = 0;
    const QString fehler = d->getAktuellerSteuerbescheid().getError();
    if (!fehler.isEmpty()) {
        k = 2;
        const QString text =
            QStringLiteral("<p>ELSTER-Steuerbescheid heruntergeladen. Der Datensatz enthält allerdings Fehler. Einzelne Daten "
                           "konnten $TR(vom_PROGNAMEN) eventuell nicht richtig verarbeitet werden. Das kann beim Vergleich zu "
                           "Abweichungen führen, die in Ihrem Papiersteuerbescheid vielleicht nicht enthalten sind.</p><p>"
                           "Bitte wenden Sie sich an unseren Support, damit wir herausfinden können, wie es zu diesem Fehler "
                           "gekommen ist.</p>");
        spacer(1);
        auto* error = label(content,
                            QStringLiteral("<font color=\"%1\">%2</font>")
                                .arg(macro(QStringLiteral("$COLOR(COLOR_IMPORTANT_TEXT)")), macro(text)),
                            "download-error");
        error->setWordWrap(true);
        grid->addWidget(error, 2, 0);
    }
    spacer(k + 1);
    // An unknown deadline is no "today": no line then.
    bool hatFrist = false;
    const int tage = d->getTageBisFristablauf(&hatFrist);
    auto* frist = label(content, fristText(tage, d->getFristablauf().getString(QString())), "download-frist");
    frist->setVisible(hatFrist && !geaendert);
    grid->addWidget(frist, k + 2, 0);
    spacer(k + 3);

    const auto row = [&](int r, const QString& title, bool erstattung, const EuroType& wert, const char* name) {
        grid->addWidget(label(content, title), r, 0);
        grid->addWidget(label(content, erstattung ? QStringLiteral("Erstattung:  ") : QStringLiteral("Abschlusszahlung:  ")),
                        r, 1, Qt::AlignRight);
        grid->addWidget(label(content,
                              QStringLiteral("<font color=\"%1\" size=\"+1\"><nobr>%2</nobr></font>")
                                  .arg(macro(erstattung ? QStringLiteral("$COLOR(COLOR_TEXT_GREEN)")
                                                        : QStringLiteral("$COLOR(COLOR_IMPORTANT_TEXT)")),
                                       betrag(wert)),
                              name),
                        r, 2, Qt::AlignRight);
    };
    row(k + 4, QStringLiteral("Ergebnis laut Bescheid"), d->isBescheidErstattung(), d->getFestsetzungsbetrag(),
        "download-bescheid");
    spacer(k + 5);
    row(k + 6, QStringLiteral("Vom Programm berechnet"), d->isProgrammErstattung(), d->getProgrammwert(),
        "download-programm");
    spacer(k + 7);
    auto* line = new QFrame(content);
    line->setObjectName(QStringLiteral("bescheiddownload-separator"));
    line->setFrameShape(QFrame::HLine);
    grid->addWidget(line, k + 8, 1, 1, 2);
    spacer(k + 9);
    EuroType shown;
    const QString art = differenzText(d->getDifferenz(), &shown);
    grid->addWidget(label(content, art, "download-differenz-art"), k + 10, 1, Qt::AlignRight);
    grid->addWidget(label(content, QStringLiteral("<font size=\"+1\"><nobr>%2</nobr></font>").arg(betrag(shown)),
                          "download-differenz-wert"),
                    k + 10, 2, Qt::AlignRight);
    spacer(k + 11);

    const bool entwickler = (KLT::global::kx_getTestFlags() & 4u) != 0;
    auto* dev = label(content,
                      QStringLiteral("<font color=\"%1\" size=\"+2\">Test-Flag 4 Funktionen</font>")
                          .arg(macro(QStringLiteral("$COLOR(COLOR_IMPORTANT_TEXT)"))),
                      "download-developer");
    dev->setVisible(entwickler);
    grid->addWidget(dev, k + 12, 0, 1, 3);
    const struct {
        const char* text;
        void (BescheidpruefungStepBescheiddownload::*slot)();
    } buttons[] = {{"Steuerbescheid abtippen", &BescheidpruefungStepBescheiddownload::papierBescheidEingeben},
                   {"Alle ELSTER-Bescheide löschen", &BescheidpruefungStepBescheiddownload::elsterBbescheideLoeschen},
                   {"Steuerbescheid importieren", &BescheidpruefungStepBescheiddownload::bescheidImportieren}};
    int r = k + 13;
    for (const auto& b : buttons) {
        auto* button = new QPushButton(QString::fromUtf8(b.text), content);
        connect(button, &QPushButton::clicked, this, b.slot);
        button->setVisible(entwickler);
        grid->addWidget(button, r++, 0, 1, 3, Qt::AlignLeft);
    }
    grid->setColumnStretch(0, 1);
    grid->setRowStretch(k + 16, 1);
    return content;
}

void BescheidpruefungStepBescheiddownload::rebuildContent()
{
    delete m_content;
    m_content = createContent();
    if (m_scroll && m_content)
        m_scroll->setWidget(m_content);
    keepAmountsVisible();
}

void BescheidpruefungStepBescheiddownload::keepAmountsVisible()
{
    // The pane never scrolls sideways: it is as wide as its amounts need,
    // so none is cut off at the right.
    if (m_left && m_scroll && m_content)
        m_left->setMinimumWidth(m_content->minimumSizeHint().width() + m_scroll->verticalScrollBar()->sizeHint().width());
}

void BescheidpruefungStepBescheiddownload::showWorkshop()
{
    WebPages::open(this, macro(QStringLiteral("$TR(WORKSHOP_BESCHEIDPRUEFEN)")));
}

void BescheidpruefungStepBescheiddownload::bescheidPruefen()
{
    if (wizard())
        wizard()->showNextStep();
}

void BescheidpruefungStepBescheiddownload::weitereHerunterladen()
{
    if (isMusterfall()) {
        Hinweis(this, QStringLiteral("<p>Es liegt kein neuer ELSTER - Steuerbescheid vor.</p>"),
                QStringLiteral("ELSTER-Steuerbescheid herunterladen"));
        return;
    }
    BescheidpruefungWizardData* d = data();
    QWidget* main = kxCommonApplication::commonMainWidget();
    if (!d || !main)
        return;
    // The retrieval runs at once, so the step shows the latest assessment it brought.
    if (KLT::global::SendQtWmCommand(*main, d->getBesitzer() == 2 ? 9336 : 9328, 0) != 1) {
        Hinweis(this, QStringLiteral("<p>Es liegt kein neuer ELSTER - Steuerbescheid vor.</p>"),
                QStringLiteral("ELSTER-Steuerbescheid herunterladen"));
        return;
    }
    d->loadElsterBescheid();
    rebuildContent();
    if (m_info)
        m_info->setText(QStringLiteral("<b>Bescheid im Überblick</b><br/><br/>") + infoText());
}

void BescheidpruefungStepBescheiddownload::einstellungenAnzeigen()
{
    BescheidpruefungWizardData* d = data();
    kxOptionsDict* printer = d ? d->getPrinterOptions() : nullptr;
    if (!printer)
        return;
    if (auto* option = qobject_cast<kxOptionUI*>(printer->getOption(QStringLiteral("ElsterBescheidabholungsfilter"))))
        kxOptionBoxGlobal box(this, option, 9);
}

void BescheidpruefungStepBescheiddownload::papierBescheidEingeben()
{
    BescheidpruefungWizardData* d = data();
    if (!d)
        return;
    d->initManualBescheidDialogData();
    post(d->getBesitzer() == 2 ? 9776 : 9736);
}

void BescheidpruefungStepBescheiddownload::elsterBbescheideLoeschen()
{
    BescheidpruefungWizardData* d = data();
    if (!d)
        return;
    kltMessageQuestion question(
        this,
        macro(QStringLiteral("<h3>Achtung</h3>Alle in der Datei $TR(gespeicherten) ELSTER-Bescheide werden gelöscht. Nach dem "
                             "nächsten $TR(Speichern) der Datei sind sie unwiderruflich verloren und können nur durch ein "
                             "erneutes Herunterladen wieder gesetzt werden.<br><br>Alle ELSTER-Bescheide löschen?")),
        false, QStringLiteral("Frage"));
    if (!question.isYes())
        return;
    d->loescheElsterBescheide();
    rebuildContent();
}

void BescheidpruefungStepBescheiddownload::bescheidImportieren()
{
    BescheidpruefungWizardData* d = data();
    if (!d)
        return;
    if (QWidget* main = kxCommonApplication::commonMainWidget())
        QMetaObject::invokeMethod(main, "importSteuerbescheidFromFile", Qt::DirectConnection);
    d->loadElsterBescheid();
    rebuildContent();
    // The panel tells of the assessment now there.
    if (m_info)
        m_info->setText(QStringLiteral("<b>Bescheid im Überblick</b><br/><br/>") + infoText());
}

} // namespace KLT
