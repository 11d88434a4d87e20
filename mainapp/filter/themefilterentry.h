#pragma once
// The theme filter's model: one entry per tax topic of a case, its bit in
// the case's main filter, its group, whether it holds input or is open, and
// whether the navigation shows it; turning a list back into a main filter,
// storing it with a protocol entry, and the count of hidden topics.
#include <platform/core/projektindex.h>

#include <QList>
#include <QString>
#include <QStringList>

class ThemeFilterEntry
{
public:
    ThemeFilterEntry() = default;
    ThemeFilterEntry(unsigned int mainFilterBit, int group, const QString& code, ProjektIndex project);

    unsigned int mainFilterBit() const { return m_mainFilterBit; }
    int group() const { return m_group; }
    const QString& code() const { return m_code; }
    const QString& title() const { return m_title; }
    const QString& tooltip() const { return m_tooltip; }
    bool isFilled() const { return m_filled; }
    bool isOpen() const { return m_open; }
    bool isShown() const { return m_shown; }
    const QStringList& dbPaths() const { return m_dbPaths; }
    bool isValid() const { return m_mainFilterBit != 0 && m_group != 0 && !m_code.isEmpty() && !m_title.isEmpty(); }
    void setShown(bool on) { m_shown = on; }

private:
    unsigned int m_mainFilterBit = 0;
    int m_group = 0;
    QString m_code;
    QString m_title;
    QString m_tooltip;
    bool m_filled = false;
    bool m_open = false;
    QStringList m_dbPaths;
    bool m_shown = false;
};

// Bits 25 to 31 of a main filter are never topics and always set.
constexpr unsigned int kThemeFilterFixedBits = 0xFE000000u;
// The case protocol's action code and number of a theme filter choice.
constexpr int kThemeFilterProtocolAction = 903;
constexpr int kThemeFilterProtocolNumber = 2019;

// The navigation's order mode as the topic list reads it ("ql" for the quick
// list, else the mode of the running navigation).
QString themeFilterOrderMode();

// The valid entries of the topic table in row order, for the order mode.
QList<ThemeFilterEntry> createThemeFilterEntries(ProjektIndex project);
QList<ThemeFilterEntry> createThemeFilterEntries(ProjektIndex project, const QString& orderMode);
// Entries whose shown state is false; 0 without a case.
int countHiddenThemeFilterEntries(ProjektIndex project);
unsigned int themeFilterMainFilter(const QList<ThemeFilterEntry>& entries);
// Stores the list's main filter when it differs from the stored one, with a
// protocol entry; true.
bool applyThemeFilterEntries(ProjektIndex project, const QList<ThemeFilterEntry>& entries);
// Records the list's main filter in the protocol without storing it.
void logThemeFilterEntries(ProjektIndex project, const QList<ThemeFilterEntry>& entries);
void logThemeFilterMainFilter(ProjektIndex project, unsigned int mask);
QString themeFilterGroupTitle(int group, bool lowerCase);

// The case's stored main filter (all bits set: none stored, every topic shown).
unsigned int themeFilterStoredMainFilter(ProjektIndex project);
void themeFilterStoreMainFilter(ProjektIndex project, unsigned int mask);

// The data paths (record kinds of the form set) of a topic bit.
QStringList getDBPathesOfFilter(unsigned int bit);
// Whether a record of the topic holds input in the case.
bool isFilterFilled(ProjektIndex project, unsigned int bit);
// Whether the navigation shows the node: once the theme filter chose the
// case's main filter, a node of a topic only while its bit is set.
bool themeFilterShowsNode(ProjektIndex project, int nodeId);
// Sets the bits of topics with input in the case's stored main filter.
void ensureThemeFilter(ProjektIndex project);
