#pragma once
// The user's own letterhead: a copy of the program's letter template in the
// user's data folder ("Briefbogen.docx"), which the user adapts in a word
// processor. The sample letters saved as Word documents take it when it is
// there, else the template compiled into the program.
#include <QString>

namespace Musterbriefe {

// Where the user's letterhead lies (whether or not it exists).
QString briefbogenPath();
bool hasBriefbogen();
// The template a letter is written into: the user's letterhead or the program's.
QString letterTemplate();
// Copies the program's template to the user's letterhead; replace: also
// over an existing one. False with the reason in error.
bool writeBriefbogen(bool replace, QString* error);

} // namespace Musterbriefe
