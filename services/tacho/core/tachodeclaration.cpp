/*
 * Turns a list of tacho lines into page XML by looking up the lines' values in a declaration's
 * data object. A caller takes the model from tachoDeclarationLines and the object from
 * tachoDeclarationObject, then hands both, with a computed result, to tachoDeclarationPage. That
 * function makes a single pass in which two values carry over from line to line: the next free
 * grid row and whether the current block is hidden. Table cells are fetched through tableCell,
 * other values directly from the object.
 */
#include "tachodeclaration.h"

#include <platform/core/datenbase.h>
#include <platform/core/eurotype.h>
#include <platform/core/projektindex.h>
#include <platform/expressions/parserexpression.h>
#include <platform/system/log.h>
#include <platform/system/testflags.h>

#include <QStringList>

namespace KLT {

namespace {

bool isText(int type) { return type == DatenTyp::QSTRING_TYPE || type == DatenTyp::ZSTRING_TYPE; }

// A table is a child list of the data object named like the variable: its
// children are the rows, the variables of a row the cells in order. The sum
// row holds the column sums.
bool tableCell(Varlist* data, const QString& name, int rowIndex, int column, QString& text, double& number,
               bool& textCell)
{
    // On success exactly one of text and number is filled, and textCell tells the caller which one
    // to read.
    Varlist* table = data->resolve(name);
    if (!table || column < 0)
        return false;
    const int rows = table->childCount();
    // Row -1 asks for the column sum, so "-1" with column 2 adds the third cell of the rows. Text
    // cells and rows too short for the column are passed over. If no numeric cell is found the
    // result is false, which keeps a missing column apart from a sum of 0.
    if (rowIndex == -1) {
        if (rows == 0)
            return false;
        number = 0.0;
        textCell = false;
        bool any = false;
        for (int r = 0; r < rows; ++r) {
            const auto& cells = table->childAt(r)->variables();
            if (column < int(cells.size()) && !isText(cells[column]->getTyp())) {
                number += cells[column]->toDouble(nullptr);
                any = true;
            }
        }
        return any;
    }
    if (rowIndex < 0 || rowIndex >= rows)
        return false;
    const auto& cells = table->childAt(rowIndex)->variables();
    if (column >= int(cells.size()))
        return false;
    textCell = isText(cells[column]->getTyp());
    if (textCell)
        text = cells[column]->toQString(0, QString());
    else
        number = cells[column]->toDouble(nullptr);
    return true;
}

} // namespace

QVector<TachoLine> tachoDeclarationLines(const QString& name)
{
    // readDefinition appends, so the result entry has to follow it to end up below the
    // definition's lines.
    QVector<TachoLine> lines;
    TachoData::readDefinition(&lines, name);
    lines.append(TachoLine::fresh(TachoLine::Result));
    return lines;
}

Varlist* tachoDeclarationObject(const QString& path, const QString& className)
{
    Steuer* steuer = GetSteuerPtr(ProjektIndex::activeIndex());
    if (!steuer)
        return nullptr;
    // An object of another class is treated like a missing one, and the page then shows its
    // no-data text.
    DatenBase* object = steuer->GetDB(path, false, true, false, false);
    return object && object->getClassName() == className ? object : nullptr;
}

QString tachoDeclarationPage(const QVector<TachoLine>& lines, Varlist* data, const TachoDeclarationResult& result,
                             const char* source)
{
    TachoPageWriter page(QStringLiteral("Steuertacho"), 10);
    if (!data) {
        page.label(QStringLiteral("label_fehler"), QString(), 0, 0, 0,
                   tachoBold(QStringLiteral("Sie haben noch keine Daten erfasst.")));
        return page.finish();
    }
    const bool showAll = KLT::global::kx_getTestFlags() & TESTFLAG_SHOW_ALL_TACHO;
    // The row advances only when something is written, so hidden or empty lines leave no gap in
    // the grid or in the numbered label names.
    int row = 0;
    bool hidden = false;
    // The copy shares the vector's data, and the loop keeps walking these entries even if the
    // caller's list is reassigned while a condition is evaluated.
    const QVector<TachoLine> copy = lines;
    for (const TachoLine& line : copy) {
        switch (line.type) {
        case TachoLine::Result:
            // The hairline takes the current row and both labels the one below, hence the step of
            // 2. The text spans columns 0 and 1, the amount stands in column 2. The result is
            // written whatever the hidden state is.
            page.hairline(row, 3);
            page.label(QStringLiteral("label_erg_text"), QString(), row + 1, 0, 2,
                       tachoBold(result.backPayment ? QStringLiteral("Nachzahlung") : QStringLiteral("Erstattung")));
            page.label(QStringLiteral("label_erg_aktuell"), QStringLiteral("right"), row + 1, 2, 0,
                       TachoPageWriter::noWrap(tachoBold(moneyText(result.amount))));
            row += 2;
            break;
        case TachoLine::BlockBegin: {
            const QString condition = line.text(TachoLine::Condition);
            // An empty condition is not evaluated and leaves the block visible; otherwise a value
            // of 0 hides it. The state is a single flag, not a stack, so a further block begin
            // replaces it.
            hidden = !condition.isEmpty() && kx_execute(condition, nullptr) == 0;
            if (showAll)
                hidden = false;
            break;
        }
        case TachoLine::BlockEnd:
        case TachoLine::Hairline:
            // The hidden state is still that of the ending block here. It must be tested before
            // the reset below, or a hidden block would leave its closing hairline on the page.
            if (!hidden && (line.type == TachoLine::Hairline || line.flag(TachoLine::HairlineFlag))) {
                page.hairline(row, 3);
                page.separator(QStringLiteral("sep_hairline"), row + 1,
                               QStringLiteral("$TR(OverviewPage_Seperator_Height)"), 3);
                row += 2;
            }
            if (line.type == TachoLine::BlockEnd)
                hidden = false;
            break;
        case TachoLine::Headline:
            if (hidden)
                break;
            page.label(QStringLiteral("label_headline%1_text").arg(row), QString(), row, 0, 3,
                       tachoBold(line.text(TachoLine::Text)));
            ++row;
            break;
        default: {
            if (hidden)
                break;
            // A line appears if it is forced, has a non-empty text or a non-zero number, or if the
            // show-all test flag is set. A value that cannot be found gets no help from that flag:
            // only a forced line is then written, with an empty amount.
            bool shown = line.flag(TachoLine::ForceShow);
            const int places = line.flag(TachoLine::ZweiNachkommastellen) ? 2 : 0;
            const bool sum = line.type == TachoLine::Sumline;
            const QString on = sum ? QStringLiteral("$SEMIBOLD_ON()") : QString();
            const QString off = sum ? QStringLiteral("$SEMIBOLD_OFF()") : QString();
            QString name = line.text(TachoLine::Variable);
            int rowIndex = 0;
            int column = 0;
            bool table = false;
            if (line.flag(TachoLine::TableValue)) {
                const QStringList parts = name.split(QLatin1Char(','));
                // The variable text has the form name,row,column: "T,-1,2" reads the sum of column
                // index 2 in table T, "T,0,1" the second cell of its first row.
                if (parts.size() == 3) {
                    name = parts.at(0);
                    rowIndex = parts.at(1).toInt();
                    column = parts.at(2).toInt();
                    table = true;
                } else {
                    klt_logAssert(source, 217, QStringLiteral("Ungültige Anzahl an Parametern!"));
                }
            }
            QString valueText;
            bool have = false;
            bool textValue = false;
            QString text;
            double number = 0.0;
            if (table) {
                have = tableCell(data, name, rowIndex, column, text, number, textValue);
            } else if (Variable* v = data->getVar(name, QString(), false)) {
                have = true;
                textValue = isText(v->getTyp());
                if (textValue)
                    text = v->toQString(0, QString());
                else
                    number = v->toDouble(nullptr);
            }
            if (have && textValue) {
                valueText = text;
                shown = shown || !text.isEmpty() || showAll;
            } else if (have) {
                shown = shown || number != 0.0 || showAll;
                // The sign is turned after the zero test and only for display: 12.5 is shown as
                // -12.5.
                if (line.flag(TachoLine::ShowNegativ))
                    number = -number;
                // Percent values keep up to six significant digits without trailing zeros, so 19
                // gives "19 %" and 12.5 gives "12.5 %"; the decimal places flag does not affect
                // them.
                valueText = line.flag(TachoLine::PercentValue) ? QStringLiteral("%1 %").arg(number, 0, 'g', 6)
                                                               : EuroType(number).getText(places, 12);
            }
            if (!shown)
                break;
            page.label(QStringLiteral("label_sumline%1_text").arg(row), QString(), row, 0, 2,
                       on + line.text(TachoLine::Text) + off);
            page.label(QStringLiteral("label_aktuellval%1_text").arg(row), QStringLiteral("right"), row, 2, 0,
                       TachoPageWriter::noWrap(on + valueText + off));
            ++row;
            break;
        }
        }
    }
    return page.finish();
}

} // namespace KLT
