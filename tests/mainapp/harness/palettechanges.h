#pragma once
// Counts the palette changes the application announces while it lives.
#include <QApplication>
#include <QEvent>

struct PaletteChanges : QObject {
    int count = 0;
    PaletteChanges() { qApp->installEventFilter(this); }
    ~PaletteChanges() override { qApp->removeEventFilter(this); }
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == qApp && event->type() == QEvent::ApplicationPaletteChange)
            ++count;
        return false;
    }
};
