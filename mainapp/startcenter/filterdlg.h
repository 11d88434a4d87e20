#pragma once
// The declaration-kind choice: what the navigation of the open case covers,
// as the program mode asks for it. In the wage-tax-reduction mode (2) the
// kind of application (simplified or complete), in the assessment-
// declaration mode (8) the kind of declaration (separate and uniform, or
// separate); the income-tax family's theme filter (modes 1, 4, 0x10000)
// comes with the theme filter and answers false until then.
#include <platform/core/project.h>

class QWidget;

// True when the choice changed the kind or the filter, and in the guided
// mode (option "Lotse"), where nothing is shown. shown is false only in the
// guided mode and when the theme filter was cancelled. quiet leaves out the
// line naming the kind in force and the refresh after a change.
bool filterDlgPur(QWidget* parent, PROGRAM_MODE mode, bool& shown, bool quiet, bool themeFlag);
// filterDlgPur with the current program mode.
bool filterDlg(QWidget* parent, bool& shown, bool themeFlag);
// Whether the active case holds an entry of the declaration kind `current`
// (2 or 3; mode 8 only).
bool hasDeclarationKindData(PROGRAM_MODE mode, int current);
