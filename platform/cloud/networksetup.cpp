/*
 * Answers both questions from the option store anew at each call: a missing or blank folder means
 * no network, the exact text "Server" the holder.
 */
#include "networksetup.h"

#include <platform/core/optionsglobal.h>

namespace {
const QString Section = QStringLiteral("Netzwerk");
} // namespace

bool kxNetworkSetup::isNetworkSetup()
{
    const DatenTyp folder = kxOptionsGlobal::getOptionData(QStringLiteral("Datenordner"), Section);
    return !folder.isNull() && !folder.toQString().trimmed().isEmpty();
}

bool kxNetworkSetup::isServer()
{
    return kxOptionsGlobal::getOptionData(QStringLiteral("Rolle"), Section).toQString() == QLatin1String("Server");
}
