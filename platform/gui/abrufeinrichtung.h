#pragma once
// The set-up of the automatic retrieval of the tax office's certificates
// through the account's online service: the login when needed, then by the
// retrieval's state the order of the activation codes for the chosen persons
// (kxAbrufEinrichtungDialog), the entry of the codes from the tax office's
// letters (kxFreischaltcodeDialog), or the notice that it is active.
// Failures are shown to the user in German.
#include <QDialog>
#include <QList>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;

// One person the retrieval can be set up for.
struct kxAbrufPerson {
    int person = 1; // 1 taxpayer, 2 spouse
    QString name;
    QString idNr;
};

// Persons of the open case (taxpayer, and the spouse when there is one).
QList<kxAbrufPerson> kx_abrufPersonenDesFalls();

class kxAbrufEinrichtungDialog : public QDialog
{
    Q_OBJECT
public:
    kxAbrufEinrichtungDialog(QWidget* parent, const QList<kxAbrufPerson>& persons);
    // The chosen persons with the numbers as entered.
    QList<kxAbrufPerson> chosen() const;
    QCheckBox* personBox(int index) const { return m_rows.value(index).box; }
    QLineEdit* idNrEdit(int index) const { return m_rows.value(index).idNr; }
    QCheckBox* einverstanden() const { return m_consent; }
    QPushButton* okButton() const { return m_ok; }

private:
    struct Row {
        kxAbrufPerson person;
        QCheckBox* box = nullptr;
        QLineEdit* idNr = nullptr;
    };
    void updateState();
    QList<Row> m_rows;
    QCheckBox* m_consent;
    QLabel* m_hint;
    QPushButton* m_ok;
};

class kxFreischaltcodeDialog : public QDialog
{
    Q_OBJECT
public:
    // persons: the numbers (1, 2) the codes were ordered for.
    kxFreischaltcodeDialog(QWidget* parent, const QList<int>& persons, const QList<kxAbrufPerson>& names);
    QLineEdit* codeEdit(int index) const { return m_codes.value(index).second; }
    QList<QPair<int, QString>> codes() const;
    QPushButton* okButton() const { return m_ok; }

private:
    QList<QPair<int, QLineEdit*>> m_codes;
    QPushButton* m_ok;
};

// Runs the set-up; answers the retrieval's state afterwards (0 not set up,
// 1 codes ordered, 2 active), -1 when not logged in or the service failed.
int startAbrufEinrichtung(QWidget* parent);
