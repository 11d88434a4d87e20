#pragma once
// TextPool: equal texts kept once. The bookings of one import repeat a
// few texts many times (the counterpart, the IBAN, the account, the
// category); handed through a pool, all of them share one copy. QString is
// implicitly shared, so a record changing its copy later changes only its
// own.
#include <QSet>
#include <QString>

class TextPool
{
public:
    // The pool's text equal to `text`; the first of its kind is taken in.
    QString shared(const QString& text)
    {
        if (text.isEmpty())
            return text;
        const auto it = m_texts.constFind(text);
        if (it != m_texts.cend())
            return *it;
        m_texts.insert(text);
        return text;
    }

private:
    QSet<QString> m_texts;
};
