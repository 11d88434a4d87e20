#pragma once
// The income-surplus page of the tax tacho ("Gewinnermittlung"): the profit
// or loss, then the blocks of "TACHOEURDATA" over the categories of the
// chart of accounts with their booked accounts.
#include <platform/core/eurotype.h>
#include <platform/core/projektindex.h>
#include <services/tacho/core/tachodata.h>

#include <functional>

namespace KLT {

// A category of the chart of accounts with its accounts' current amounts
// (income negative), in the chart's order.
struct TachoEurAccount {
    quint32 number = 0;
    QString name;
    EuroType amount;
};
struct TachoEurCategory {
    quint32 number = 0;
    QString name;
    QVector<TachoEurAccount> accounts;
};

// The categories of the chart of accounts with their active accounts, from
// the slot's cash book connection; false when the chart cannot be read.
bool tachoEurCategoriesFromChart(ProjektIndex slot, QVector<TachoEurCategory>* out);

class TachoEurData : public TachoData
{
public:
    static TachoEurData* instance();
    QString toXML() override;

    static QVector<TachoLine> buildLines(const QString& name = QStringLiteral("TACHOEURDATA"));
    static QString pageXml(const QVector<TachoLine>& lines, const QVector<TachoEurCategory>& categories);

    // Where the categories come from (the chart of accounts, a test's own
    // list); when it fails the page says that the chart is not there.
    using CategorySource = std::function<bool(QVector<TachoEurCategory>*)>;
    static void setCategorySource(CategorySource source);

    // The text wrapped as important.
    static QString markImportant(const QString& text);

private:
    TachoEurData();
    QVector<TachoEurCategory> m_kategorien;
};

} // namespace KLT
