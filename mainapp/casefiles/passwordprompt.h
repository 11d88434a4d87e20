#pragma once
// One password in a masked field, through the interaction seam (kind Login,
// the password in the answer's secret, never recorded). Not accepted when
// cancelled; in the test mode without a script nothing is shown.
#include <platform/services/interaction.h>

class QWidget;

KltServices::Interaction::Answer askPassword(QWidget* parent, const QString& title, const QString& text);
