#include "mvlink.h"

#include <platform/system/log.h>

namespace {
struct LinkState {
    quintptr peerWindow = 0;
    int mandantNr = 0;
    QString fileName;
    int statusFlags = 0;
};
LinkState& link()
{
    static LinkState s;
    return s;
}
} // namespace

long mv_onMessage(unsigned wParam, long lParam, const QByteArray& payload)
{
    switch (wParam) {
    case MvCode::DropPeer:
        link().peerWindow = 0;
        return 1;
    case MvCode::PeerWindow:
        link().peerWindow = static_cast<quintptr>(lParam);
        return 1;
    case MvCode::FileName: {
        // A fixed field: the name ends at the first NUL or at the field's end.
        QByteArray field = payload.left(MvCode::FileNameField);
        const int end = field.indexOf('\0');
        if (end >= 0)
            field.truncate(end);
        link().fileName = QString::fromLocal8Bit(field);
        return 1;
    }
    default:
        kx_logWarning(QStringLiteral("mv_onMessage: unbekannter Code %1").arg(wParam));
        return 0;
    }
}

int mv_getMandantNr() { return link().mandantNr; }
void mv_setMandantNr(int number) { link().mandantNr = number; }
QString mv_getFileName() { return link().fileName; }
quintptr mv_getPeerWindow() { return link().peerWindow; }
void mv_setStatusFlags(int bits) { link().statusFlags |= bits; }
int mv_getStatusFlags() { return link().statusFlags; }
void mv_reset() { link() = LinkState(); }
