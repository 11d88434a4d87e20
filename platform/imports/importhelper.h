#pragma once
// Conversions between the import readers' records and the cash book's rows.
#include <platform/accounting/kontoglobal.h>
#include <platform/imports/kximporttree.h>

#include <QList>

namespace KLT {

class Importhelper
{
public:
    // Appends one cash-book turnover per valid record (account, day, amount,
    // counterpart and its IBAN, text, category) with the import type;
    // answers the number appended. Records without a date or amount are
    // left out.
    static int convertHbsQif2STB(const QList<HbsQifBuchung>* records, QList<STBStruct>* rows, int importType);
};

} // namespace KLT
