// An encrypted export file, opened with the password its seeds were written with.
#include "fuzzsupport.h"

#include <platform/imports/aescrypt.h>

#include <QtEndian>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    QuonFuzz::ensureApp();
    // The key derivation costs what the file's iteration count asks for, up
    // to the format's bound (the program's own files use it): under the
    // sanitizers a few thousand iterations already outlast the fuzzer's time
    // per input. Such counts are allowed and the derivation is OpenSSL's, so
    // they are left out; a count past the bound is still tried (refused).
    if (size >= 12) {
        const quint32 iterations = qFromBigEndian<quint32>(data + 8);
        if (iterations > 1000 && iterations <= quint32(AESCrypt::MaxIterations))
            return 0;
    }
    AESCrypt crypt;
    QByteArray out;
    const bool ok = crypt.decrypt(QuonFuzz::bytes(data, size), QStringLiteral("Kennwort"), out);
    if (ok != (crypt.getErrorCode() == AESCrypt::Ok) || (!ok && !out.isEmpty()))
        std::abort();
    return 0;
}
