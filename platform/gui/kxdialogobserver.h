#pragma once
// The dialog observer: one object through which the info column follows the
// case dialogs. The dialog stack announces each dialog it shows (aboutToShow
// with the dialog's path), the program announces a changed chart of accounts
// (refillAccounts) and a finished tax computation (recalculatedFinished),
// and the chart-of-accounts picker hands a picked account number on
// (accountDoubleClicked). GUI thread only.
#include <QObject>
#include <QString>

class QWidget;

class kxDialogObserver : public QObject
{
    Q_OBJECT
public:
    // The observer of the running program, made on first use.
    static kxDialogObserver* getDialogObserver();

    // The dialog stack shows a dialog: emits aboutToShow.
    void announceDialog(QWidget* dialog, const QString& dlgPath);
    // The chart of accounts changed (another case, another chart): emits refillAccounts.
    void announceChartChanged();

    // A picked account: its number goes into the edit that has the focus in
    // the top dialog of the dialog stack, as if the user had typed it there
    // (a field of a form dialog is checked and stored like an entry). False,
    // with nothing changed, when there is no dialog or no editable field
    // has the focus.
    bool accountDoubleClicked(const QString& accountNumber);

signals:
    void aboutToShow(QWidget* dialog, const QString& dlgPath);
    void refillAccounts();
    void recalculatedFinished();

private:
    kxDialogObserver() = default;
};
