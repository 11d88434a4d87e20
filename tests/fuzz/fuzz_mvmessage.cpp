// Client-management messages as the handler gets them: a run of messages,
// each 4 bytes code, 4 bytes value, 1 byte sender (0 this process, 1 the
// announced process, else another), 1 byte record length / 2, the record.
#include "fuzzsupport.h"

#include <mandverw/mvlink.h>

#include <QtEndian>

namespace {
constexpr qint64 Peer = 4242;
constexpr qint64 Stranger = 5151;
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    QuonFuzz::ensureApp();
    QuonFuzz::NoAssertion guard;
    mv_reset();
    size_t at = 0;
    while (size - at >= 10) {
        const quint32 code = qFromLittleEndian<quint32>(data + at);
        // Announcements name a known process now and then, so the peer's paths are reached.
        qint32 value = qFromLittleEndian<qint32>(data + at + 4);
        const uint8_t who = data[at + 8];
        const size_t length = std::min<size_t>(size_t(data[at + 9]) * 2, size - at - 10);
        at += 10;
        MvMessageContext ctx;
        ctx.senderPid = who == 0 ? 0 : who == 1 ? Peer : Stranger;
        if (code == MvCode::Announce && (value & 1))
            value = qint32(ctx.senderPid);
        ctx.record = QByteArray(reinterpret_cast<const char*>(data + at), int(length));
        at += length;
        (void)mv_onMessage(code, value, &ctx);
    }
    (void)mv_getFileName();
    (void)mv_getFallDateiName();
    (void)mv_getDatenbankName();
    (void)mv_getFallJahr();
    return 0;
}
