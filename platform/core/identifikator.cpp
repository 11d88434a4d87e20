/*
 * Builds page identifiers from numbers or from a text, and prints and compares them.
 */
#include <platform/core/identifikator.h>

Identifikator::Identifikator(int formNr, int instanz, int besitzer, int idType, int subNr)
    : m_formNr(formNr), m_instanz(instanz), m_idType(idType), m_subNr(subNr)
{
    setBesitzer(besitzer);
}

Identifikator::Identifikator(const QString& text)
{
    bool ok = false;
    const int nr = text.trimmed().toInt(&ok);
    if (ok) {
        m_formNr = nr;
        m_idType = 1;
    } else {
        // Kept untrimmed. An empty text leaves the name empty, so toString then answers
        // "0/0/3/0/0".
        m_name = text;
    }
}

// A value outside 0 to 3 becomes BESITZER_KEINER, not the member's default BESITZER_BEIDE: 7 is
// stored as 0.
void Identifikator::setBesitzer(int v)
{
    m_besitzer = (v >= BESITZER_KEINER && v <= BESITZER_BEIDE) ? BesitzerType(v) : BESITZER_KEINER;
}

QString Identifikator::toString() const
{
    if (!m_name.isEmpty())
        return m_name;
    return QStringLiteral("%1/%2/%3/%4/%5").arg(m_formNr).arg(m_instanz).arg(int(m_besitzer)).arg(m_idType).arg(m_subNr);
}

bool Identifikator::operator==(const Identifikator& o) const
{
    return m_formNr == o.m_formNr && m_instanz == o.m_instanz && m_besitzer == o.m_besitzer
        && m_idType == o.m_idType && m_subNr == o.m_subNr && m_name == o.m_name;
}
