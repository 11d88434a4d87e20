#include "belegabrufassistent.h"

#include <platform/core/datenbase.h>
#include <platform/core/globalinst.h>
#include <platform/elster/elstertaxcore.h>
#include <platform/services/interaction.h>
#include <platform/services/literaltext.h>
#include <platform/services/message.h>

#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

int steuerjahr()
{
    const Steuer* steuer = GetSteuerPtr(ProjektIndex::activeIndex());
    return steuer && steuer->getSteuerjahr() ? steuer->getSteuerjahr() : GlobalInst::instance().getSteuerjahr();
}

bool hatEhegatte()
{
    Steuer* steuer = GetSteuerPtr(ProjektIndex::activeIndex());
    const DatenBase* spouse = steuer ? steuer->GetDB(QStringLiteral("Aa_[M]\\Aa0006_")) : nullptr;
    return spouse && !spouse->isAllEmpty();
}

QString personText(BesitzerType besitzer)
{
    return besitzer == BESITZER_EHEGATTE ? QStringLiteral("Ehegatte / Lebenspartner") : QStringLiteral("Steuerpflichtige Person");
}

QString zeile(const kltVaStDaten& d)
{
    return QStringLiteral("%1\n%2, übermittelt am %3")
        .arg(d.art, d.datenuebermittler, d.uebermittelt.toString(QStringLiteral("dd.MM.yyyy")));
}

} // namespace

kltBelegabrufZertifikatSchritt::kltBelegabrufZertifikatSchritt(QWidget* parent, KLT::Wizard* wizard)
    : WizardDialogInterface(parent, wizard, QStringLiteral("zertifikat"))
{
    auto* layout = new QFormLayout(this);
    m_person = new QComboBox(this);
    m_pfad = new QLineEdit(this);
    layout->addRow(new QLabel(QStringLiteral("Das Finanzamt stellt die Bescheinigungen bereit, die Arbeitgeber, "
                                             "Versicherungen und andere Stellen für Sie übermittelt haben. Für den "
                                             "Abruf melden Sie sich mit Ihrem ELSTER-Zertifikat an."),
                              this));
    layout->addRow(QStringLiteral("Bescheinigungen für:"), m_person);
    layout->addRow(QStringLiteral("Zertifikatsdatei:"), m_pfad);
    layout->addRow(new QLabel(QStringLiteral("Die PIN Ihres Zertifikats wird beim Abruf abgefragt."), this));
    if (auto* l = qobject_cast<QLabel*>(layout->itemAt(0)->widget()))
        l->setWordWrap(true);
}

void kltBelegabrufZertifikatSchritt::showStep()
{
    if (m_person->count() == 0) {
        m_person->addItem(personText(BESITZER_STPFL), int(BESITZER_STPFL));
        if (hatEhegatte())
            m_person->addItem(personText(BESITZER_EHEGATTE), int(BESITZER_EHEGATTE));
    }
    if (m_pfad->text().isEmpty())
        m_pfad->setText(kltElsterCertificateInfo::getCertificate(false, -1, false).getMedium().getPath());
}

bool kltBelegabrufZertifikatSchritt::checkInput(KLT::WizardStepDirections direction)
{
    if (direction != KLT::WizardStepForward)
        return true;
    auto* d = static_cast<kltBelegabrufDaten*>(DataPointer());
    if (!d)
        return false;
    const QString pfad = m_pfad->text().trimmed();
    if (pfad.isEmpty()) {
        kltMessageHinweis(this, QStringLiteral("Bitte wählen Sie Ihre Zertifikatsdatei."), false,
                          QStringLiteral("Bescheinigungen abrufen"));
        return false;
    }
    kltElsterCertificate cert;
    cert.setConfiguration(ElsterAPI::CertificateConfiguration(ElsterAPI::CertificateMedium(pfad), QString()));
    if (!kltElsterTaxGui::askPin(this, cert))
        return false;
    const auto besitzer = BesitzerType(m_person->currentData().toInt());
    kltBelegabrufCore core;
    QList<kltVaStDaten> belege;
    const bool ok = core.abrufen(besitzer, steuerjahr(), cert, belege);
    if (!core.getErrorList().isEmpty())
        kltMessageError(this,
                        QStringLiteral("Beim Abruf der Bescheinigungen sind Fehler aufgetreten:")
                            + kx_elsterErrorListHtml(core.getErrorList()),
                        false, QStringLiteral("ELSTER-Fehler"));
    if (!ok)
        return false;
    if (belege.isEmpty()) {
        kltMessageHinweis(this,
                          QStringLiteral("Beim Finanzamt liegen für %1 im Jahr %2 keine Bescheinigungen vor.")
                              .arg(personText(besitzer))
                              .arg(steuerjahr()),
                          false, QStringLiteral("Bescheinigungen abrufen"));
        return false;
    }
    d->abgerufen = belege;
    return true;
}

