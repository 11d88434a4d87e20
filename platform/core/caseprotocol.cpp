/*
 * Adds time-stamped entries to the protocol, searches them by action code and names the codes.
 */
#include "caseprotocol.h"

void Protokoll_::Add(int aktion, int nummer, const QString &text) {
  Entry e;
  e.aktion = aktion;
  e.nummer = nummer;
  e.text = text;
  // Whole seconds, as the case file keeps them.
  const QDateTime now = QDateTime::currentDateTime();
  // Takes the milliseconds off: 12:30:15.250 becomes 12:30:15.000, so an entry still equals itself
  // after being saved and read back.
  e.zeit = now.addMSecs(-now.time().msec());
  m_entries.append(e);
}

bool Protokoll_::contains(int aktion) const { return last(aktion) != nullptr; }

const Protokoll_::Entry *Protokoll_::last(int aktion) const {
  // Searches from the newest entry backwards. The pointer returned refers into the list and must
  // not be used after the list changes.
  for (int i = m_entries.size() - 1; i >= 0; --i)
    if (m_entries.at(i).aktion == aktion)
      return &m_entries.at(i);
  return nullptr;
}

QString Protokoll_::ActionStr(int aktion) {
  switch (aktion) {
  case 100:
    return QStringLiteral("DatensatzUebernommen");
  case 800:
    return QStringLiteral("Datenuebernahme");
  case 802:
    return QStringLiteral("DatenuebernahmeAbgeschlossen");
  case 900:
    return QStringLiteral("DirektUebernahme");
  default:
    return QStringLiteral("Aktion %1").arg(aktion);
  }
}
