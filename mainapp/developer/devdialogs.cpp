/*
 * Hooks a handful of demonstration dialogs into the developer command table, so that each can be
 * opened by its number and filled with sample texts. registerAll binds the numbers to small
 * functions that take the main window, build a dialog on the spot, run it and let its answer go.
 * The login and password dialogs share headlineText and followText, which the header declares and
 * which can therefore be called above their definitions. The theme filter alone needs an open
 * case; it compares the stored filter before and after the dialog to decide whether the window has
 * to be refreshed.
 */
#include <mainapp/developer/devdialogs.h>

#include <mainapp/developer/debugcommands.h>
#include <mainapp/filter/themefilter.h>
#include <mainapp/startcenterwindow/kxlinkaction.h>
#include <mainapp/window/kxqvkmainwindow.h>
#include <platform/core/projektindex.h>
#include <platform/gui/kltframedialog.h>
#include <platform/gui/kxcommonapplication.h>
#include <platform/gui/logindialog.h>
#include <platform/gui/overviewpagetest.h>
#include <platform/gui/printdialog.h>
#include <platform/services/interaction.h>
#include <platform/services/message.h>

#include <QSizePolicy>

namespace DevDialogs {

namespace {

namespace Interaction = KltServices::Interaction;
using KltServices::KltDialogButton::KltButtonType;

const QString HelpPage = QStringLiteral("tech/zusammenfuehren.html");

// Both frame dialogs take this same set, given as numbers cast to the enum, so a change here shows
// in 97 and 98 alike.
QList<KltButtonType> frameButtons()
{
    return {KltButtonType(4), KltButtonType(5), KltButtonType(6)};
}

// 97: shown and left open; the object stays (hidden once closed).
void modelessFrame(kxQvkMainWindow&)
{
    // Built on the heap without a parent, so it outlives this function, unlike the stack object in
    // modalFrame.
    auto* dialog = new KltServices::KltFrameDialog(QStringLiteral("modeless Dialog"), frameButtons(), true, nullptr);
    dialog->enableResizing(true);
    dialog->setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Minimum);
    dialog->updateGeometry();
    dialog->show();
    dialog->raise();
    dialog->activateWindow();
    dialog->setHelpPath(HelpPage, QString());
    dialog->exec();
    (void)dialog->getPressedButton();
}

// 98: the same frame, window-modal, released at the end.
void modalFrame(kxQvkMainWindow&)
{
    KltServices::KltFrameDialog dialog(QStringLiteral("Modaler Dialog"), frameButtons(), true, nullptr);
    dialog.enableResizing(true);
    dialog.setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Minimum);
    // The modality is set before exec shows the dialog, because Qt does not apply a changed
    // modality to a window that is already visible.
    dialog.setWindowModality(Qt::WindowModal);
    dialog.setHelpPath(HelpPage, QString());
    dialog.updateGeometry();
    dialog.exec();
    (void)dialog.getPressedButton();
}

// 103: the overview page's links run as the program's own links.
void overviewPage(kxQvkMainWindow& window)
{
    KltServices::KltOverviewPageTest page(QStringLiteral("AA[M]"), &window);
    // The page is also the context object, so the connection ends with the page when this function
    // returns. The link text goes on unchanged to the one link handler.
    QObject::connect(&page, &KltServices::KltOverviewPageTest::doLinkAction, &page,
                     [](const QString& link) { kxLinkAction::getSingleInstanz()->doLinkAction(link); });
    page.exec();
}

// The page list is read as the print road reads it, then dropped.
void runPrint(kxQvkMainWindow& window, int kind)
{
    KLT::PrintDialog dialog(&window);
    // Kind 1 offers the page choice and the copy choice, kind 2 the copy choice alone, kinds 3 and
    // 4 neither.
    if (kind == 1)
        dialog.showPageChoice(1, 67, 0);
    if (kind <= 2)
        dialog.showCopyChoice(true);
    Interaction::execDialog(&dialog, Interaction::Kind::Print);
    (void)dialog.pages(nullptr);
}

// One login variant in plain literals, so that dialogSequence can hold its variants in a static
// table; runLogin converts the texts from UTF-8.
struct LoginTexts {
    const char* caption;
    const char* intro; // null: the headline
    // True brings the user name, the save option, the hint and the closing text; false leaves a
    // bare password field.
    bool withUser;
    const char* okText;
};

