/*
 * Holds two process-wide dialog settings in file-local variables; a setter only stores its value
 * and notifies nobody.
 */
#include "kxdialogfactory.h"

namespace {
bool withStatusbar = true;
int windowMode = 0;
} // namespace

void kxDialogFactory::setDefaultWindowMode(int mode) { windowMode = mode; }

int kxDialogFactory::defaultWindowMode() { return windowMode; }

void kxDialogFactory::setDlgFrameWithStatusbar(bool on) { withStatusbar = on; }

bool kxDialogFactory::dlgFrameWithStatusbar() { return withStatusbar; }
