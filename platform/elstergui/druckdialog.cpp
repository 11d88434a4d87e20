#include "druckdialog.h"

#include <platform/core/datenbase.h>
#include <platform/core/optionsglobal.h>
#include <platform/core/projektindex.h>
#include <platform/elster/elsterpdf.h>
#include <platform/gui/kxformview.h>
#include <platform/services/interaction.h>
#include <platform/services/message.h>
#include <platform/system/log.h>

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QLabel>
#include <QPagedPaintDevice>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include <functional>

namespace {

const QString kPrinter = QStringLiteral("Printer");

int optionInt(const char* key)
{
    return kxOptionsGlobal::getOptionData(QString::fromLatin1(key), kPrinter).toInt();
}

void setOption(const char* key, const DatenTyp& value)
{
    kxOptionsGlobal::updateOptionData(value, QString::fromLatin1(key), kPrinter);
}

EPA_::ElsterSender& elsterSender()
{
    static EPA_::ElsterSender sender;
    return sender;
}

QString personName(const QString& record, const QString& prefix)
{
    Steuer* steuer = GetSteuerPtr(ProjektIndex::activeIndex());
    const DatenBase* r = steuer ? steuer->findDB(record) : nullptr;
    if (!r)
        return QString();
    auto value = [r](const QString& name) {
        const Variable* v = r->getVar(name);
        return v ? v->value().toQString().trimmed() : QString();
    };
    return QStringLiteral("%1 %2").arg(value(prefix + QStringLiteral("_Vorname")), value(prefix + QStringLiteral("_Name"))).trimmed();
}

} // namespace

// ---------------------------------------------------------------- page tree

kxFviewTreeNode* kx_buildAndInitFviewTree(FormularTypeBase* content)
{
    if (!content || content->pages().isEmpty())
        return nullptr;
    auto* root = new kxFviewTreeNode(nullptr, nullptr, 0);
    Steuer* steuer = GetSteuerPtr(ProjektIndex::activeIndex());
    // A page of a record without form of its own prints the forms below it.
    std::function<void(kxFviewTreeNode*, DatenBase*)> addForms = [&](kxFviewTreeNode* node, DatenBase* record) {
        for (DatenBase* child : record->GetChildlist()) {
            if (kxFormSchemas::schemaFor(child->GetPath())) {
                Identifikator id;
                id.setName(child->GetPath());
                node->addChild(id);
            } else {
                addForms(node, child);
            }
        }
    };
    for (const Identifikator& page : content->pages()) {
        const QString path = kxFormPaths::pathFor(page);
        const QList<DatenBase*> records = steuer ? kxFormPaths::recordsOf(steuer, path) : QList<DatenBase*>();
        if (kxFormSchemas::schemaFor(path) || records.size() != 1)
            root->addChild(page);
        else
            addForms(root, records.first());
    }
    root->selectPersons(optionInt("AuswahlStpfl") != 0, optionInt("AuswahlGatte") != 0);
    return root;
}

// ---------------------------------------------------------------- rendering

QString kx_formPagesHtml(const QList<Identifikator>& pages)
{
    if (pages.isEmpty())
        return QString();
    // The form viewer's own table gives the titles, labels and shown values.
    kxFormView view(nullptr);
    view.showPages(pages);
    const QString stpfl = personName(QStringLiteral("Aa_[M]\\Aa0001_"), QStringLiteral("aa1"));
    const QString gatte = personName(QStringLiteral("Aa_[M]\\Aa0006_"), QStringLiteral("aa6"));
    QString html = QStringLiteral("<h1>Einkommensteuererklärung</h1><p>%1</p>")
                       .arg((gatte.isEmpty() ? stpfl : stpfl + QStringLiteral(" und ") + gatte).toHtmlEscaped());
    QString current;
    bool open = false;
    for (int row = 0; row < view.rowCount(); ++row) {
        auto text = [&](int column) { return view.item(row, column) ? view.item(row, column)->text() : QString(); };
        const QString title = text(0);
        if (!open || title != current) {
            if (open)
                html += QStringLiteral("</table>");
            html += QStringLiteral("<h2>%1</h2><table border=\"1\" cellpadding=\"3\" width=\"100%\">").arg(title.toHtmlEscaped());
            current = title;
            open = true;
        }
        html += QStringLiteral("<tr><td>%1</td><td>%2</td></tr>").arg(text(1).toHtmlEscaped(), text(2).toHtmlEscaped());
    }
    if (open)
        html += QStringLiteral("</table>");
    return html;
}

