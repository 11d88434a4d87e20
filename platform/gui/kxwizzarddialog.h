#pragma once
// kxWizzardDialog: the frame of the modules' assistants (logbook import and
// takeover). An overlay wizard whose answer is read after showWizzard: 16
// when the user finished it, 32 when cancelled, or the answer a page ended
// it with (endWith), such as 128 for "another program mode".
#include <platform/gui/overlaywizard.h>

class kxWizzardDialog : public kltOverlayWizzardDialog
{
    Q_OBJECT
public:
    explicit kxWizzardDialog(QWidget* parent, const QString& title = QString(),
                             const QString& finishText = QStringLiteral("Fertigstellen"));

    int result() const { return m_result != 0 ? m_result : getState(); }
    // Ends the running assistant with the answer (not a finish).
    void endWith(int answer);

private:
    int m_result = 0;
};
