// The income-tax computation of the program: registered with the case slots
// and the form viewer at start-up, marked as needed when the case's data
// changed.
#include <mainapp/window/taxcomputation.h>

#include <platform/casefile/casetakeover.h>
#include <platform/core/datenbase.h>
#include <platform/core/globalinst.h>
#include <platform/expressions/parserreplace.h>
#include <platform/expressions/parserstruct.h>
#include <platform/elster/ericdatacontainer.h>
#include <platform/core/kxformfield.h>
#include <platform/gui/softhyphens.h>
#include <platform/gui/viewers.h>
#include <platform/core/identifikator.h>
#include <platform/taxcalc/lohnsteuerbeide.h>
#include <platform/taxcalc/zeigesteuer.h>

#include <QBoxLayout>
#include <QFile>
#include <QRegularExpression>
#include <QStackedWidget>
#include <QTextBrowser>

#include <algorithm>

namespace QuonTaxCalc {

void registerSteuerberechnung()
{
    ZeigeSteuer::install();
    // With "UseEDC" 1 the computation reads the case through its ELSTER data set.
    ZeigeSteuer::setElsterWerteHook(
        [](ProjektIndex slot) { return kltERiCDataContainer::ofCase(slot).werteNachPfad(); });
    // The computation view shows the sheet the computation writes.
    kxFormPaths::registerForm(2553, kx_steuerberechnungBlattPfad());
    // Entries the computation leaves aside are named as the forms name them.
    ZeigeSteuer::setFeldTitelHook([](const QString& pfad, const DatenTyp& wert) {
        QString record, field;
        Varlist::SeparatePath(pfad, record, field, QLatin1Char('\\'), true);
        const kxRecordSchema* schema = kxFormSchemas::schemaFor(record);
        const kxFieldSchema* f = schema ? schema->field(field) : nullptr;
        if (!f)
            return QString();
        return QStringLiteral("%1 – %2: %3").arg(schema->title, f->label, kxFieldCheck::formatDisplay(*f, wert));
    });
    // A takeover of last year's case keeps that year's result for the
    // comparison with the previous year.
    kx_setVorjahresHook([](Steuer* fall) { ZeigeSteuer::merkeVorjahresergebnis(fall); });
}

void markBerechnungNoetig()
{
    if (ZeigeSteuer* zs = ProjektIndex::activeIndex().getSteuerberechnungPtr())
        zs->setBerechnungNoetig(true);
    // The wage-tax computation is made anew from the changed data.
    KLT::global::getLohnsteuerberechnungPtr_global(true, ProjektIndex::activeIndex());
}

namespace {
// The texts of the computation view count years from the program's tax
// year: it is that of the case the view shows.
void steuerjahrDesFalls()
{
    if (Steuer* fall = GetSteuerPtr(ProjektIndex::activeIndex()); fall && fall->getSteuerjahr())
        GlobalInst::instance().setSteuerjahr(fall->getSteuerjahr());
}
} // namespace

bool computeActiveCase()
{
    steuerjahrDesFalls();
    ZeigeSteuer* zs = ProjektIndex::activeIndex().getSteuerberechnungPtr();
    return zs && zs->SteuerBerechnung(true);
}

QString ergebnistext()
{
    ZeigeSteuer* zs = ProjektIndex::activeIndex().getSteuerberechnungPtr();
    Steuer* fall = GetSteuerPtr(ProjektIndex::activeIndex());
    if (!zs || !fall || !zs->SteuerBerechnung(true))
        return QString();
    steuerjahrDesFalls();
    QFile file(QStringLiteral(":/quon/steuerberechnung_ergebnis.html"));
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    QString vorlage = QString::fromUtf8(file.readAll());
    // The lines of the previous year show only when the case keeps its
    // result (from the takeover of last year's case).
    const int jahr = fall->getSteuerjahr() ? fall->getSteuerjahr() : GlobalInst::instance().getSteuerjahr();
    if (!kx_vorjahresergebnis(fall, jahr - 1, QStringLiteral("ZahlungErstattungAbschlusszahlung"))) {
        QStringList zeilen = vorlage.split(QLatin1Char('\n'));
        zeilen.erase(std::remove_if(zeilen.begin(), zeilen.end(),
                                    [](const QString& z) { return z.contains(QLatin1String("$GETVORJAHR(")); }),
                     zeilen.end());
        vorlage = zeilen.join(QLatin1Char('\n'));
    }
    parseStruct ps(fall);
    return kx_macroPlain(kx_replaceMacroText(vorlage, &ps, nullptr));
}

void updateErgebnistext(FormularApp* viewer)
{
    if (!viewer)
        return;
    bool rechnung = false;
    bool nurRechnung = !viewer->getLastPages().isEmpty();
    for (const Identifikator& id : viewer->getLastPages()) {
        // The income-tax result, not above the wage-tax sheet (also form 2553).
        const bool ergebnis = id.getFormNr() == 2553 && id.getName() != kx_lohnsteuerBlattPfad();
        rechnung = rechnung || ergebnis;
        nurRechnung = nurRechnung && ergebnis;
    }
    auto* text = viewer->findChild<QTextBrowser*>(QStringLiteral("steuerergebnis"));
    // The computation's page has no fields of its own: its result takes the
    // page's room instead of an empty form below it.
    auto* seiten = viewer->findChild<QStackedWidget*>(QString(), Qt::FindDirectChildrenOnly);
    if (seiten)
        seiten->setVisible(!(rechnung && nurRechnung));
    if (!rechnung) {
        if (text)
            text->hide();
        return;
    }
    if (!text) {
        auto* layout = qobject_cast<QBoxLayout*>(viewer->layout());
        if (!layout)
            return;
        text = new QTextBrowser(viewer);
        text->setObjectName(QStringLiteral("steuerergebnis"));
        text->setOpenLinks(false);
        // Words break only between them and at their joints (the table of
        // prepayments squeezed its headings and labels letter by letter).
        text->setWordWrapMode(QTextOption::WordWrap);
        // The narrow page keeps its room for the table's columns.
        text->document()->setDocumentMargin(2);
        // The text fits the width; the layout's rounding of a table may
        // leave a pixel over, never worth a scroll bar.
        text->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        // Between the title and the steps.
        layout->insertWidget(1, text);
    }
    // An amount's span keeps it on one line, as the report texts mean it (the
    // rich text keeps a cell's lines whole, not a span's); a label may wrap.
    QString html = ergebnistext();
    static const QRegularExpression amountCell(QStringLiteral("<td style=\"([^\"]*)\"><span style=\"whitespace-nowrap\">"));
    html.replace(amountCell, QStringLiteral("<td style=\"\\1white-space:nowrap;\"><span>"));
    // Long compounds in the tables' cells ("Sondervorauszahlung") may break
    // at their joints, so that the table of prepayments fits the page's width.
    static const QRegularExpression cell(QStringLiteral("<td[^>]*>(.*?)</td>"),
                                         QRegularExpression::DotMatchesEverythingOption);
    QString hyphened;
    int from = 0;
    for (auto it = cell.globalMatch(html); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        hyphened += html.midRef(from, m.capturedStart(1) - from) + kxSoftHyphens(m.captured(1));
        from = m.capturedEnd(1);
    }
    html = hyphened + html.midRef(from);
    text->setHtml(html.isEmpty() ? QStringLiteral("<p>Für diesen Fall liegt keine Steuerberechnung vor.</p>") : html);
    if (auto* layout = qobject_cast<QBoxLayout*>(viewer->layout()))
        layout->setStretchFactor(text, nurRechnung ? 1 : 0);
    text->show();
}

bool computeLohnsteuerActiveCase()
{
    ZeigeLohnsteuer* zl = KLT::global::getLohnsteuerberechnungPtr_global(false, ProjektIndex::activeIndex());
    return zl && zl->LohnsteuerBerechnung();
}

Identifikator* lohnsteuerSeite()
{
    auto* id = new Identifikator(2553, 0, BESITZER_BEIDE, 1, 0);
    id->setName(kx_lohnsteuerBlattPfad());
    id->setTitel(QStringLiteral("Lohnsteuerberechnung"));
    return id;
}

} // namespace QuonTaxCalc
