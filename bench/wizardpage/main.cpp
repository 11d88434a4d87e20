// Build time of a topic page: readXml of a generated page with 300 on/off
// toggles in groups (each with a macro text and a hide condition), against
// parsing the same text with QDomDocument alone.
#include <platform/core/datenbase.h>
#include <platform/gui/zwindialog.h>

#include <QApplication>
#include <QDomDocument>
#include <QElapsedTimer>
#include <QTextStream>

namespace {

// Builds the page from two strings that grow side by side: the definitions of paragraphs and
// controls, and the layout that refers to them by name. 300 toggles give 15 groups of 20, named
// duePara0, duePara20 and so on up to duePara280.
QString topicPage(int toggles)
{
    QString controls, layout;
    for (int i = 0; i < toggles; ++i) {
        if (i % 20 == 0) {
            // At i = 0 no paragraph is open yet. Later groups close the one before them, and the
            // last is closed after the loop.
            if (i)
                layout += QStringLiteral("</para>\n");
            controls += QStringLiteral("<paragraph name=\"duePara%1\">\n  <titel><![CDATA[Gruppe %1]]></titel>\n"
                                       "</paragraph>\n").arg(i);
            layout += QStringLiteral("<para name=\"duePara%1\">\n").arg(i);
        }
        // The control ids run from 200 upwards, so 300 toggles take 200 to 499 without a
        // duplicate. The index in varname has to match the layout row below and the variables the
        // record gets in main.
        controls += QStringLiteral("<control varname=\"due_Navibutton[%1]\" ctrltype=\"kxOnOffToggle\" ctrlid=\"%2\" "
                                   "datatype=\"BOOL_TYPE\" enable=\"true\">\n"
                                   "  <text><![CDATA[<b>Thema %1</b> <div style=\"padding-left: 15px;\">"
                                   "$IF(get(due_UebernehmeFrau)==0;Mann;Beide)</div>]]></text>\n"
                                   "  <condition action=\"hide\"><![CDATA[get(due_UebernehmeStpfl) == 0]]></condition>"
                                   "</control>\n").arg(i).arg(200 + i);
        layout += QStringLiteral("<row>\n  <ctrl varname=\"due_Navibutton[%1]\" col=\"max\" />\n</row>\n").arg(i);
    }
    layout += QStringLiteral("</para>\n");
    // Both texts go in through a single arg call, which does not search the inserted text for
    // further placeholders as chained calls would.
    return QStringLiteral("<?xml version='1.0' encoding='UTF-8'?>\n<main>\n<dialog zwinname=\"DUWizzardPage02\" "
                          "name=\"DUWizzardPage02\"><title>Themen</title>\n%1<layout col=\"default\">\n%2</layout>\n"
                          "</dialog>\n</main>\n").arg(controls, layout);
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QTextStream out(stdout);
    const QString text = topicPage(300);
    // Holds what the page's expressions ask for. With due_UebernehmeStpfl at 1 the hide condition
    // is false, so the toggles stay visible; with due_UebernehmeFrau at 0 the $IF picks "Mann".
    DatenBase record(QStringLiteral("DUWizzardData"));
    record.addVar(QStringLiteral("due_UebernehmeStpfl"), DatenTyp(1));
    record.addVar(QStringLiteral("due_UebernehmeFrau"), DatenTyp(0));
    // One indexed value per toggle; the 300 has to agree with the number passed to topicPage.
    for (int i = 0; i < 300; ++i)
        record.addVar(QStringLiteral("due_Navibutton"), DatenTyp(true), i);

    const int rounds = 5;
    QElapsedTimer t;
    t.start();
    for (int r = 0; r < rounds; ++r) {
        QDomDocument doc;
        doc.setContent(text);
    }
    const double domMs = t.nsecsElapsed() / 1e6 / rounds;

    double pageMs = 0;
    for (int r = 0; r < rounds; ++r) {
        // A new page for each round, so no round finds widgets left by the one before. Building it
        // and attaching the record stay outside the measured time, since the timer restarts after
        // them.
        zWinDialog page(nullptr, zResId(31262));
        page.SetEditDaten(&record);
        t.restart();
        const bool ok = page.readXml(text, true);
        pageMs += t.nsecsElapsed() / 1e6;
        // A failed read still adds its time to the mean, so the figure counts only when this
        // message does not appear.
        if (!ok)
            out << "readXml failed: " << page.xmlError() << '\n';
    }
    pageMs /= rounds;
    out << "page text: " << text.size() << " characters, 300 toggles\n";
    out << "QDomDocument alone: " << QString::number(domMs, 'f', 2) << " ms\n";
    out << "readXml (widgets bound and evaluated): " << QString::number(pageMs, 'f', 2) << " ms\n";
    out << "target: under 100 ms\n";
    return 0;
}
