#pragma once
// What the case file's reader and writer share: the names of its parts, the
// checksum's tag, and what the encrypted part of a protected case is bound
// to and leaves in the clear.
#include "fallinfo.h"

#include <QByteArray>
#include <QString>

namespace CaseFile {
namespace Parts {

const QString ElHeader = QStringLiteral("header");
const QString ElProps = QStringLiteral("fileproperties");
const QString ElData = QStringLiteral("daten");
const QByteArray ChecksumTag = QByteArrayLiteral("<pruefsumme>");
const QByteArray ChecksumEnd = QByteArrayLiteral("</pruefsumme>");

// What the encrypted part of a protected case is bound to. Up to format
// 1.4 its verifier, so neither can be swapped for another's; from 1.5 every
// byte of the file before the encrypted part (the header left in the
// clear, the verifier among it), so no byte of it can be altered.
inline QByteArray sealedContext(const QString& verifier)
{
    return QByteArrayLiteral("quon-fall-1:") + verifier.toUtf8();
}
inline QByteArray sealedContextOfFront(const QByteArray& front)
{
    return QByteArrayLiteral("quon-fall-2:") + front;
}

const QByteArray SealedTag = QByteArrayLiteral("<geschuetzt");

// The file properties a protected case keeps in the clear: what the open
// dialog needs before the password (that the case is protected, the
// verifier to check the password against, the hint shown with the question).
inline bool staysInClear(const QString& key)
{
    return key == QLatin1String(FallInfo::KeyPasswort) || key == QLatin1String(FallInfo::KeyPasswortschutz)
           || key == QLatin1String(FallInfo::KeyPasswortHint);
}

} // namespace Parts
} // namespace CaseFile
