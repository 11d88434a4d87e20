// The objection data for ELSTER and the sending service, built from the
// objection letter the case holds.
#include "bescheidpruefungwizarddata.h"

#include <platform/cloud/kltabataxcore.h>
#include <platform/elster/elstertaxcore.h>
#include <platform/forms/bescheidtabellen.h>
#include <platform/system/log.h>

#include <QMap>
#include <QTextDocument>

namespace {
// Reported with the line number of an assert; bescheidpruefungbrief.cpp uses the same string.
const char* const SourceFile = "services/bescheidpruefung/wizards/bescheidpruefungwizarddata";

// A reason from an HTML text; nothing for a text without visible words.
void addGrund(const QString& bezug, const QString& html, QList<ElsterAPI::BegruendungItem>& gruende, int* anzahl)
{
    // Spares the HTML parsing for blank texts. Markup without words, such as a lone break, passes
    // here and is caught by the second test on the plain text.
    if (html.simplified().isEmpty())
        return;
    QTextDocument doc;
    doc.setHtml(html);
    const QString text = doc.toPlainText();
    if (text.trimmed().isEmpty())
        return;
    gruende.append({bezug, text});
    if (anzahl)
        ++*anzahl;
}
} // namespace

namespace KLT {

// Orders the points by the position kept in the table. Positions 2, 0 and -1 for A, B and C give
// B, A, C. Without a table the order stays as it was filed.
QVector<QPair<QString, QString>> BescheidpruefungWizardData::getSortierteEinsprueche() const
{
    const QVector<QPair<QString, QString>> kopie = m_einsprueche;
    Bds003_* table = getBds003();
    if (!table)
        return kopie;
    // The map does the sorting, as it is iterated by ascending key. It holds one name per
    // position, so the positions have to be distinct.
    QMap<int, QString> platziert;
    QVector<QPair<QString, QString>> ohnePlatz;
    for (const auto& pair : kopie) {
        const TBescheidWerte* w = table->getWerte(pair.first);
        if (!w) {
            // A point unknown to the table is logged and left out of the result.
            klt_logAssert(SourceFile, __LINE__, QStringLiteral("Variable nicht gefunden: %1").arg(pair.first));
            continue;
        }
        if (w->einspruchPosition() >= 0)
            platziert.insert(w->einspruchPosition(), w->name());
        else
            ohnePlatz.append(pair);
    }
    QVector<QPair<QString, QString>> out;
    for (const QString& name : platziert)
        for (const auto& pair : kopie)
            if (pair.first == name) {
                // Takes the first pair with that name and stops, so a repeated pair is not added
                // twice for one position.
                out.append(pair);
                break;
            }
    return out + ohnePlatz;
}

kltElsterEinspruchData BescheidpruefungWizardData::getElsterEinspruchData(int* anzahl)
{
    // addGrund only counts up, so the counter has to start at zero here.
    if (anzahl)
        *anzahl = 0;
    QList<ElsterAPI::BegruendungItem> gruende;
    QVector<QPair<QString, QString>> alternativen;
    const QString einleitung = getEinleitung(&alternativen);
    // The standard opening says nothing beyond the objection itself, so it is sent only if the
    // text differs from it. The comparison is exact, breaks included.
    if (einleitung != getStandardEinleitung())
        addGrund(QStringLiteral("Allgemein"), einleitung, gruende, anzahl);
    Bds003_* table = getBds003();
    for (const auto& pair : getSortierteEinsprueche()) {
        if (!table)
            break;
        const TBescheidWerte* w = table->getWerte(pair.first);
        if (!w) {
            klt_logAssert(SourceFile, __LINE__, QStringLiteral("Variable nicht gefunden: %1").arg(pair.first));
            continue;
        }
        // The parts of a point become separate reasons under the same title. They stand between
        // the opening and the closing, as in the letter.
        for (const QString& teil : w->einspruchText().split(QStringLiteral("<EINSPRUCHSEPERATOR>")))
            addGrund(pair.second.simplified(), teil, gruende, anzahl);
    }
    QVector<QPair<QString, QString>> gruesse;
    const QString grussformel = getGrussformel(&gruesse);
    // The closing is treated like the opening: only a changed one is sent, as the last reason.
    if (grussformel != getStandardGrussformel())
        addGrund(QStringLiteral("Abschluss"), grussformel, gruende, anzahl);
    kltElsterEinspruchData data(BesitzerType(m_besitzer), getElsterSteuernummer(), m_bescheiddatum.toQDate(), gruende,
                                m_adv);
    data.setAuthentifiziert(false);
    return data;
}

kltABAEinspruchData BescheidpruefungWizardData::getABAEinspruchData(int* anzahl)
{
    // Built from the ELSTER data, so both ways of sending carry the same reasons in the same
    // order, and anzahl is counted there. Only the container of the reasons changes.
    const kltElsterEinspruchData elster = getElsterEinspruchData(anzahl);
    QList<QPair<QString, QString>> gruende;
    for (const ElsterAPI::BegruendungItem& g : elster.getGruende())
        gruende.append({g.titel, g.text});
    return kltABAEinspruchData(int(elster.getBesitzer()), getElsterSteuernummer(), elster.getBescheiddatum(), gruende,
                               elster.isAussetzung());
}

} // namespace KLT
