// Evaluation speed of the form engine: expressions and macro texts per
// second over a case with a child record, on the kind of texts the summary
// boxes and interview pages use.
#include <platform/core/datenbase.h>
#include <platform/expressions/parserexpression.h>
#include <platform/expressions/parserreplace.h>
#include <platform/expressions/parserstruct.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTextStream>

#include <memory>

namespace {

// Builds a small case in memory, one person and three children, by asking the tree for each record
// by path with the create flag set. The caller owns the tree. The records and field names have to
// match the paths used by schoolFeeBox() and by the expressions in main().
std::unique_ptr<DatenBase> buildCase()
{
    auto root = std::make_unique<DatenBase>(QStringLiteral("Steuer"));
    DatenBase* aa = root->GetDB(QStringLiteral("Aa_[M]\\Aa0001_"), true);
    aa->addVar(QStringLiteral("aa1_Name"))->setValue(DatenTyp(QStringLiteral("Muster")));
    aa->addVar(QStringLiteral("aa1_Geburtsdatum"))->setValue(DatenTyp(zDate(3, 4, 1970)));
    aa->addVar(QStringLiteral("aa1_beideEintragen"))->setValue(DatenTyp(1));
    // The children are numbered 1 to 3, the same range of n that perSecond() hands to its
    // callback.
    for (int n = 1; n <= 3; ++n) {
        DatenBase* ki = root->GetDB(QStringLiteral("Ki_[M]\\Ki0000_\\Ki0001_{%1}").arg(n), true);
        // Child 2 has no first name, so its box takes the "das 2. Kind" branch of the name
        // condition while the other two read the name.
        ki->addVar(QStringLiteral("ki1_Vorname"))->setValue(DatenTyp(n == 2 ? QString() : QStringLiteral("Lena")));
        ki->addVar(QStringLiteral("ki1_hatKinderfreibetrag"))->setValue(DatenTyp(1));
        ki->addVar(QStringLiteral("ki1_hatSchulgeld"))->setValue(DatenTyp(1));
        // 1,200, 2,400 and 3,600 euros for children 1 to 3. None is zero, so the fee conditions
        // end in the branch that shows the amount.
        ki->addVar(QStringLiteral("ki1_Schulgeld"))->setValue(DatenTyp(EuroType::fromCents(120000 * n)));
    }
    return root;
}

// The school-fee summary box for child N, as the dialog page gets it.
QString schoolFeeBox(int n)
{
    // The path ends with a backslash so that a field name can follow %1 directly in the template.
    const QString p = QStringLiteral("Ki_[M]\\Ki0000_\\Ki0001_{%1}\\").arg(n);
    // The first arg() puts the path in for every %1, the second then finds %2 as the lowest marker
    // left and puts in the child's number. The percent signs of the widths are followed by a
    // quote, not a digit, so arg() leaves them as they are.
    return QStringLiteral(
               "<table width=\"100%\">\n"
               "   <tr>\n      <td width=\"85%\">\n"
               "         <b>Schulgeld für $IF(get(%1ki1_Vorname)!=;$GET(%1ki1_Vorname);das %2. Kind)</b>\n"
               "      </td>\n      <td width=\"15%\">\n      </td>\n   </tr>\n"
               "   <tr>\n      <td width=\"85%\">\n"
               "         $IF(get(%1ki1_hatKinderfreibetrag)==0;\n"
               "            Die Voraussetzungen für einen Ansatz von Schulgeld sind nicht erfüllt.;\n"
               "            $IF(get(%1ki1_hatSchulgeld)==0 || get(%1ki1_Schulgeld)==0;\n"
               "               Es wurde kein Schulgeld gezahlt, das steuerlich anerkannt wird.;\n"
               "               Die eingetragenen Aufwendungen betragen\n"
               "         ))\n"
               "      </td>\n      <td align=\"right\" valign=\"bottom\" width=\"15%\">\n"
               "         $IF(get(%1ki1_hatKinderfreibetrag)!=0 && get(%1ki1_hatSchulgeld)!=0 && get(%1ki1_Schulgeld)!=0;\n"
               "            <nobr>$GET(%1ki1_Schulgeld) $CUR</nobr>\n"
               "         )\n"
               "      </td>\n   </tr>\n"
               "   <tr>\n      <td colspan=\"2\" align=\"right\">\n"
               "         $DLGSUB(AA[M]\\KI0000\\KI0001{%2},<span style=\"white-space:nowrap\">zum Kind $des_STEUERPFLICHTIGEN</span>)\n"
               "      </td>\n   </tr>\n</table>\n")
        .arg(p)
        .arg(n);
}

// Calls f for at least a second with n going round 1, 2, 3 and returns the calls per second. The
// results are added to sink, which main() prints, so the calls cannot be dropped as unused work.
template <typename F>
double perSecond(F&& f, int& sink)
{
    QElapsedTimer t;
    t.start();
    qint64 runs = 0;
    // The clock is read once per 200 calls, which keeps its cost out of the figure.
    while (t.elapsed() < 1000) {
        for (int i = 0; i < 200; ++i)
            sink += f(int(runs++ % 3) + 1);
    }
    // Divides by the time really taken, since the last batch may run past the second: 5,000 calls
    // in 1,250 ms give 4,000 per second.
    return runs * 1000.0 / double(t.elapsed());
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    auto root = buildCase();
    // The parser works on the tree through a raw pointer. root is declared first and so outlives
    // it. The path names the record whose fields the first two expressions use without a path.
    parseStruct ps(root.get(), QStringLiteral("Aa_[M]\\Aa0001_"));
    QTextStream out(stdout);
    int sink = 0;

    // Has to keep three entries, as n - 1 below runs from 0 to 2.
    const QStringList expressions = {
        QStringLiteral("get(aa1_Geburtsdatum)!=badDate()"),
        QStringLiteral("get(aa1_beideEintragen)==1"),
        QStringLiteral("get(Ki_[M]\\Ki0000_\\Ki0001_{2}\\ki1_hatKinderfreibetrag)!=0 && "
                       "get(Ki_[M]\\Ki0000_\\Ki0001_{2}\\ki1_hatSchulgeld)!=0 && "
                       "get(Ki_[M]\\Ki0000_\\Ki0001_{2}\\ki1_Schulgeld)!=0"),
    };
    const double expr = perSecond([&](int n) { return kx_execute(expressions.at(n - 1), &ps); }, sink);

    // The texts are put together before the clock starts, so only the replacement is timed.
    QStringList boxes;
    for (int n = 1; n <= 3; ++n)
        boxes << schoolFeeBox(n);
    const double macro = perSecond([&](int n) { return kx_replaceMacroText(boxes.at(n - 1), &ps, nullptr).size(); }, sink);

    // Without a dollar sign there is nothing to replace, so this shows what a text costs merely by
    // being passed through.
    const QString plain = QStringLiteral("Ein Formulartext ohne Makros, wie ihn die meisten Felder haben.");
    const double none = perSecond([&](int) { return kx_replaceMacroText(plain, &ps, nullptr).size(); }, sink);

    out << "form engine (" << kxFormEngine::replaceTable().count() << " macros in the table)\n";
    out << QStringLiteral("expressions per second:             %1\n").arg(expr, 0, 'f', 0);
    // The length comes from the first box, and the other two are as long because their numbers
    // also have one digit. The counts of macros, conditions and reads are fixed words here and
    // have to be changed by hand with the template.
    out << QStringLiteral("summary-box texts per second:       %1 (%2 characters, 9 macros, 4 conditions with 7 data reads each)\n")
               .arg(macro, 0, 'f', 0)
               .arg(boxes.first().size());
    out << QStringLiteral("texts without macros per second:    %1\n").arg(none, 0, 'f', 0);
    out << "(checksum " << sink << ")\n";
    return 0;
}
