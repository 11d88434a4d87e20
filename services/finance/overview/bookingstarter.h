#pragma once
// The info column's booking starter: lists the bookings and receipts that
// feed the form shown (all of the case while none is identified), files the
// bookings whose category fits the form into its lines, and opens the
// booking overview. It reads the case through the booking plug-in.
#include <platform/core/bookingtypes.h>
#include <platform/gui/iproxybanking.h>

#include <QSharedPointer>
#include <QWidget>

#include <functional>

class QLabel;
class QListWidget;
class QPushButton;

namespace KLT {

class BookingStarter : public QWidget
{
    Q_OBJECT
public:
    explicit BookingStarter(QSharedPointer<IProxyBanking> proxy, QWidget* parent = nullptr);

    void setTargetWidget(QWidget* target) { m_target = target; }
    QWidget* targetWidget() const { return m_target; }
    // The record path of the form shown; empty while none is open.
    void setDialogPathProvider(std::function<QString()> provider) { m_dialogPath = std::move(provider); }

    // The list, its rows made first when they wait (see slotCheckVisibility).
    QListWidget* list() const;
    QPushButton* overviewButton() const { return m_button; }
    // "Passende Buchungen übernehmen": shown while the form has bookings to file.
    QPushButton* assignButton() const { return m_assign; }
    QLabel* titleLabel() const { return m_title; }
    // The id of the booking selected in the list; empty for none.
    QString selectedBookingId() const;
    // The heading over the list: the bookings shown (of the form, or of the
    // case while no form is open) and those fitting the form not yet taken.
    static QString titleText(bool form, int shown, int fitting);

signals:
    // The user asked for the booking overview.
    void overviewRequested();
    // Bookings were filed into the form's lines: its values changed.
    void formValuesChanged(const QString& dialog);

public slots:
    // Reads the bookings again and shows the starter only when the case has any.
    void slotCheckVisibility();
    // Selects the booking of the id in the list (read again first).
    void slotSelectBooking(QString bookingId);
    // Files the fitting bookings into the lines of the form shown.
    void slotAssignFitting();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QString categoryName(const QString& id) const;
    // Makes the rows of the items read last, once, when they wait.
    void makeRows() const;

    QSharedPointer<IProxyBanking> m_proxy;
    QWidget* m_target = nullptr;
    std::function<QString()> m_dialogPath;
    QLabel* m_title;
    QListWidget* m_list;
    QPushButton* m_button;
    QPushButton* m_assign;
    mutable QHash<QString, QString> m_categoryNames;
    // The items read last whose rows are not made yet: the list makes them
    // when it is drawn or asked for, so that a list replaced before anyone
    // saw it (a case opening onto a form) never holds the case's bookings.
    mutable QList<BoxItem> m_waiting;
    mutable bool m_rowsWaiting = false;
};

} // namespace KLT
