#pragma once
// The difference dialog of an import: one row per difference (label, the
// other side's value, the case's value); where the user chooses, a check
// box per row says whether the other side's value is taken.
#include <QDialog>
#include <QMap>
#include <QString>

class QTableWidget;

// One difference: label, the other side's value, the case's value, state
// (2: take the other side's value).
struct DIFFDATA {
    QString bezeichnung;
    QString fremdWert;
    QString fallWert;
    int status = 0;
};

class EkvImportDialog : public QDialog
{
    Q_OBJECT
public:
    // auswahl: the user chooses per row (check boxes); vorbelegt: the rows
    // start chosen. caption heads the column of the other side's values.
    EkvImportDialog(QWidget* parent, QMap<QString, DIFFDATA>* daten, const QString& caption, bool auswahl,
                    bool vorbelegt);

    // Runs the dialog modally. Confirmed: each entry's state becomes 2 when
    // its row is chosen (every row without check boxes), else 0, and the
    // result is 1; otherwise the entries stay as they were and it is 0.
    int modal();
    int getResult() const { return m_result; }
    QTableWidget* table() const { return m_table; }

private:
    QMap<QString, DIFFDATA>* m_daten;
    QStringList m_keys;
    QTableWidget* m_table = nullptr;
    bool m_auswahl;
    int m_result = 0;
};
