/*
 * Lets a page end the assistant with an answer of its own.
 */
#include "kxwizzarddialog.h"

kxWizzardDialog::kxWizzardDialog(QWidget *parent, const QString &title,
                                 const QString &finishText)
    : kltOverlayWizzardDialog(parent, title, {}, 1, finishText) {}

void kxWizzardDialog::endWith(int answer) {
  // Set before cancel(), so result() already has it while the wizard closes; 0 would fall back to
  // getState().
  m_result = answer;
  cancel();
}