kltBelegabrufAuswahlSchritt::kltBelegabrufAuswahlSchritt(QWidget* parent, KLT::Wizard* wizard)
    : WizardDialogInterface(parent, wizard, QStringLiteral("auswahl"))
{
    auto* layout = new QVBoxLayout(this);
    m_text = new QLabel(this);
    m_text->setWordWrap(true);
    m_liste = new QListWidget(this);
    layout->addWidget(m_text);
    layout->addWidget(m_liste);
}

void kltBelegabrufAuswahlSchritt::showStep()
{
    auto* d = static_cast<kltBelegabrufDaten*>(DataPointer());
    m_liste->clear();
    m_angezeigt.clear();
    if (!d)
        return;
    QStringList imFall, uebernommen;
    for (const kltVaStDaten& b : Prt_().getVaStDaten()) {
        imFall << b.id;
        if (b.uebernommen)
            uebernommen << b.id;
    }
    const bool nurNeue = d->kind >= 2;
    for (const kltVaStDaten& b : d->abgerufen) {
        if (nurNeue && imFall.contains(b.id))
            continue;
        const bool schon = uebernommen.contains(b.id);
        auto* item = new QListWidgetItem(zeile(b) + (schon ? QStringLiteral(" (bereits übernommen)") : QString()), m_liste);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(schon ? Qt::Unchecked : Qt::Checked);
        m_angezeigt << b;
    }
    m_text->setText(m_angezeigt.isEmpty()
                        ? QStringLiteral("Es liegen keine neuen Bescheinigungen vor.")
                        : QStringLiteral("Wählen Sie die Bescheinigungen, die in Ihre Steuererklärung übernommen werden sollen."));
}

bool kltBelegabrufAuswahlSchritt::checkInput(KLT::WizardStepDirections direction)
{
    if (direction != KLT::WizardStepFinish)
        return true;
    auto* d = static_cast<kltBelegabrufDaten*>(DataPointer());
    if (!d)
        return false;
    Prt_ prt;
    QStringList hinweise, fehler;
    d->uebernommen.clear();
    for (int i = 0; i < m_angezeigt.size(); ++i) {
        kltVaStDaten b = m_angezeigt.at(i);
        if (m_liste->item(i)->checkState() != Qt::Checked) {
            // Kept in the case as retrieved, so the list of all shows it.
            bool known = false;
            for (const kltVaStDaten& old : prt.getVaStDaten())
                known = known || old.id == b.id;
            if (!known)
                prt.store(b);
            continue;
        }
        QString why;
        if (!prt.uebernehmen(b, &why)) {
            fehler << why;
            continue;
        }
        hinweise << b.hinweise;
        d->uebernommen << b;
    }
    if (!fehler.isEmpty()) {
        fehler.removeDuplicates();
        QStringList shown;
        for (const QString& f : fehler)
            shown << KltServices::literalText(f);
        kltMessageError(this, shown.join(QStringLiteral("<br/>")), false, QStringLiteral("Fehler"));
        return false;
    }
    QString text = QStringLiteral("%1 Bescheinigung(en) wurden in Ihre Steuererklärung übernommen.").arg(d->uebernommen.size());
    if (!hinweise.isEmpty()) {
        text += QStringLiteral("<br/><br/>Bitte beachten Sie:<ul>");
        for (const QString& h : hinweise)
            text += QStringLiteral("<li>") + h.toHtmlEscaped() + QStringLiteral("</li>");
        text += QStringLiteral("</ul>");
    }
    kltMessageHinweis(this, text, false, QStringLiteral("Bescheinigungen abrufen"));
    return true;
}

