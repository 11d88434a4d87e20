/*
 * Keeps the contact details of the person assisting with the return in the global options and
 * checks whether they are complete and well formed. All access goes through one options section,
 * and both checks read through mitwirkender, so they judge trimmed values.
 */
#include "elstersettings.h"

#include <platform/core/optionsglobal.h>

#include <QRegularExpression>
#include <QStringList>

const QString kltElsterSettings::Section = QStringLiteral("ElsterMitwirkender");

namespace {

const QStringList& felder()
{
    static const QStringList all{QStringLiteral("Name"), QStringLiteral("Strasse"), QStringLiteral("Hausnummer"),
                                 QStringLiteral("PLZ"),  QStringLiteral("Ort"),     QStringLiteral("Telefon")};
    return all;
}

const QStringList& pflichtfelder()
{
    static const QStringList needed{QStringLiteral("Name"), QStringLiteral("Strasse"), QStringLiteral("PLZ"),
                                    QStringLiteral("Ort")};
    return needed;
}

} // namespace

// Trimming here means that a value of mere spaces counts as not filled.
QString kltElsterSettings::mitwirkender(const QString& field)
{
    return kxOptionsGlobal::getOptionData(field, Section).toQString().trimmed();
}

bool kltElsterSettings::setMitwirkender(const QString& field, const QString& value)
{
    return kxOptionsGlobal::updateOptionData(DatenTyp(value), field, Section);
}

// With teilweise one filled field of the six is enough; without it all four required ones must be
// filled. If only Ort is set, the answers are true and false.
bool kltElsterSettings::isMitwirkenderFilled(bool teilweise)
{
    for (const QString& f : teilweise ? felder() : pflichtfelder()) {
        const bool filled = !mitwirkender(f).isEmpty();
        if (teilweise && filled)
            return true;
        if (!teilweise && !filled)
            return false;
    }
    return !teilweise;
}

bool kltElsterSettings::isMitwirkenderValid()
{
    if (!isMitwirkenderFilled(false))
        return false;
    // Exactly five digits: 01067 passes, 1067 does not.
    static const QRegularExpression plz(QStringLiteral("^\\d{5}$"));
    // The star admits an empty number, as the telephone is not required.
    static const QRegularExpression telefon(QStringLiteral("^[0-9 +\\-/()]*$"));
    return plz.match(mitwirkender(QStringLiteral("PLZ"))).hasMatch()
        && telefon.match(mitwirkender(QStringLiteral("Telefon"))).hasMatch();
}
