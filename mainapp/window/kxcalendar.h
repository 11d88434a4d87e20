#pragma once
// The appointment calendar of a case: the deadlines of the taxpayer and of
// the spouse, kept in the case's appointment record ("Pl_[M]\Termine_", one
// JSON text) and so saved with the case. The calendar service holds the list
// while a calendar is open and reports each change; the non-modal calendar
// dialog shows one person's appointments; two modal editors add a single
// appointment (Terminkalender2) or tick the usual deadlines (Terminkalender).
#include <QDate>
#include <QDateTime>
#include <QDialog>
#include <QList>
#include <QObject>
#include <QString>

class QDateEdit;
class QLabel;
class QLineEdit;
class QListWidget;
class Steuer;

struct kxTermin {
    QDate datum;
    QString text;
    int person = 1;   // 1 taxpayer, 2 spouse
    bool operator==(const kxTermin& o) const { return datum == o.datum && text == o.text && person == o.person; }
};
using kxTerminList = QList<kxTermin>;

namespace kxTermine {
// The case's appointments in date order; none for a case without.
kxTerminList read(const Steuer* steuer);
// Stores them into the case (the record is made when missing); no save mark.
bool write(Steuer* steuer, const kxTerminList& termine);
// The appointments as an iCalendar file (RFC 5545): one all-day event per
// appointment, lines ended by CRLF and folded at 75 octets, texts escaped.
// stamp is the DTSTAMP of every event (UTC).
QByteArray toICalendar(const kxTerminList& termine, const QDateTime& stamp);
} // namespace kxTermine

class kxCalendarHelper : public QObject
{
    Q_OBJECT
public:
    static kxCalendarHelper* getInstance();
    // Takes a list (the case's) without reporting a change.
    void setTerminList(const kxTerminList& termine);
    kxTerminList getTerminList() const { return m_termine; }
    // Changes that are reported.
    void addTermin(const kxTermin& termin);
    void removeTermin(const kxTermin& termin);

signals:
    void termineChanged();

private:
    kxTerminList m_termine;
};

class kxCalendarDialog : public QDialog
{
    Q_OBJECT
public:
    explicit kxCalendarDialog(QWidget* parent);
    void setAppointmentOwner(int owner);
    int appointmentOwner() const { return m_owner; }
    void setPersonName(const QString& name);

signals:
    void openIndiTermin();
    void openVorgTermin();

private:
    void refresh();
    void removeSelected();

    int m_owner = 1;
    QLabel* m_person;
    QListWidget* m_list;
};

// One appointment of the calendar's owner: day and text.
class Terminkalender2 : public QDialog
{
    Q_OBJECT
public:
    Terminkalender2(QWidget* parent, int owner);

signals:
    void reloadTermine();

private:
    void save();

    int m_owner;
    QDateEdit* m_datum;
    QLineEdit* m_text;
};

// The usual deadlines of the tax year, ticked to be in the calendar.
class Terminkalender : public QDialog
{
    Q_OBJECT
public:
    Terminkalender(QWidget* parent, int owner);
    // The deadlines offered for the program's tax year.
    static kxTerminList vorgaben(int owner, int taxYear);

signals:
    void reloadTermine();

private:
    void save();

    int m_owner;
    QListWidget* m_list;
};
