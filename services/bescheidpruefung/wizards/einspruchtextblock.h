#pragma once
// The objection letter's pieces: a sender choice (EinspruchAbsender) and a
// paragraph (EinspruchTextblock). The letter is a QVector of text blocks that
// the composition builds, the letter editor edits and the objection data
// turn into reasons.
#include <QHash>
#include <QPair>
#include <QString>
#include <QVector>

class EinspruchAbsender
{
public:
    EinspruchAbsender() = default;
    void setName(const QString& v) { name = v; }
    void setAnschrift(const QString& v) { anschrift = v; }
    void setBriefkopf(const QString& v) { briefkopf = v; }
    void setIcon(const QString& v) { icon = v; }
    bool operator==(const EinspruchAbsender& o) const
    {
        return name == o.name && anschrift == o.anschrift && briefkopf == o.briefkopf && icon == o.icon;
    }

    QString name;
    QString anschrift;
    QString briefkopf;
    QString icon;
};

// One paragraph of the letter.
struct EinspruchTextblock {
    enum Typ {
        Fest = 0,          // plain paragraph
        Absenderwahl = 1,  // sender paragraph with more than one sender
        Standard = 2,      // editable paragraph with alternatives ("Begin", "End")
        Grund = 3,         // objection point with text
        NeuerGrund = 4,    // objection point not yet written
    };

    QString key;            // "Begin", "End" or the objected variable
    QString title;          // a point's display text
    QString editorTitle;    // "Betreff und Anrede", "Grußformel"
    QString templateTitle;  // "Textbausteine"
    QString text;           // HTML
    int type = Fest;
    QVector<QPair<QString, QString>> templates;  // (title, text) the editor offers
    QHash<int, EinspruchAbsender> absender;      // sender choices by number
    int absenderId = 0;

    bool operator==(const EinspruchTextblock& o) const
    {
        return key == o.key && title == o.title && editorTitle == o.editorTitle && templateTitle == o.templateTitle
            && text == o.text && type == o.type && templates == o.templates && absender == o.absender
            && absenderId == o.absenderId;
    }
};

// The ways of sending an objection.
enum EinspruchVersandart { UNKNOWN = 0, ELSTER_ZERTIFIKAT = 1, BRIEF = 2, EMAIL = 3, SENDEDIENST = 4 };
