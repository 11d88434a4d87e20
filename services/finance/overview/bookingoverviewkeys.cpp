/*
 * Holds the id strings of the groups and the German label of each, and recognises a group by
 * whether it has a label.
 */
#include "bookingoverviewkeys.h"

namespace KLT {

const QString GROUP_NOCH_ZU_PRUEFEN = QStringLiteral("799995");
const QString GROUP_UNGEPRUEFTE_BELEGE = QStringLiteral("799996");
const QString GROUP_ALLE_BUCHUNGEN = QStringLiteral("799997");
const QString GROUP_NICHT_FUER_MEINE_STEUER = QStringLiteral("799998");
const QString GROUP_FUER_MEINE_STEUER = QStringLiteral("799999");

QString groupLabel(const QString &groupId) {
  if (groupId == GROUP_NOCH_ZU_PRUEFEN)
    return QStringLiteral("Noch zu prüfen");
  if (groupId == GROUP_UNGEPRUEFTE_BELEGE)
    return QStringLiteral("Ungeprüfte Belege");
  if (groupId == GROUP_ALLE_BUCHUNGEN)
    return QStringLiteral("Alle Buchungen");
  if (groupId == GROUP_NICHT_FUER_MEINE_STEUER)
    return QStringLiteral("Nicht für meine Steuer");
  if (groupId == GROUP_FUER_MEINE_STEUER)
    return QStringLiteral("Für meine Steuer");
  // No match gives a null string, which isGroupId reads as "not a group".
  return QString();
}

// A group id added above also needs its branch in groupLabel. Without one it fails this test, and
// the list adapter would gather its rows as for a category, going down through the entries below,
// instead of reading its own bookings step by step.
bool isGroupId(const QString &id) { return !groupLabel(id).isEmpty(); }

QString lastSelectedCategoryId;

const QString ACCORDION_RECYCLINGLIST_POSITION =
    QStringLiteral("ACCORDION_RECYCLINGLIST_POSITION");
const QString BOOKING_ID = QStringLiteral("BOOKING_ID");
const QString BOOKING_DATAPATH = QStringLiteral("BOOKING_DATAPATH");
const QString BOOKING_CATEGORYID = QStringLiteral("BOOKING_CATEGORYID");
const QString MODELINDEX_DOCUMENTSLIST =
    QStringLiteral("MODELINDEX_DOCUMENTSLIST");
const QString DOCUMENT_DOCUMENTID = QStringLiteral("DOCUMENT_DOCUMENTID");
const QString DOCUMENT_FILENAME = QStringLiteral("DOCUMENT_FILENAME");

} // namespace KLT