kltBelegabrufAssistent::kltBelegabrufAssistent(QWidget* parent, int kind) : Wizard(parent)
{
    setObjectName(QStringLiteral("kltBelegabrufAssistent"));
    setWindowTitle(kind >= 2 ? QStringLiteral("Neue Bescheinigungen abrufen") : QStringLiteral("Bescheinigungen abrufen"));
    setDataPointer(new kltBelegabrufDaten(kind));
    m_zert = new kltBelegabrufZertifikatSchritt(this, this);
    m_auswahl = new kltBelegabrufAuswahlSchritt(this, this);
    KLT::WizardStep s1, s2;
    prepareWizardStep(m_zert, StepZertifikat, QStringLiteral("Anmelden"), s1);
    prepareWizardStep(m_auswahl, StepAuswahl, QStringLiteral("Übernehmen"), s2);
    setSteps({s1, s2});
}

int kltBelegabrufAssistent::start(QWidget* parent, int kind, QList<kltVaStDaten>& results,
                                  QList<kltVaStDaten>& certificates, void*)
{
    if (!GetSteuerPtr(ProjektIndex::activeIndex())) {
        kltMessageHinweis(parent, QStringLiteral("Bitte öffnen Sie zuerst einen Fall."), false,
                          QStringLiteral("Bescheinigungen abrufen"));
        return 0;
    }
    QDialog frame(parent);
    frame.setObjectName(QStringLiteral("kltBelegabrufAssistent"));
    auto* wizard = new kltBelegabrufAssistent(&frame, kind);
    frame.setWindowTitle(wizard->windowTitle());
    auto* layout = new QVBoxLayout(&frame);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(wizard);
    QObject::connect(wizard, &KLT::Wizard::finished, &frame, &QDialog::accept);
    QObject::connect(wizard, &KLT::Wizard::cancelled, &frame, &QDialog::reject);
    frame.resize(760, 520);
    wizard->KLT::Wizard::start();
    KltServices::Interaction::execDialog(&frame);
    results = wizard->daten()->uebernommen;
    certificates = wizard->daten()->abgerufen;
    return results.size();
}

void kltBelegabrufAssistent::showAllBelege(QWidget* parent, const QList<kltVaStDaten>& belege)
{
    showBelege(parent, belege, nullptr);
}

void kltBelegabrufAssistent::showAllBelege(QWidget* parent, const QList<kltVaStDaten>& belege, const QStringList& hashes)
{
    showBelege(parent, belege, &hashes);
}

void kltBelegabrufAssistent::showBelege(QWidget* parent, const QList<kltVaStDaten>& belege, const QStringList* hashes)
{
    if (belege.isEmpty()) {
        kltMessageWarnung(parent,
                          QStringLiteral("In Ihrer Datei sind noch keine Bescheinigungen vorhanden. Rufen Sie bitte "
                                         "zunächst Bescheinigungen vom Finanzamt ab."),
                          false, QStringLiteral("Achtung"));
        return;
    }
    QDialog dialog(parent);
    dialog.setObjectName(QStringLiteral("kltBelegabrufUebersicht"));
    dialog.setWindowTitle(QStringLiteral("Abgerufene Bescheinigungen"));
    auto* layout = new QVBoxLayout(&dialog);
    QStringList headers = {QStringLiteral("Bescheinigung"), QStringLiteral("Datenübermittler"),
                           QStringLiteral("Übermittelt am"), QStringLiteral("Person"), QStringLiteral("Übernommen")};
    if (hashes)
        headers << QStringLiteral("Hashwert") << QStringLiteral("Im Fall verwendet");
    auto* table = new QTableWidget(belege.size(), headers.size(), &dialog);
    table->setObjectName(QStringLiteral("belege"));
    table->setHorizontalHeaderLabels(headers);
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    for (int r = 0; r < belege.size(); ++r) {
        const kltVaStDaten& b = belege.at(r);
        QStringList cells = {b.art, b.datenuebermittler, b.uebermittelt.toString(QStringLiteral("dd.MM.yyyy")),
                             personText(b.besitzer), b.uebernommen ? QStringLiteral("ja") : QStringLiteral("nein")};
        if (hashes)
            cells << b.hash() << (hashes->contains(b.hash()) ? QStringLiteral("ja") : QStringLiteral("nein"));
        for (int c = 0; c < cells.size(); ++c)
            table->setItem(r, c, new QTableWidgetItem(cells.at(c)));
    }
    table->verticalHeader()->hide();
    table->horizontalHeader()->setStretchLastSection(true);
    table->resizeColumnsToContents();
    layout->addWidget(table);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, &dialog);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    layout->addWidget(buttons);
    int width = 0;
    for (int c = 0; c < table->columnCount(); ++c)
        width += table->columnWidth(c);
    dialog.resize(qMax(600, width + 60), 320);
    KltServices::Interaction::execDialog(&dialog);
}