bool kx_printFormPages(const QList<Identifikator>& pages, QPagedPaintDevice* device, int copies)
{
    const QString one = kx_formPagesHtml(pages);
    if (one.isEmpty() || !device)
        return false;
    QString html = one;
    const QString br = QStringLiteral("<div style=\"page-break-before: always\"></div>");
    for (int i = 1; i < copies; ++i)
        html += br + one;
    kxFormularJustierung::apply(device);
    ElsterPdf::printHtml(html, device);
    return true;
}

// ---------------------------------------------------------------- print dialog

kxPrintDialog::kxPrintDialog(QWidget* parent, bool elsterFirst) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("Drucken und Abgabe"));
    auto* layout = new QVBoxLayout(this);

    auto* kindBox = new QGroupBox(QStringLiteral("Wie möchten Sie die Steuererklärung abgeben?"), this);
    auto* kindLayout = new QVBoxLayout(kindBox);
    m_abgabeart = new QComboBox(kindBox);
    m_abgabeart->addItem(QStringLiteral("Ausdruck auf Papier"), 1);
    m_abgabeart->addItem(QStringLiteral("Elektronisch per ELSTER"), 2);
    m_abgabeart->addItem(QStringLiteral("Elektronisch per ELSTER mit Zertifikat (authentifiziert)"), 4);
    kindLayout->addWidget(m_abgabeart);
    layout->addWidget(kindBox);

    auto* personBox = new QGroupBox(QStringLiteral("Für wen?"), this);
    auto* personLayout = new QVBoxLayout(personBox);
    const QString stpflName = personName(QStringLiteral("Aa_[M]\\Aa0001_"), QStringLiteral("aa1"));
    const QString gatteName = personName(QStringLiteral("Aa_[M]\\Aa0006_"), QStringLiteral("aa6"));
    m_stpfl = new QCheckBox(stpflName.isEmpty() ? QStringLiteral("Steuerpflichtiger") : stpflName, personBox);
    m_gatte = new QCheckBox(gatteName.isEmpty() ? QStringLiteral("Ehegatte") : gatteName, personBox);
    personLayout->addWidget(m_stpfl);
    personLayout->addWidget(m_gatte);
    layout->addWidget(personBox);

    auto* copyBox = new QGroupBox(QStringLiteral("Ausfertigungen"), this);
    auto* copyLayout = new QFormLayout(copyBox);
    m_finanzamt = new QCheckBox(QStringLiteral("für das Finanzamt"), copyBox);
    m_eigene = new QCheckBox(QStringLiteral("für Ihre Unterlagen"), copyBox);
    m_mandant = new QCheckBox(QStringLiteral("für den Mandanten"), copyBox);
    m_anzahl = new QSpinBox(copyBox);
    m_anzahl->setRange(1, 99);
    copyLayout->addRow(m_finanzamt);
    copyLayout->addRow(m_eigene);
    copyLayout->addRow(m_mandant);
    copyLayout->addRow(QStringLiteral("Anzahl:"), m_anzahl);
    layout->addWidget(copyBox);

    m_printerLabel = new QLabel(this);
    layout->addWidget(m_printerLabel);

    auto* buttons = new QDialogButtonBox(this);
    m_ok = buttons->addButton(QStringLiteral("Drucken"), QDialogButtonBox::AcceptRole);
    m_preview = buttons->addButton(QStringLiteral("Vorschau"), QDialogButtonBox::ActionRole);
    m_printer = buttons->addButton(QStringLiteral("Drucker..."), QDialogButtonBox::ActionRole);
    m_update = buttons->addButton(QStringLiteral("Aktualisieren"), QDialogButtonBox::ActionRole);
    m_update->setObjectName(QStringLiteral("printUpdate"));
    m_update->setToolTip(QStringLiteral("Sucht nach Aktualisierungen und zeigt den Dialog mit dem neuen Stand wieder."));
    m_cancel = buttons->addButton(QStringLiteral("Abbrechen"), QDialogButtonBox::RejectRole);
    layout->addWidget(buttons);

    // The choices of the last print.
    const int art = optionInt("Abgabeart");
    const int index = m_abgabeart->findData(elsterFirst && art == 1 ? 2 : art);
    m_abgabeart->setCurrentIndex(index < 0 ? (elsterFirst ? 1 : 0) : index);
    m_stpfl->setChecked(optionInt("AuswahlStpfl") != 0 || optionInt("AuswahlGatte") == 0);
    m_gatte->setChecked(optionInt("AuswahlGatte") != 0);
    m_gatte->setEnabled(!gatteName.isEmpty());
    m_finanzamt->setChecked(optionInt("AusdruckFinanzamt") != 0);
    m_eigene->setChecked(optionInt("AusdruckEigeneUnterlagen") != 0);
    m_mandant->setChecked(optionInt("AusdruckMandant") != 0);
    m_anzahl->setValue(qMax(1, optionInt("AusdruckAnzahl")));

    connect(m_abgabeart, QOverload<int>::of(&QComboBox::currentIndexChanged), this, [this] { updateState(); });
    connect(m_stpfl, &QCheckBox::toggled, this, [this] { updateState(); });
    connect(m_gatte, &QCheckBox::toggled, this, [this] { updateState(); });
    connect(m_ok, &QPushButton::clicked, this, [this] {
        finish(m_abgabeart->currentData().toInt() == 1 ? Drucken : Senden);
    });
    connect(m_preview, &QPushButton::clicked, this, [this] { finish(Vorschau); });
    connect(m_printer, &QPushButton::clicked, this, [this] { finish(Drucker); });
    connect(m_update, &QPushButton::clicked, this, [this] { finish(Aktualisieren); });
    connect(m_cancel, &QPushButton::clicked, this, [this] { done(Abbrechen); });
    updateState();
}

