#pragma once
// The roster assistant of the import of other programs' data ("Dienstplan"):
// one page (MyRosterPage, 21311) in the common frame of the assistants that
// tells shift and roster workers what counts in their return. It keeps
// nothing: its record MyRosterAssi_ goes with the dialog.
#include <platform/core/datenbase.h>
#include <platform/gui/kxwizzarddialog.h>

class MyRosterAssi_ : public DatenBase
{
public:
    MyRosterAssi_();
    QString getClassName() const override { return QStringLiteral("MyRosterAssi_"); }
    DatenBase* newInstance() const override { return new MyRosterAssi_; }
};

class MyRosterAssi : public kxWizzardDialog
{
    Q_OBJECT
public:
    explicit MyRosterAssi(QWidget* parent);
};

class MyRosterPage : public kltOverlayWizzardPage
{
    Q_OBJECT
public:
    MyRosterPage(kltOverlayWizzardDialog* wizard, const zResId& resId);
};

// Closes the open dialogs and shows the roster assistant; its result is
// not acted on.
void startMyRosterAssi(QWidget* parent);
