#include "bescheidpruefungstepbescheidpruefung.h"

#include "bescheidpruefungwizardids.h"

#include <services/bescheidpruefung/wizards/bescheidpruefungwizarddata.h>

#include <platform/core/optionsglobal.h>
#include <platform/core/parserreplace.h>
#include <platform/forms/bescheidtabellen.h>
#include <platform/gui/kxcommonapplication.h>
#include <platform/services/message.h>
#include <platform/core/globalinst.h>

#include <QHBoxLayout>
#include <QLabel>
#include <QMetaObject>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace KLT {

namespace {

QString macro(const QString& text)
{
    return kx_replaceMacroText(text, nullptr, nullptr);
}

} // namespace

BescheidpruefungStepBescheidpruefung::BescheidpruefungStepBescheidpruefung(QWidget* parent, Wizard* wizard,
                                                                           const QString& name)
    : WizardDialogInterface(parent, wizard, name)
{
}

BescheidpruefungWizardData* BescheidpruefungStepBescheidpruefung::data() const
{
    return qobject_cast<BescheidpruefungWizardData*>(DataPointer());
}

void BescheidpruefungStepBescheidpruefung::showStep()
{
    if (!isBuilt()) {
        if (BescheidpruefungWizardData* d = data())
            d->readBescheiddaten();
        build();
        setBuilt(true);
    }
    if (wizard()) {
        auto* buttons = new QWidget(this);
        auto* row = new QHBoxLayout(buttons);
        row->setContentsMargins(0, 0, 0, 0);
        auto* kommentare = new QPushButton(QStringLiteral("Erläuterungen vom Finanzamt"), buttons);
        connect(kommentare, &QPushButton::clicked, this, &BescheidpruefungStepBescheidpruefung::showFinanzamtKommentare);
        row->addWidget(kommentare);
        if (data() && m_differing) {
            auto* vergleich = new QPushButton(QStringLiteral("Vollständiger Vergleich"), buttons);
            connect(vergleich, &QPushButton::clicked, this, &BescheidpruefungStepBescheidpruefung::showVollstaendigenVergleich);
            row->addWidget(vergleich);
        }
        delete wizard()->setLeftSideWidget(buttons);
        buttons->setVisible(true);
    }
    checkSteps();
}

bool BescheidpruefungStepBescheidpruefung::checkInput(WizardStepDirections direction)
{
    BescheidpruefungWizardData* d = data();
    if (direction == WizardStepForward) {
        checkSteps();
        return true;
    }
    if (direction == WizardStepFinish && d && !d->hatAbweichung()) {
        if (QWidget* main = kxCommonApplication::commonMainWidget())
            QMetaObject::invokeMethod(main, "openDialog", Qt::QueuedConnection, Q_ARG(QString, QStringLiteral("NB[M]")));
        return false;
    }
    return true;
}

void BescheidpruefungStepBescheidpruefung::leaveStep()
{
    if (!wizard())
        return;
    delete wizard()->setLeftSideWidget(nullptr);
    setNavigationButtonTexts(m_saved);
}

void BescheidpruefungStepBescheidpruefung::afterShow()
{
    if (!wizard())
        return;
    m_saved = navigationButtonTexts();
    WizardNavigationButtonTexts texts = m_saved;
    texts.forward = (!data() || data()->hatAbweichung()) ? QStringLiteral("Weiter zu Prüfung abschließen")
                                                          : QStringLiteral("Fertig");
    setNavigationButtonTexts(texts);
}

