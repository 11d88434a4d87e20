/*
 * Builds the profit page by matching account categories against the category ranges in the
 * definition's lines. toXML fetches the categories through a replaceable source shared by the
 * whole process, and the static pageXml lays them out from its arguments alone. Head rows stand
 * above the sums they show, so the pass writes placeholders, buffers each block as head and body,
 * and decides at the block's end whether it reaches the page. The profit runs on across blocks,
 * while the block total starts over with each.
 */
#include "tachoeurdata.h"

#include <platform/accounting/kontoglobal.h>
#include <platform/core/eurotype.h>
#include <platform/core/projektindex.h>
#include <platform/system/log.h>
#include <platform/system/testflags.h>

#include <QSqlQuery>
#include <QStringList>

namespace KLT {

namespace {

const char* const kSource = "services/tacho/core/tachoeurdata";

TachoEurData::CategorySource& source()
{
    // The function-local static is set up on first use with the chart of accounts as default;
    // setCategorySource overwrites it for later calls of toXML.
    static TachoEurData::CategorySource s = [](QVector<TachoEurCategory>* out) {
        return tachoEurCategoriesFromChart(ProjektIndex::activeIndex(), out);
    };
    return s;
}

struct Range {
    quint32 from = 0;
    quint32 to = 0;
};

QVector<Range> ranges(const QString& kategorien)
{
    QVector<Range> out;
    // Parts are joined by "&" and are single numbers or inclusive ranges: "1000..1999&2500" gives
    // 1000 to 1999 and 2500 to 2500. Text that is no number reads as 0.
    for (const QString& part : kategorien.split(QLatin1Char('&'))) {
        const QStringList bounds = part.split(QStringLiteral(".."));
        if (bounds.size() == 1) {
            const quint32 n = bounds.at(0).trimmed().toUInt();
            out.append({n, n});
        } else if (bounds.size() == 2) {
            out.append({bounds.at(0).trimmed().toUInt(), bounds.at(1).trimmed().toUInt()});
        } else {
            klt_logAssert(kSource, 175, QStringLiteral("TachoEurData::toXML: Fehler in der Kategorien-Angabe"));
        }
    }
    return out;
}


} // namespace

bool tachoEurCategoriesFromChart(ProjektIndex slot, QVector<TachoEurCategory>* out)
{
    KontoGlobal* konto = GetKontoGlobal(slot, false);
    QSqlDatabase* db = konto ? konto->GetDBConnectKonto_Ptr() : nullptr;
    if (!db)
        return false;
    QSqlQuery categories(*db);
    // The page follows this order, and the account query below fills the categories appended here.
    // If that later query fails, out already holds categories without accounts, so a caller must
    // discard it on false.
    if (!categories.exec(QStringLiteral("SELECT Kategorie, Bezeichnung FROM eurKategorien ORDER BY Kategorie")))
        return false;
    while (categories.next()) {
        TachoEurCategory c;
        c.number = categories.value(0).toUInt();
        c.name = categories.value(1).toString();
        out->append(c);
    }
    // The bookings' sums per account, in the tacho's sign: revenue (money
    // coming in) negative, expenses positive.
    const QMap<QString, EuroType> sums = konto->kontenSummen();
    QSqlQuery accounts(*db);
    if (!accounts.exec(QStringLiteral("SELECT Nummer, Bezeichnung, Kategorie FROM eurKontenplan WHERE Aktiv <> 0 "
                                      "ORDER BY Nummer")))
        return false;
    while (accounts.next()) {
        const quint32 category = accounts.value(2).toUInt();
        // An account goes to the first category with its number; one whose category is not in the
        // list is dropped.
        for (TachoEurCategory& c : *out)
            if (c.number == category) {
                // An account nothing is booked on keeps the null value and is not shown.
                const auto sum = sums.constFind(accounts.value(0).toString());
                // A sum of 500 becomes -500. A sum of 0 becomes null just like a missing one,
                // because pageXml skips accounts by isNull and not by value.
                const EuroType amount = sum == sums.constEnd() || sum->cents() == 0 ? EuroType::null() : -*sum;
                c.accounts.append({accounts.value(0).toUInt(), accounts.value(1).toString(), amount});
                break;
            }
    }
    return true;
}

TachoEurData::TachoEurData() { m_lines = buildLines(); }

TachoEurData* TachoEurData::instance()
{
    static TachoEurData data;
    return &data;
}

void TachoEurData::setCategorySource(CategorySource s) { source() = std::move(s); }

QVector<TachoLine> TachoEurData::buildLines(const QString& name)
{
    QVector<TachoLine> lines;
    // The profit row and its hairline go in before the definition's lines, which puts them at the
    // top of the page.
    lines.append(TachoLine::fresh(TachoLine::Result));
    lines.append(TachoLine::fresh(TachoLine::Hairline));
    readDefinition(&lines, name);
    return lines;
}

QString TachoEurData::markImportant(const QString& text)
{
    return QStringLiteral("<font color=\"$COLOR(COLOR_IMPORTANT_TEXT)\">") + text + QStringLiteral("</font>");
}

QString TachoEurData::toXML()
{
    if (KLT::global::kx_getTestFlags() & TESTFLAG_RELOAD_DEFINITIONS)
        m_lines = buildLines();
    m_kategorien.clear();
    // Without a chart of accounts the list stays empty: every block is left
    // out, and the page shows the profit row with the null amount and its
    // hairline.
    if (!source() || !source()(&m_kategorien))
        m_kategorien.clear();
    return pageXml(m_lines, m_kategorien);
}

QString TachoEurData::pageXml(const QVector<TachoLine>& lines, const QVector<TachoEurCategory>& categories)
{
    // The page is written into its own buffer: block heads wait for their
    // totals, and the profit is known only at the end.
    TachoPageWriter page(QStringLiteral("Gewinnermittlung"), 5);
    int row = 0;
    int savedRow = 0;
    EuroType profit = EuroType::null();
    const EuroType limit5903(200000);
    QString headXml;
    QString bodyXml;
    EuroType blockTotal = EuroType::null();
    // Item lines written by a scratch writer, without its page frame.
    auto items = [](TachoPageWriter& w) {
        const QString all = w.finish();
        // The 14 is the length of the opening line searched for: 3 blanks, the 10 characters of
        // the tag and the line break. Both search texts must match what TachoPageWriter writes,
        // since the cut relies on finding them.
        const int from = all.indexOf(QStringLiteral("   <elements>\n")) + 14;
        const int to = all.lastIndexOf(QStringLiteral("   </elements>\n"));
        return all.mid(from, to - from);
    };
    QString pageItems;
    auto flushTo = [&](QString& target, const std::function<void(TachoPageWriter&)>& write) {
        // The callback runs before flushTo returns, so the lambdas can capture row by reference
        // and still see its value from before the following increase.
        TachoPageWriter w(QString(), 5);
        write(w);
        target += items(w);
    };
    for (const TachoLine& line : lines) {
        switch (line.type) {
        case TachoLine::Result:
            flushTo(pageItems, [&](TachoPageWriter& w) {
                // The two placeholders do not overlap, as an underscore follows GEWINN in the
                // second one. They are filled after the loop.
                w.label(QStringLiteral("label_erg_text"), QString(), row, 0, 0, tachoBold(QStringLiteral("##GEWINN##")));
                w.label(QStringLiteral("label_erg_aktuell"), QStringLiteral("right"), row, 1, 0,
                        TachoPageWriter::noWrap(tachoBold(QStringLiteral("##GEWINN_WERT##"))));
            });
            ++row;
            break;
        case TachoLine::Hairline:
            flushTo(pageItems, [&](TachoPageWriter& w) {
                w.hairline(row, 2);
                w.separator(QStringLiteral("sep_hairline"), row + 1, QStringLiteral("20"), 2);
            });
            row += 2;
            break;
        case TachoLine::BlockBegin:
            headXml.clear();
            bodyXml.clear();
            blockTotal = EuroType::null();
            // Remembered so that a block without bookings can give its rows back.
            savedRow = row;
            break;
        case TachoLine::Headline:
            flushTo(headXml, [&](TachoPageWriter& w) {
                w.label(QStringLiteral("label_headline%1_text").arg(row), QString(), row, 0, 0,
                        tachoBold(line.text(TachoLine::Text)));
                w.label(QStringLiteral("label_aktuellval%1_text").arg(row), QStringLiteral("right"), row, 1, 0,
                        tachoBold(QStringLiteral("##BLOCK_SUMME##")));
                w.hairline(row + 1, 2);
            });
            row += 2;
            break;
        case TachoLine::Kontblock: {
            const QVector<Range> wanted = ranges(line.text(TachoLine::Kategorien));
            for (const TachoEurCategory& category : categories) {
                // A flag rather than a direct write keeps a category that lies in two overlapping
                // ranges from being listed twice for the same line.
                bool takesPart = false;
                for (const Range& r : wanted)
                    if (r.from <= category.number && category.number <= r.to)
                        takesPart = true;
                if (!takesPart)
                    continue;
                bool titlePending = true;
                for (const TachoEurAccount& account : category.accounts) {
                    if (account.amount.isNull())
                        continue;
                    // The title waits for the first account with an amount, so a category without
                    // bookings leaves no title. Numbers divisible by 1000 never get one: 2000 has
                    // none, 2100 does.
                    if (titlePending && line.flag(TachoLine::ShowKategorieTitel) && category.number % 1000 != 0) {
                        flushTo(bodyXml, [&](TachoPageWriter& w) {
                            w.label(QStringLiteral("label_erg_text"), QString(), row, 0, 2, tachoBold(category.name));
                        });
                        ++row;
                        titlePending = false;
                    }
                    // The stored sign has income negative, so -500 raises the profit by 500. For
                    // category 5903 the test looks at the profit gathered so far, which makes the
                    // outcome depend on the order of lines and accounts.
                    if (line.flag(TachoLine::ImGewinn) && (category.number != 5903 || profit <= limit5903))
                        profit += account.amount * -1.0;
                    EuroType amount = account.amount;
                    // Changes only the displayed amount and the block total: income of -500
                    // appears as 500. The profit above has already used the stored sign.
                    if (line.flag(TachoLine::HabenPositiv))
                        amount = amount * -1.0;
                    blockTotal += amount;
                    const QString text = moneyText(amount);
                    flushTo(bodyXml, [&](TachoPageWriter& w) {
                        w.label(QStringLiteral("label_erg_text"), QString(), row, 0, 0,
                                QStringLiteral("%1 %2").arg(account.number, 4, 10, QLatin1Char('0')).arg(account.name));
                        w.label(QStringLiteral("label_erg_aktuell"), QStringLiteral("right"), row, 1, 0,
                                TachoPageWriter::noWrap(amount < EuroType(0) ? markImportant(text) : text));
                    });
                    ++row;
                }
            }
            break;
        }
        case TachoLine::BlockEnd:
            // The body tells whether an account was listed. If so, the head gets its total and
            // both parts move to the page; if not, the head is dropped and the row goes back. A
            // block starting at row 3 whose headline moved it to 5 returns to 3.
            if (!bodyXml.isEmpty()) {
                const QString total = blockTotal < EuroType(0) ? markImportant(moneyText(blockTotal)) : moneyText(blockTotal);
                headXml.replace(QStringLiteral("##BLOCK_SUMME##"), total);
                pageItems += headXml + bodyXml;
                flushTo(pageItems, [&](TachoPageWriter& w) {
                    w.separator(QStringLiteral("sep_blockend"), row, QStringLiteral("20"), 2);
                });
                ++row;
            } else {
                row = savedRow;
            }
            headXml.clear();
            bodyXml.clear();
            break;
        default:
            break;
        }
    }
    QString xml = page.finish();
    // The frame comes from a writer that got no items, so the collected ones are put in just
    // before its closing elements line.
    xml.insert(xml.lastIndexOf(QStringLiteral("   </elements>\n")), pageItems);
    QString label = QStringLiteral("Gewinn");
    if (profit < EuroType(0)) {
        // A loss is shown without its sign, the label and the marking carry the meaning: -1200
        // becomes "Verlust" with 1200.
        profit = profit * -1.0;
        label = QStringLiteral("Verlust");
    }
    QString amount = moneyText(profit);
    if (label == QLatin1String("Verlust"))
        amount = markImportant(amount);
    xml.replace(QStringLiteral("##GEWINN##"), label);
    xml.replace(QStringLiteral("##GEWINN_WERT##"), amount);
    return xml;
}

} // namespace KLT
