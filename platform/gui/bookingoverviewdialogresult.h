#pragma once
// The input forms a booking leads to: the forms its data paths name and
// those its tax category feeds. The booking overview shows the list in a
// flyout; choosing an entry files the booking in the form line its
// category feeds there (the line's value follows, see Sks0001_), opens the
// form and asks to close the overview.
#include <QList>
#include <QString>
#include <QWidget>

namespace KLT {

class BookingOverviewDialogResult : public QWidget
{
    Q_OBJECT
public:
    struct Entry {
        QString dlgPath;  // the form's dialog path, as the navigation names it
        QString title;
        QString dialog;    // the form's record and the line the booking goes to;
        QString datapath;  // empty when the entry only names the form
    };

    // The list for the booking of the id; null when the case has no such booking.
    static BookingOverviewDialogResult* getPossibleDialogs(QWidget* parent, const QString& bookingId);
    // The navigation's dialog path of a data path ("<record>\<field>" or a
    // dialog path), and its title; empty when the navigation has no node.
    static Entry entryOfDataPath(const QString& dataPath);

    QString bookingId() const { return m_bookingId; }
    const QList<Entry>& entries() const { return m_entries; }
    // Files the booking in the entry's line and opens the form; onClose
    // follows when it opened.
    bool openEntry(int index);

signals:
    void onClose(QString p_bookingId);

private:
    BookingOverviewDialogResult(QWidget* parent, const QString& bookingId, const QList<Entry>& entries);
    QString m_bookingId;
    QList<Entry> m_entries;
};

} // namespace KLT