void BescheidpruefungStepBescheidpruefung::build()
{
    BescheidpruefungWizardData* d = data();
    if (!d)
        return;
    setObjectName(QStringLiteral("bescheidpruefung-step-pruefung"));
    m_differing = d->hatAbweichung();
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(20, 10, 20, 0);
    layout->setSpacing(10);
    auto* title = new QLabel(QStringLiteral("Steuerbescheid vom %1").arg(d->getBescheiddatum().getString(QString())), this);
    title->setObjectName(QStringLiteral("bescheidErgebnisTitle"));
    title->setWordWrap(true);
    QFont f = title->font();
    f.setBold(true);
    f.setPointSizeF(f.pointSizeF() * 1.4);
    title->setFont(f);
    layout->addWidget(title);
    auto* box = new QLabel(this);
    box->setObjectName(QStringLiteral("bescheidErgebnisBox"));
    box->setWordWrap(true);
    box->setTextFormat(Qt::RichText);
    if (!m_differing) {
        const QString betrag = d->getFestsetzungsbetrag().getText(2, 12);
        const bool business = GlobalInst::instance().isBusinessVersion();
        QString html = QStringLiteral("<p><font style=\"font-size:16px;\">$SEMIBOLD_ON()Alles anerkannt!$SEMIBOLD_OFF()</font></p>"
                                      "<p>Das Finanzamt kommt auf dasselbe Ergebnis wie das Programm:</p>");
        if (d->isBescheidErstattung()) {
            if (!business)
                html += QStringLiteral("<p>Freuen Sie sich, das Finanzamt überweist Ihnen %1 auf Ihr Konto.</p>").arg(betrag);
            html += QStringLiteral("<br><font style=\"font-size:16px;\"><table width=\"100%\"><tr><td width=\"70%\">"
                                   "$SEMIBOLD_ON()Erstattung:$SEMIBOLD_OFF()</td><td width=\"30%\" align=\"right\"><font "
                                   "color=\"$COLOR(COLOR_TEXT_GREEN)\">$SEMIBOLD_ON()%1$SEMIBOLD_OFF()</font></td></tr>"
                                   "</table></font>")
                        .arg(betrag);
        } else {
            if (!business)
                html += QStringLiteral("<p>Es bleibt bei einer Nachzahlung von %1.</p>").arg(betrag);
            html += QStringLiteral("<br><font style=\"font-size:16px;\"><table width=\"100%\"><tr><td width=\"70%\">"
                                   "$SEMIBOLD_ON()Nachzahlung:$SEMIBOLD_OFF()</td><td width=\"30%\" align=\"right\"><font "
                                   "color=\"$COLOR(COLOR_IMPORTANT_TEXT)\">$SEMIBOLD_ON()%1$SEMIBOLD_OFF()</font></td></tr>"
                                   "</table></font>")
                        .arg(betrag);
        }
        box->setText(macro(html));
        layout->addWidget(box);
        auto* details = new QPushButton(QStringLiteral("Details anzeigen"), this);
        connect(details, &QPushButton::clicked, this, &BescheidpruefungStepBescheidpruefung::showVollstaendigenVergleich);
        auto* row = new QHBoxLayout;
        row->setContentsMargins(0, 0, 0, 0);
        row->addWidget(details);
        row->addStretch();
        layout->addLayout(row);
    } else {
        box->setText(QStringLiteral("<p>Prüfen Sie wie es zu relevanten Abweichungen kommt. Sind sie unberechtigt, erheben Sie "
                                    "Einspruch, oder Sie korrigieren Ihre Daten, damit im nächsten Jahr alles stimmt.<br></p>"
                                    "<p><b>Für einen Einspruch vorgemerkte Punkte:</b></p>"));
        layout->addWidget(box);
        m_liste = new QWidget(this);
        m_liste->setObjectName(QStringLiteral("bescheidpruefung-einsprueche"));
        m_listeLayout = new QVBoxLayout(m_liste);
        m_listeLayout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(m_liste);
    }
    layout->addStretch(1);
}

void BescheidpruefungStepBescheidpruefung::fillListe()
{
    if (!m_listeLayout)
        return;
    while (QLayoutItem* item = m_listeLayout->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    BescheidpruefungWizardData* d = data();
    if (!d)
        return;
    if (d->getEinsprueche().isEmpty()) {
        m_listeLayout->addWidget(new QLabel(QStringLiteral("Keine"), m_liste));
        return;
    }
    for (const auto& p : d->getEinsprueche()) {
        auto* l = new QLabel(QStringLiteral("- %1").arg(p.second.toHtmlEscaped()), m_liste);
        l->setWordWrap(true);
        m_listeLayout->addWidget(l);
    }
}

void BescheidpruefungStepBescheidpruefung::checkSteps()
{
    BescheidpruefungWizardData* d = data();
    if (!d || !m_differing)
        return;
    // The marks live in the case's assessment table.
    d->collectEinsprueche();
    QVector<QPair<QString, QString>> abweichungen;
    if (Bds003_* table = d->getBds003())
        for (const QString& name : table->alleVariablenNamen())
            if (const TBescheidWerte* w = table->getWerte(name))
                if (d->isAbweichend(name, nullptr))
                    abweichungen.append({name, w->anzeigetext()});
    d->setAbweichungen(abweichungen);
    fillListe();
    if (wizard())
        wizard()->setStepVisible(bescheidpruefung::StepEinspruch, !d->getEinsprueche().isEmpty());
}

void BescheidpruefungStepBescheidpruefung::showFinanzamtKommentare()
{
    kltMessageHinweis(this, QStringLiteral("Die Kommentare des Finanzamts sind in dieser Version noch nicht verfügbar."),
                      false, QStringLiteral("Kommentare des Finanzamts"));
}

void BescheidpruefungStepBescheidpruefung::showVollstaendigenVergleich()
{
    kltMessageHinweis(this, QStringLiteral("Der vollständige Vergleich ist in dieser Version noch nicht verfügbar."), false,
                      QStringLiteral("Vollständiger Vergleich"));
}

} // namespace KLT
