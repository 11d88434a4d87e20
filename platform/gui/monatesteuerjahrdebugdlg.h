#pragma once
// A developer's view of the active case's tax year month by month: one row
// per month of the case's year, columns for what the case keeps by date
// range or from a day on: the employments of both persons (the wage-tax
// certificates' "Beschäftigt vom" and "bis"; a missing day stands for the
// start or the end of the year), the children counted from their month of
// birth, and the marital status from the day it was entered for. Read-only;
// it follows the active case while it is shown (on show, and when another
// case becomes active or the case is replaced). Without a case it says
// "Kein Fall geöffnet.".
#include <QDialog>
#include <QStringList>
#include <QVector>

class QLabel;
class QTableWidget;
class QTimer;
class Steuer;

class kxMonateSteuerjahrDebugDlg : public QDialog
{
    Q_OBJECT
public:
    explicit kxMonateSteuerjahrDebugDlg(QWidget* parent = nullptr, Qt::WindowFlags flags = Qt::WindowFlags());

    // The column captions, the month column first.
    static QStringList columnTitles();
    // The twelve rows of the case's year: the month ("01/2018"), then one
    // text per further column (empty where nothing applies).
    static QVector<QStringList> monthRows(const Steuer& fall);

    QTableWidget* table() const { return m_table; }
    // "Kein Fall geöffnet." without a case, else the case's year.
    QLabel* noteLabel() const { return m_note; }

public slots:
    // Reads the active case again.
    void refresh();

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void followActiveCase();

    QLabel* m_note = nullptr;
    QTableWidget* m_table = nullptr;
    QTimer* m_follow = nullptr;
    int m_slot = -1;
    quint64 m_serial = 0;
};
