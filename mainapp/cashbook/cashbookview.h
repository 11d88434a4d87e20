#pragma once
// The cash book of a cash-basis case as the user sees it: the bookings by
// day with the running balance of cash and bank, the entry of a booking
// (account, counter-account, VAT key, receipt; once or as a regular booking
// with its interval; the date typed or chosen), a booking changed in place,
// deleting a booking (a locked one is reversed) and the imported turnovers
// reviewed and booked on the user's word.
#include <mainapp/cashbook/cashbookdate.h>

#include <QDialog>

class KontoGlobal;
class QComboBox;

class QLabel;
class QLineEdit;
class QPushButton;
class QTableWidget;

class CashBookView : public QDialog
{
    Q_OBJECT
public:
    enum Column { Nummer, Datum, Konto, Bezeichnung, Gegenkonto, Steuer, Beleg, Text, Betrag, Saldo, ColumnCount };

    CashBookView(KontoGlobal* book, QWidget* parent = nullptr);

    // Reads the bookings again.
    void reload();
    // The entry fields, for the user and for tests.
    CashBookDateEdit* datumEdit() const { return m_datum; }
    QComboBox* kontoBox() const { return m_konto; }
    QComboBox* gegenkontoBox() const { return m_gegenkonto; }
    QComboBox* steuerBox() const { return m_steuer; }
    QComboBox* artBox() const { return m_art; }
    QComboBox* intervallBox() const { return m_intervall; }
    QLineEdit* betragEdit() const { return m_betrag; }
    QLineEdit* belegEdit() const { return m_beleg; }
    QLineEdit* textEdit() const { return m_text; }
    // A sale taxable in another member state: its state and rate.
    QComboBox* euLandBox() const { return m_euLand; }
    QLineEdit* euSatzEdit() const { return m_euSatz; }
    QTableWidget* table() const { return m_table; }
    QLabel* summary() const { return m_summary; }

public slots:
    // Books the entry; a regular booking also makes its bookings due so far.
    // False (the user is told why) when nothing was booked.
    bool buchen();
    // Deletes (reverses, when locked) the selected booking, after asking.
    bool loeschen();
    // The open turnovers in the review list, booked on the user's word.
    bool umsaetzeVerbuchen();
    // The selected booking into the entry fields; "Buchen" then stores the
    // changed values in its place (a locked one as reversal and new booking).
    bool bearbeiten();
    // The entry back to a new booking.
    void bearbeitenAbbrechen();
    // A drop-down whose list opens below the box instead of over it with the
    // current entry under the pointer, where a second click at the same spot
    // picked the previous choice again.
    static void listBelowBox(QComboBox* box);
    // The item of an account box the typed text names (the entry itself, an
    // account's number, or the one account whose name holds the text); -1
    // for none.
    static int kontoIndex(const QComboBox* box);
    // The booking the entry changes, 0 for a new one.
    int editedId() const { return m_editId; }

private:
    KontoGlobal* m_book;
    QLabel* m_summary;
    QTableWidget* m_table;
    CashBookDateEdit* m_datum;
    QComboBox* m_art;
    QComboBox* m_konto;
    QComboBox* m_gegenkonto;
    QComboBox* m_steuer;
    QComboBox* m_intervall;
    QLineEdit* m_betrag;
    QLineEdit* m_beleg;
    QLineEdit* m_text;
    QComboBox* m_euLand;
    QLineEdit* m_euSatz;
    QPushButton* m_umsaetze;
    QPushButton* m_buchen = nullptr;
    QPushButton* m_abbrechen = nullptr;
    int m_editId = 0;
};