void kxPrintDialog::updateState()
{
    const bool paper = m_abgabeart->currentData().toInt() == 1;
    m_ok->setText(paper ? QStringLiteral("Drucken") : QStringLiteral("Senden"));
    m_ok->setEnabled(m_stpfl->isChecked() || m_gatte->isChecked());
    m_printerLabel->setText(QStringLiteral("Drucker: %1").arg(kxPrinterList::displayName(kxPrinterList::getCurrentPrinter())));
}

void kxPrintDialog::storeOptions() const
{
    setOption("Abgabeart", DatenTyp(unsigned(m_abgabeart->currentData().toInt())));
    setOption("AuswahlStpfl", DatenTyp(m_stpfl->isChecked() ? 1 : 0));
    setOption("AuswahlGatte", DatenTyp(m_gatte->isChecked() ? 1 : 0));
    setOption("AusdruckFinanzamt", DatenTyp(m_finanzamt->isChecked() ? 1 : 0));
    setOption("AusdruckEigeneUnterlagen", DatenTyp(m_eigene->isChecked() ? 1 : 0));
    setOption("AusdruckMandant", DatenTyp(m_mandant->isChecked() ? 1 : 0));
    setOption("AusdruckAnzahl", DatenTyp(m_anzahl->value()));
}

void kxPrintDialog::finish(int answer)
{
    storeOptions();
    done(answer);
}

// ---------------------------------------------------------------- form alignment

namespace {
constexpr int JustierungGrenze = 100;  // tenths of a millimetre
int justierung(const char* key)
{
    return qBound(-JustierungGrenze, optionInt(key), JustierungGrenze);
}
} // namespace

kxFormularJustierung::kxFormularJustierung(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("kxFormularJustierung"));
    setWindowTitle(QStringLiteral("Formularjustierung"));
    auto* layout = new QVBoxLayout(this);
    auto* note = new QLabel(QStringLiteral("Druckt Ihr Drucker die Formulare etwas versetzt, verschieben Sie den Ausdruck "
                                           "hier um bis zu 10 mm. Positive Werte verschieben nach rechts bzw. nach unten."),
                            this);
    note->setWordWrap(true);
    layout->addWidget(note);
    auto* form = new QFormLayout;
    const auto spin = [this](const char* key, const QString& name) {
        auto* box = new QSpinBox(this);
        box->setObjectName(name);
        box->setRange(-JustierungGrenze, JustierungGrenze);
        box->setSuffix(QStringLiteral(" / 10 mm"));
        box->setValue(justierung(key));
        return box;
    };
    m_x = spin("JustierungX", QStringLiteral("justierungX"));
    m_y = spin("JustierungY", QStringLiteral("justierungY"));
    form->addRow(QStringLiteral("Nach rechts:"), m_x);
    form->addRow(QStringLiteral("Nach unten:"), m_y);
    layout->addLayout(form);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Ok)->setText(QStringLiteral("OK"));
    buttons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("Abbrechen"));
    connect(buttons, &QDialogButtonBox::accepted, this, &kxFormularJustierung::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
}

