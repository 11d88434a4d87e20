// Offers to open a case file in another program of the family: next year's
// version of this program or the cash-basis accounting program, when one is
// installed beside it (VarkelParameter).
#include <mainapp/window/kxqvkmainwindow.h>
#include <platform/casefile/casefile.h>
#include <platform/casefile/dateifabrik.h>
#include <platform/core/globalinst.h>
#include <platform/core/optionsglobal.h>
#include <platform/core/varkelparameter.h>
#include <platform/services/desktop.h>
#include <platform/system/log.h>
#include <ztools/kltservices/gui/services/dialog/selectionmessage.h>

#include <QFileInfo>
#include <QSize>

namespace {

const QString DontOfferAgain = QStringLiteral("CheckForNextYearProg");
// The option counts as set only with exactly this value. An unset option or another number keeps
// the offer alive.
constexpr int DontOfferAgainValue = 101;

// Uebernehmen and DortOeffnen both lead to starting the other program with the file; HierOeffnen
// leaves the file to this one.
enum class OtherProgramChoice { Uebernehmen, HierOeffnen, DortOeffnen };
using Offer = KltServices::SelectionMessage<OtherProgramChoice>;

// A hidden window is not used as parent; the dialog then opens as a top-level window of its own.
QWidget* dialogParent(QWidget* window)
{
    return window && window->isVisible() ? window : nullptr;
}

// Shows one offer and returns the chosen button's value. Callers compare the result with a
// particular choice, so an empty answer matches none of them and counts as declining. checked may
// be null; otherwise it is always written, and is false when no check box was requested.
std::optional<OtherProgramChoice> ask(QWidget* window, const QString& text, const QVector<Offer::Button>& buttons,
                                      bool withCheckBox, bool* checked)
{
    Offer offer(dialogParent(window), QStringLiteral("Datei öffnen"), text, buttons, KLT::DialogButton::Cancel,
                QString());
    if (withCheckBox) {
        offer.setCheckBoxVisible(true);
        offer.setCheckBoxChecked(false);
        offer.setCheckBoxText(QStringLiteral("Diese Auswahl nicht mehr anbieten"));
    }
    offer.exec();
    // Read after exec and independently of the answer, so a tick is reported even if the dialog
    // was cancelled.
    if (checked)
        *checked = withCheckBox && offer.checkBoxIsChecked();
    return offer.answer();
}

void startWith(const QString& program, const QString& file)
{
    kx_logInfo(QStringLiteral("Starte %1 mit %2").arg(program, file));
    KltServices::Desktop::startProgram(program, {file});
}

} // namespace

// True if the header carries the previous-year mark, or if checking the file as a normal case
// reports a previous-year error; either sign is enough. An empty path or something that is not a
// file gives false.
bool kxQvkMainWindow::fileHasDatenVorjahr(const QString& path)
{
    if (path.isEmpty() || !QFileInfo(path).isFile())
        return false;
    const DateiFabrik::VarkelProjectInfo info(path, false);
    return info.header().vorjahr || info.getErrorValue(CaseFile::AlsFall) == CaseFile::ErrPreviousYear;
}

