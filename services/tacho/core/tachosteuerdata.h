#pragma once
// The income-tax page of the tax tacho: the kind of assessment, the refund
// or back-payment and the lines of "TACHOSTEUERDATA" with the values of the
// current computation, beside a remembered computation when there is one.
#include <services/tacho/core/tachodata.h>

class TSteuer;

namespace KLT {

class TachoSteuerData : public TachoData
{
public:
    static TachoSteuerData* instance();
    ~TachoSteuerData() override = default;

    // The page of the active case's computation and the remembered one.
    QString toXML() override;

    // The page of the given model and computations (`current` may be null:
    // the page then says that there is nothing to show; `remembered` may be
    // null: no comparison).
    static QString pageXml(const QVector<TachoLine>& lines, TSteuer* current, TSteuer* remembered);

    // The model the constructor builds: the three own rows, then `name`.
    static QVector<TachoLine> buildLines(const QString& name = QStringLiteral("TACHOSTEUERDATA"));

    // One comparison of a variable condition; remembered may be null.
    static bool compareOperands(TSteuer* current, TSteuer* remembered, const QString& lhs, const QString& rhs,
                                bool equal, bool both);
    // Whether a block with this varcondition text (type "#T#" expression)
    // is hidden.
    static bool varconditionHides(const QString& varcondition, TSteuer* current, TSteuer* remembered);

private:
    TachoSteuerData();
};

} // namespace KLT
