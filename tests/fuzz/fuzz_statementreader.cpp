// Bank statement files: QIF, camt.053 and MT940 (KLT::BankStatementReader).
#include "fuzzsupport.h"

#include <platform/imports/statementreader.h>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    QuonFuzz::ensureApp();
    const QByteArray bytes(reinterpret_cast<const char*>(data), int(size));
    (void)KLT::QifReader::read(bytes);
    (void)KLT::BankStatementReader::readCamt053(bytes);
    (void)KLT::BankStatementReader::readMt940(bytes);
    return 0;
}
