#include "kxdialogfactory.h"

namespace {
bool withStatusbar = true;
}

void kxDialogFactory::setDlgFrameWithStatusbar(bool on)
{
    withStatusbar = on;
}

bool kxDialogFactory::dlgFrameWithStatusbar()
{
    return withStatusbar;
}
