// An encrypted export file, opened with the password its seeds were written with.
#include "fuzzsupport.h"

#include <platform/imports/aescrypt.h>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    QuonFuzz::ensureApp();
    AESCrypt crypt;
    QByteArray out;
    const bool ok = crypt.decrypt(QuonFuzz::bytes(data, size), QStringLiteral("Kennwort"), out);
    if (ok != (crypt.getErrorCode() == AESCrypt::Ok) || (!ok && !out.isEmpty()))
        std::abort();
    return 0;
}
