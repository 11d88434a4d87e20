#pragma once
// Dialog base of the widget kit: a QDialog with a help request signal and
// accept/reject checks a subclass can veto.
#include <QDialog>

namespace KLT {

class Dialog : public QDialog
{
    Q_OBJECT
public:
    explicit Dialog(QWidget* parent = nullptr);
    ~Dialog() override;

    void accept() override;
    void reject() override;

signals:
    void helpClicked(const QString& help);

protected:
    // Whether the dialog may be accepted / rejected now; the base allows it.
    virtual bool checkAccept() { return true; }
    virtual bool checkReject() { return true; }
    bool event(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
};

} // namespace KLT
