#include "kltcss.h"

#include <QFile>

namespace KLT {

QString Css::css(int element)
{
    // The framed dialogs' bars; a caller's sheet may colour them further.
    return QStringLiteral("QFrame#frameTitleBar { background-color: #1f4e79; border-bottom: 1px solid #d0d0d0; }\n"
                          "QFrame#frameTitleBar QLabel#labelTitle { color: white; }\n"
                          "KLT--Dialog[element=\"%1\"] QFrame#frameTitleBar { border-bottom: 1px solid #d0d0d0; }\n"
                          "KLT--Dialog[element=\"%1\"] QFrame#frameActionBar { border-top: 1px solid #d0d0d0; }\n"
                          "KLT--Dialog[element=\"%1\"] QLabel#labelTitle { color: white; }\n")
        .arg(element);
}

QString Css::externalCss(const QString& resource)
{
    QFile f(resource);
    if (!f.open(QIODevice::ReadOnly))
        return QString();
    return QString::fromUtf8(f.readAll());
}

} // namespace KLT
