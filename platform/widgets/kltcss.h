#pragma once
// Style sheets of the widget kit: the kit's base sheet of a dialog element
// and sheets shipped as resources.
#include <QString>

namespace KLT {

class Css
{
public:
    // The kit's sheet for a dialog element (the "element" property of framed dialogs).
    static QString css(int element);
    // The text of a style-sheet resource (":/name.css"); empty when there is none.
    static QString externalCss(const QString& resource);
};

} // namespace KLT
