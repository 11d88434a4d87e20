#pragma once
// The ELSTER stack: the returns put aside for sending (filing records of
// kind 5), listed with whether they were printed and sent; the marked ones
// are sent or removed. The preselection marks those not printed
// ("selectNotPrinted"), not sent ("selectNotSent") or none ("selectNone").
#include <platform/core/projektindex.h>
#include <platform/elster/abgabe.h>

#include <QDialog>

class QPushButton;
class QTableWidget;

class kltElsterStapelDlg : public QDialog
{
    Q_OBJECT
public:
    kltElsterStapelDlg(QWidget* parent, const QString& selection, ProjektIndex caseIndex = ProjektIndex::activeIndex());

    // Runs the dialog for the active case; answers 1 (the command is done).
    static int showDlg(QWidget* parent, const QString& selection);

    QTableWidget* table() const { return m_table; }
    QPushButton* sendButton() const { return m_send; }
    QPushButton* removeButton() const { return m_remove; }
    QStringList markedIds() const;
    void setMarked(const QString& id, bool on);

public slots:
    void sendMarked();
    void removeMarked();

private:
    void fill(const QString& selection);
    ProjektIndex m_case;
    QTableWidget* m_table;
    QPushButton* m_send;
    QPushButton* m_remove;
};
