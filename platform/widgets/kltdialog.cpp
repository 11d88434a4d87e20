#include "kltdialog.h"

#include <QKeyEvent>

namespace KLT {

Dialog::Dialog(QWidget* parent) : QDialog(parent) {}

Dialog::~Dialog() = default;

void Dialog::accept()
{
    if (checkAccept())
        QDialog::accept();
}

void Dialog::reject()
{
    if (checkReject())
        QDialog::reject();
}

bool Dialog::event(QEvent* event)
{
    return QDialog::event(event);
}

void Dialog::keyPressEvent(QKeyEvent* event)
{
    QDialog::keyPressEvent(event);
}

} // namespace KLT