// Returns true only when the file was handed to the other program; false leaves the file with the
// caller. The stored wish not to be asked is tested before anything else, so it silences both
// offers below and spares reading the file.
bool kxQvkMainWindow::openInNextYearProgramm(const QString& path)
{
    if (kxOptionsGlobal::getOptionData(DontOfferAgain).toInt() == DontOfferAgainValue)
        return false;
    if (path.isEmpty() || !QFileInfo(path).isFile())
        return false;
    const DateiFabrik::VarkelProjectInfo header(path, false);
    const int programYear = GlobalInst::instance().getSteuerjahr();
    const int fileYear = header.header().steuerjahr;
    // An unreadable file or a missing year on either side ends without an offer, since the year
    // comparisons below would mean nothing.
    if (header.getErrorValue(CaseFile::AlsVorjahr) == CaseFile::ErrRead || programYear <= 0 || fileYear <= 0)
        return false;
    QString program;
    // Looks for the version one year ahead and receives its location in program: a program for
    // 2019 asks for 2020. Without that version neither offer makes sense.
    if (!VarkelParameter::isProgramInstalled(programYear + 1, program))
        return false;
    const QSize icon(24, 24);
    // With a program for 2019, a 2019 file gets this offer, a 2020 file the second one below, and
    // a 2018 file none. A 2019 file carrying the previous-year mark skips this block and is turned
    // away by the year test after it.
    if (fileYear == programYear && !header.header().vorjahr) {
        bool checked = false;
        const auto choice = ask(
            this,
            QStringLiteral("<p style=\"line-height : 125%;\">Auf ihrem Rechner ist die Version "
                           "$PRJYEAR($IF(isProg('*ZUP*');0;1)) dieses Programmes installiert.</p>"
                           "<p>Was wollen Sie tun?</p>"),
            {{OtherProgramChoice::Uebernehmen, QStringLiteral("ICON_DATENUEBERNAHME"), icon,
              QStringLiteral("Daten in die Version $PRJYEAR($IF(isProg('*ZUP*');0;1)) übernehmen")},
             {OtherProgramChoice::HierOeffnen, QStringLiteral("ICON_OEFFNEN"), icon,
              QStringLiteral("Datei im aktuellen Programm öffnen")}},
            true, &checked);
        // The wish not to be asked again holds whatever was chosen.
        if (checked)
            kxOptionsGlobal::updateOptionData(DatenTyp(DontOfferAgainValue), DontOfferAgain);
        // Opening here and cancelling are treated alike: both return false, and the file stays
        // with this program.
        if (choice == OtherProgramChoice::Uebernehmen) {
            startWith(program, path);
            return true;
        }
        return false;
    }
    // Only a file newer than this program gets the second offer.
    if (fileYear <= programYear)
        return false;
    const auto choice = ask(this,
                            QStringLiteral("<p style=\"line-height : 125%;\">Diese Datei kann mit "
                                           "$TR(dem_PROGNAMENJAHR) nicht geöffnet werden. Sie wurde mit der Version "
                                           "$TR(PROGNEUJAHR) gespeichert.<br><br>Was möchten Sie tun?</p>"),
                            {{OtherProgramChoice::DortOeffnen, QStringLiteral("ICON_OEFFNEN"), icon,
                              QStringLiteral("Datei mit $TR(PROGNAECHSTESJAHR) öffnen")}},
                            false, nullptr);
    // Cancelling returns false, just as if no offer had been made.
    if (choice == OtherProgramChoice::DortOeffnen) {
        startWith(program, path);
        return true;
    }
    return false;
}

// Unlike openInNextYearProgramm, this returns true as soon as the question has been shown, even if
// the user cancels: the file has been recognised as belonging to the other program and is dealt
// with. False means that it is no such file or that no suitable program was found.
bool kxQvkMainWindow::openInEURProgramm(const QString& path)
{
    if (path.isEmpty() || !QFileInfo(path).isFile())
        return false;
    // A file of the cash-basis program carries its year as the file
    // property "EuerJahr"; our own case files never do.
    const DateiFabrik::VarkelProjectInfo header(path, false);
    // A missing property yields a null value, and that is the test that tells the two kinds of
    // file apart.
    const DatenTyp euerJahr = header.fileProperties().value(QStringLiteral("EuerJahr"));
    if (euerJahr.isNull())
        return false;
    const int year = euerJahr.toInt();
    QString program;
    // The version one year after the file's is preferred, the file's own year is the fallback: for
    // EuerJahr 2019 it tries 2020, then 2019. The second lookup runs only if the first fails, so
    // program holds the version that was found.
    if (!VarkelParameter::isEURInstalled(year + 1, program) && !VarkelParameter::isEURInstalled(year, program))
        return false;
    kx_logInfo(QStringLiteral("bundleIdOrPath: %1").arg(program));
    const QSize icon(24, 24);
    const auto choice =
        ask(this,
            QStringLiteral("<p style=\"line-height : 125%;\">Diese Datei wurde mit $TR(VK_EUR) erstellt. Sie kann mit "
                           "der $TR(Einnahmen-Überschuss-Rechnung) $TR(des_PROGNAMENS) nicht geöffnet werden. Was "
                           "möchten Sie tun ? </p>"),
            {{OtherProgramChoice::DortOeffnen, QStringLiteral("ICON_OEFFNEN"), icon,
              QStringLiteral("Datei mit $TR(VK_EUR) öffnen.")}},
            false, nullptr);
    if (choice == OtherProgramChoice::DortOeffnen)
        startWith(program, path);
    return true;
}