void kxFormularJustierung::accept()
{
    if (!kxOptionsGlobal::updateOptionData(DatenTyp(m_x->value()), QStringLiteral("JustierungX"), kPrinter)
        || !kxOptionsGlobal::updateOptionData(DatenTyp(m_y->value()), QStringLiteral("JustierungY"), kPrinter)) {
        kltMessageError(this, QStringLiteral("Die Formularjustierung konnte nicht gespeichert werden."), false,
                        QStringLiteral("Fehler"));
        return;
    }
    QDialog::accept();
}

QPointF kxFormularJustierung::offsetMm()
{
    return QPointF(justierung("JustierungX") / 10.0, justierung("JustierungY") / 10.0);
}

void kxFormularJustierung::apply(QPagedPaintDevice* device)
{
    const QPointF mm = offsetMm();
    if (!device || mm.isNull())
        return;
    // The page's margins give way: what the forms gain on one side they
    // lose on the other, never below none.
    const QMarginsF m = device->pageLayout().margins(QPageLayout::Millimeter);
    const QMarginsF moved(qMax(0.0, m.left() + mm.x()), qMax(0.0, m.top() + mm.y()), qMax(0.0, m.right() - mm.x()),
                          qMax(0.0, m.bottom() - mm.y()));
    device->setPageMargins(moved, QPageLayout::Millimeter);
}

// ---------------------------------------------------------------- print information

void EPA_::setElsterSender(ElsterSender sender)
{
    elsterSender() = std::move(sender);
}

bool EPA_::hasElsterSender()
{
    return bool(elsterSender());
}

EPA_::EPA_(std::function<FormularTypeBase*(bool)> contentSource) : m_source(std::move(contentSource)) {}

EPA_::~EPA_() = default;

FormularTypeBase* EPA_::getFInhalt(bool refresh)
{
    formContent = m_source ? m_source(refresh) : nullptr;
    return formContent;
}

quint32 EPA_::getOption(quint32 mask, bool) const
{
    quint32 bits = 0;
    if (optionInt("AusdruckMandant"))
        bits |= kxPrintBits::Mandant;
    if (optionInt("AusdruckEigeneUnterlagen"))
        bits |= kxPrintBits::EigeneUnterlagen;
    if (optionInt("AusdruckFinanzamt"))
        bits |= kxPrintBits::Finanzamt;
    const int art = optionInt("Abgabeart");
    if (art == 2)
        bits |= kxPrintBits::Abgabeart2;
    if (art == 4)
        bits |= kxPrintBits::Abgabeart4;
    if (optionInt("AuswahlStpfl"))
        bits |= kxPrintBits::Stpfl;
    if (optionInt("AuswahlGatte"))
        bits |= kxPrintBits::Gatte;
    return bits & mask;
}

void EPA_::restoreOptions(quint32 bits)
{
    const unsigned art = (bits & kxPrintBits::Abgabeart4) ? 4u : (bits & kxPrintBits::Abgabeart2) ? 2u : 1u;
    setOption("Abgabeart", DatenTyp(art));
    setOption("AuswahlStpfl", DatenTyp((bits & kxPrintBits::Stpfl) ? 1 : 0));
    setOption("AuswahlGatte", DatenTyp((bits & kxPrintBits::Gatte) ? 1 : 0));
    setOption("AusdruckEigeneUnterlagen", DatenTyp((bits & kxPrintBits::EigeneUnterlagen) ? 1 : 0));
    setOption("AusdruckFinanzamt", DatenTyp((bits & kxPrintBits::Finanzamt) ? 1 : 0));
    setOption("AusdruckMandant", DatenTyp((bits & kxPrintBits::Mandant) ? 1 : 0));
}

int EPA_::printDialog(QWidget* parent, FormularTypeBase* content, bool elsterFirst)
{
    formContent = content;
    if (!content || content->pages().isEmpty())
        return -1;
    kxPrintDialog dialog(parent, elsterFirst);
    const int answer = KltServices::Interaction::execDialog(&dialog, KltServices::Interaction::Kind::Print);
    // A new choice of persons makes a new page tree.
    m_tree.reset(kx_buildAndInitFviewTree(content));
    if (answer != kxPrintDialog::Senden)
        return answer;
    const BesitzerType person = optionInt("AuswahlStpfl") && optionInt("AuswahlGatte") ? BESITZER_BEIDE
                                : optionInt("AuswahlGatte")                            ? BESITZER_EHEGATTE
                                                                                       : BESITZER_STPFL;
    if (!elsterSender()) {
        KLT_LOG_ASSERT(QStringLiteral("EPA_::printDialog: keine ELSTER-Übermittlung eingerichtet"));
        return 0;
    }
    elsterSender()(parent, person);
    return 3;
}
