/*
 * Lists assessment values that are empty or zero and shows them to the developer. The collecting
 * function needs no window and returns plain lines; the slot runs it on the active case and only
 * chooses between a hint and the list.
 */
#include <mainapp/filing/bescheidwertcheck.h>

#include <mainapp/window/kxqvkmainwindow.h>
#include <platform/core/datenbase.h>
#include <platform/elster/elsterbds.h>
#include <platform/services/message.h>

#include <QTextDocument>

QStringList kx_falscheBescheidwerte(ProjektIndex caseIndex)
{
    QStringList lines;
    const Steuer* steuer = GetSteuerPtr(caseIndex);
    if (!steuer || !steuer->findDB(QStringLiteral("Losst_[M]")))
        return lines;
    for (int person = 0; person < 2; ++person) {
        const ElsterBDSListe_ liste(caseIndex, person);
        // A person without a list, without assessments or without a current one (negative number)
        // is passed over; the current assessment is fetched only after these checks.
        if (!liste.isValid() || liste.count() <= 0 || liste.GetAktuellerBescheidNr() < 0)
            continue;
        const ElsterBDS bds = liste.GetAktuellerBescheid();
        for (const auto& record : bds.getData().werte) {
            // Explanation records are left out whatever their text, so an empty one is not
            // reported.
            if (record.first.startsWith(QLatin1String("Erlaeuterung")))
                continue;
            if (record.second.isEmpty() || record.second == QLatin1String("0"))
                lines << QStringLiteral("%1 - Nummer: %2 WertText: %3")
                             .arg(person == 0 ? QStringLiteral("Mann") : QStringLiteral("Frau"), record.first, record.second);
        }
    }
    return lines;
}

void kxQvkMainWindow::checkELSTERBescheid()
{
    const QStringList lines = kx_falscheBescheidwerte(ProjektIndex::activeIndex());
    if (lines.isEmpty()) {
        Hinweis(this, QStringLiteral("Keine Nummern mit leerem WertText oder WertText==0 vorhanden."), QStringLiteral("Hinweis"));
        return;
    }
    QString text = lines.join(QLatin1Char('\n'));
    // The numbers come from the tax office: never read as markup.
    if (Qt::mightBeRichText(text))
        text = text.toHtmlEscaped().replace(QLatin1Char('\n'), QLatin1String("<br>"));
    KltServices::Message::message(this, QStringLiteral("Falsche Bescheidwerte"), text);
}