void runLogin(kxQvkMainWindow& window, const LoginTexts& t)
{
    KltServices::LoginDialog dialog(&window);
    dialog.setCaption(QString::fromUtf8(t.caption));
    dialog.setIntroText(t.intro ? QString::fromUtf8(t.intro) : headlineText());
    if (t.withUser) {
        dialog.setFollowText(followText());
        dialog.setUsernameLabel(QStringLiteral("Username"));
        dialog.showUsernameEdit(true);
        dialog.setPasswordLabel(QStringLiteral("Passwort"));
        dialog.showPasswordEdit(true);
        dialog.setSavePasswordText(QStringLiteral("Passwort speichern"));
        dialog.setPasswordHint(QStringLiteral("Name der Katze, die meinen Hamster gefressen hat."));
    } else {
        // With the user name hidden and the label emptied, the intro text alone tells which
        // password is meant.
        dialog.showUsernameEdit(false);
        dialog.setPasswordLabel(QString());
        dialog.showPasswordEdit(true);
    }
    dialog.setOKText(QString::fromUtf8(t.okText));
    dialog.setCancelText(QStringLiteral("Abbrechen"));
    dialog.setWindowFilePath(QStringLiteral("Hilfe"));
    Interaction::execDialog(&dialog, Interaction::Kind::Login);
    // What was typed is not read: the field goes with the dialog.
}

void runChangePassword(kxQvkMainWindow& window)
{
    KltServices::ChangePasswordDialog dialog(&window);
    dialog.setCaption(QStringLiteral("Passwort ändern"));
    dialog.setIntroText(headlineText());
    dialog.setFollowText(followText());
    dialog.setSavePasswordText(QStringLiteral("Passwort speichern"));
    dialog.setOKText(QStringLiteral("Passwort ändern"));
    dialog.setCancelText(QStringLiteral("Abbrechen"));
    dialog.setWindowFilePath(QStringLiteral("Hilfe"));
    Interaction::execDialog(&dialog, Interaction::Kind::Login);
}

// 104: eight dialogs one after the other; a cancelled one ends only itself.
void dialogSequence(kxQvkMainWindow& window)
{
    // Four print kinds, three logins from the table and one password change make up the eight. The
    // called functions return nothing, which is why a cancel cannot stop the row.
    for (int kind = 1; kind <= 4; ++kind)
        runPrint(window, kind);
    static const LoginTexts logins[] = {
        {"Passwort-Abfrage", "Geben Sie bitte das Passwort ein:", false, "OK"},
        {"Passwort entfernen", "Geben Sie bitte das bestehende Passwort ein:", false, "Passwort entfernen"},
        {"Login Dialog", nullptr, true, "Anmelden"},
    };
    for (const LoginTexts& t : logins)
        runLogin(window, t);
    runChangePassword(window);
}

// 110: the theme filter of the open case; it applies what the user chooses,
// and the navigation then shows the topics chosen, as after command 1350.
void themeFilter(kxQvkMainWindow& window)
{
    const ProjektIndex active = ProjektIndex::activeIndex();
    // Without an open case there is no stored filter to edit or compare, so the user is told and
    // nothing else is touched.
    if (!GetSteuerPtr(active)) {
        KltServices::Message::message(&window, QStringLiteral("Themen auswählen"),
                                      QStringLiteral("Bitte öffnen Sie zuerst einen Fall."));
        return;
    }
    // Read before the dialog runs, since an accepted choice replaces the stored value and there
    // would be nothing left to compare with.
    const unsigned int before = themeFilterStoredMainFilter(active);
    auto* dialog = new KLT::ThemeFilter(kxCommonApplication::appMainWidget(false), true);
    Interaction::execDialog(dialog);
    (void)dialog->clickedButton();
    delete dialog;
    // Equal values mean the dialog was cancelled or confirmed without a change, and the rebuild is
    // spared. On a difference the signal goes out first, then the navigation is rebuilt.
    if (themeFilterStoredMainFilter(active) == before)
        return;
    emit window.filterChanged();
    window.rebuildNaviView();
}

} // namespace

QString headlineText()
{
    return QStringLiteral("<b>Ich bin eine Headline</b><p>Ich bin ein einleitender Fließtext mit einem "
                          "<a href=\"help:///tech/entwickler.html\">Link</a>.</p>");
}

QString followText()
{
    return QStringLiteral("Ich bin ein abschließender Fließtext mit einem "
                          "<a href=\"help:///tech/entwickler.html\">Link</a>.");
}

// The handlers ignore the number they are called with, because each one is bound to a single
// function.
void registerAll()
{
    DebugCommands::add(97, [](kxQvkMainWindow& w, int) { modelessFrame(w); });
    DebugCommands::add(98, [](kxQvkMainWindow& w, int) { modalFrame(w); });
    DebugCommands::add(103, [](kxQvkMainWindow& w, int) { overviewPage(w); });
    DebugCommands::add(104, [](kxQvkMainWindow& w, int) { dialogSequence(w); });
    DebugCommands::add(110, [](kxQvkMainWindow& w, int) { themeFilter(w); });
}

} // namespace DevDialogs
