/*
 * Builds four dialogs of one pattern: a content widget of minimum width with a vertical column of
 * labels, large buttons or info boxes. Small helpers make that frame, the buttons and the macro
 * replacement. The dialogs decide nothing themselves; they answer through accept and reject, or
 * through a signal in the case of the PDF copy. The copy dialog keeps the full texts as members,
 * since its buttons may show shortened ones, and each of its slots works on one of those members
 * while the dialog stays open.
 */
#include "bescheidpruefungmessages.h"

#include "bescheidpruefungviewerhook.h"

#include <platform/expressions/parserreplace.h>
#include <platform/services/appcontext.h>
#include <platform/services/desktop.h>
#include <platform/services/guards.h>
#include <platform/widgets/button.h>
#include <platform/widgets/infobox.h>
#include <platform/widgets/label.h>
#include <platform/widgets/overviewbutton.h>

#include <QClipboard>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileInfo>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QUrl>
#include <QVBoxLayout>

namespace KLT {

namespace {

// Texts with $IF, $TR or $SEMIBOLD_ON have to pass through here before they reach a label, or the
// user would see the macros themselves.
QString macro(const QString& text)
{
    return kx_replaceMacroText(text, nullptr, nullptr);
}

bool isFenko()
{
    return KltServices::AppContext::instance().isFenkoVersion();
}

// The content widget of a message: minimum width, a vertical box.
QVBoxLayout* contentOf(Dialog* dialog, int minimumWidth)
{
    auto* outer = new QVBoxLayout(dialog);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* content = new QWidget(dialog);
    content->setMinimumWidth(minimumWidth);
    // Aligned left, the content keeps its preferred width and isn't stretched when the dialog is
    // wider.
    outer->addWidget(content, 0, Qt::AlignLeft);
    auto* column = new QVBoxLayout(content);
    column->setSpacing(10);
    // Callers get the layout alone and reach the content widget with parentWidget(), which they
    // need as parent for what they add.
    return column;
}

void noCloseButton(QDialog* dialog)
{
    // Replaces all window flags. CustomizeWindowHint switches off the default decorations, so just
    // the title named here comes back and the close button doesn't. Qt hides a window when its
    // flags change, so this belongs before showing.
    dialog->setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
}

OverviewButton* bigButton(QWidget* parent, const QString& icon, const QString& title, const QString& description,
                          bool arrow)
{
    auto* button = new OverviewButton(parent);
    button->setIcon(icon, QSize(24, 24));
    button->setTitle(title);
    button->setDescription(description);
    if (arrow)
        button->setAccessory(QStringLiteral("ICON_BIGBUTTONARROW_RIGHT"), QSize(12, 24));
    return button;
}

void toClipboard(const QString& text)
{
    // Writes to the ordinary clipboard, not to the mouse selection that some platforms keep beside
    // it.
    if (QClipboard* clip = QGuiApplication::clipboard())
        clip->setText(text, QClipboard::Clipboard);
}

} // namespace

// ---------------------------------------------------------------- reminder

BescheidpruefungPruefMessage::BescheidpruefungPruefMessage(QWidget* parent) : Dialog(parent)
{
    setObjectName(QStringLiteral("BescheidpruefungPruefMessage"));
    setWindowTitle(QStringLiteral("Steuerbescheid prüfen"));
    // Window modal blocks the parent window and its ancestors, not other windows of the program.
    setWindowModality(Qt::WindowModal);
    noCloseButton(this);
    QVBoxLayout* column = contentOf(this, 500);
    QWidget* content = column->parentWidget();
    column->addWidget(new Label(QStringLiteral("Sie haben noch nicht alle relevanten Abweichungen geprüft."), content));
    // A pattern for one image, used twice: each use fills %1 with the address of one marker
    // picture.
    const QString img = QStringLiteral("<img src=\"%1\" width=\"7\" height=\"16\" />");
    auto* legend = new Label(content);
    legend->setTextFormat(Qt::RichText);
    // The two finished image tags replace %1 and %2 in a single pass, so a percent sign within an
    // image address isn't taken for a placeholder. The macros run last, on the complete text;
    // there $IF picks "blauen" for a program matching FK* and "orangen" otherwise.
    legend->setText(macro(QStringLiteral("<table><tr><td>%1</td><td valign=\"middle\">&nbsp;<b>Ungeprüfte Abweichungen</b> "
                                         "erkennen Sie an der $IF(isProg('FK*');blauen;orangen) Markierung.</td></tr><tr><td>%2"
                                         "</td><td valign=\"middle\">&nbsp;<b>Bereits geprüfte Abweichungen</b> haben eine "
                                         "graue Markierung.</td></tr></table>")
                              .arg(img.arg(bescheidpruefungImageUrl(QStringLiteral("DLG_GELESEN_AUS"))),
                                   img.arg(bescheidpruefungImageUrl(QStringLiteral("DLG_GELESEN_AN"))))));
    column->addWidget(legend);
    column->addWidget(new Label(QStringLiteral("Was wollen Sie tun?"), content));
    m_weiter = bigButton(content, QStringLiteral("ICON_STEUERBESCHEIDLADENUNDPRUEFEN"),
                         QStringLiteral("<b>Weiter Prüfen (empfohlen)</b>"), QString(), false);
    m_weiter->setObjectName(QStringLiteral("BescheidpruefungPruefMessageWeiter"));
    // Going on with the check is the reject side, so exec returns 0 for it, the same value as for
    // a dialog that was dismissed. Moving on to the result needs the explicit accept below.
    connect(m_weiter, &QPushButton::clicked, this, &QDialog::reject);
    column->addWidget(m_weiter);
    m_ergebnis = bigButton(content, QStringLiteral("ICON_SEITEVOR"),
                           QStringLiteral("<b>Trotzdem zum Ergebnis der Prüfung wechseln</b>"), QString(), false);
    m_ergebnis->setObjectName(QStringLiteral("BescheidpruefungPruefMessageErgebnis"));
    connect(m_ergebnis, &QPushButton::clicked, this, &QDialog::accept);
    column->addWidget(m_ergebnis);
    column->addSpacing(10);
}

BescheidpruefungPruefMessage::~BescheidpruefungPruefMessage() = default;

// ---------------------------------------------------------------- notice

BescheidpruefungEinspruchMessage::BescheidpruefungEinspruchMessage(QWidget* parent) : Dialog(parent)
{
    setObjectName(QStringLiteral("BescheidpruefungEinspruchMessage"));
    setWindowTitle(QStringLiteral("E-Mail erstellt"));
    // The dialog has neither a close button nor a button of its own, so the code that shows it
    // also has to close it.
    noCloseButton(this);
    QVBoxLayout* column = contentOf(this, 500);
    auto* text = new Label(column->parentWidget());
    text->setWordWrap(true);
    text->setText(macro(QStringLiteral("<p>$TR(Der_PROGNAMEJAHR) hat eine E-Mail mit dem Einspruch erzeugt und an Ihr "
                                       "E-Mail-Programm übergeben.</p><p>Sie müssen die E-Mail nun nur noch über Ihr "
                                       "E-Mail-Programm absenden.</p>")));
    column->addWidget(text);
    column->addSpacing(10);
}

BescheidpruefungEinspruchMessage::~BescheidpruefungEinspruchMessage() = default;

// ---------------------------------------------------------------- copy dialog

QString BescheidpruefungEinspruchMailKopierenDialog::bodyLine(const QString& body, const QFont& font, int width)
{
    // Example: "Guten Tag", two line breaks and "hiermit" first become words with two spaces
    // between them, and simplified() leaves "Guten Tag hiermit". Only then is the line measured,
    // so blank lines use up no width. If it is too wide, the end is cut and an ellipsis added.
    QString line = body;
    line.replace(QLatin1Char('\n'), QLatin1Char(' '));
    return QFontMetrics(font).elidedText(line.simplified(), Qt::ElideRight, width);
}

BescheidpruefungEinspruchMailKopierenDialog::BescheidpruefungEinspruchMailKopierenDialog(
    const QString& faEMail, const QString& betreff, const QString& body, const QString& pdfPath, QWidget* parent)
    : Dialog(parent), m_faEMailText(faEMail), m_betreffText(betreff), m_bodyText(body), m_pdfPath(pdfPath)
{
    setObjectName(QStringLiteral("BescheidpruefungEinspruchMailKopierenDialog"));
    setWindowTitle(QStringLiteral("E-Mail erstellt"));
    setWindowModality(Qt::WindowModal);
    // Here closing the window is allowed and counts as "Abbrechen", unlike in the two dialogs
    // above.
    setWindowFlag(Qt::WindowCloseButtonHint, true);
    QVBoxLayout* column = contentOf(this, 700);
    QWidget* content = column->parentWidget();
    auto* intro = new Label(content);
    intro->setWordWrap(true);
    intro->setText(QStringLiteral("<p>Bitte starten Sie jetzt Ihr E-Mail-Programm und kopieren Sie die E-Mail-Adresse des "
                                  "Finanzamts, den Betreff und den Einspruchstext in eine neue Mail.</p>"));
    column->addWidget(intro);
    // One flag for all four buttons, so that they look alike: the arrow at the right appears
    // outside the Fenko version.
    const bool arrow = !isFenko();
    m_email = bigButton(content, QStringLiteral("ICON_EMAIL_ADRESSE"), QStringLiteral("<b>E-Mail-Adresse kopieren</b>"),
                        faEMail, arrow);
    connect(m_email, &QPushButton::clicked, this, &BescheidpruefungEinspruchMailKopierenDialog::copyFAEMail);
    column->addWidget(m_email);
    m_betreff = bigButton(content, QStringLiteral("ICON_BETREFF"), QStringLiteral("<b>Betreff kopieren</b>"), betreff, arrow);
    connect(m_betreff, &QPushButton::clicked, this, &BescheidpruefungEinspruchMailKopierenDialog::copyBetreff);
    column->addWidget(m_betreff);
    // The button shows the body as one line of at most 1200 pixels in the dialog's font. copyBody
    // takes the untouched member, so the line breaks and the full length reach the mail.
    m_body = bigButton(content, QStringLiteral("ICON_EINSPRUCHSTEXT"), QStringLiteral("<b>Einspruchstext kopieren</b>"),
                       bodyLine(body, font(), 1200), arrow);
    connect(m_body, &QPushButton::clicked, this, &BescheidpruefungEinspruchMailKopierenDialog::copyBody);
    column->addWidget(m_body);
    // The description shows the bare file name, while m_pdfPath keeps the whole path for
    // showPDFFile.
    m_folder = bigButton(content, QStringLiteral("ICON_ORDNER"),
                         QStringLiteral("<b>Verzeichnis anzeigen, in dem der erzeugte Einspruch liegt</b>"),
                         QFileInfo(pdfPath).fileName(), arrow);
    connect(m_folder, &QPushButton::clicked, this, &BescheidpruefungEinspruchMailKopierenDialog::showPDFFile);
    column->addWidget(m_folder);
    // Hidden from the start. A caller that wants to offer the folder shows the button through
    // folderButton().
    m_folder->hide();
    column->addSpacing(10);
    auto* buttons = new QDialogButtonBox(content);
    m_fertig = new Button(QStringLiteral("Fertig"), content);
    m_fertig->setButtonStyle(1);
    m_abbrechen = new Button(QStringLiteral("Abbrechen"), content);
    m_abbrechen->setButtonStyle(0);
    buttons->addButton(m_fertig, QDialogButtonBox::AcceptRole);
    buttons->addButton(m_abbrechen, QDialogButtonBox::RejectRole);
    // The buttons are connected directly. The signals of the button box stay unconnected, so one
    // click ends the dialog once; the roles just settle the arrangement.
    connect(m_fertig, &QPushButton::clicked, this, &QDialog::accept);
    connect(m_abbrechen, &QPushButton::clicked, this, &QDialog::reject);
    column->addWidget(buttons);
}

BescheidpruefungEinspruchMailKopierenDialog::~BescheidpruefungEinspruchMailKopierenDialog() = default;

// Each copy replaces the one before, so the user pastes a part into the mail before fetching the
// next. None of the three slots closes the dialog.
void BescheidpruefungEinspruchMailKopierenDialog::copyFAEMail() { toClipboard(m_faEMailText); }
void BescheidpruefungEinspruchMailKopierenDialog::copyBetreff() { toClipboard(m_betreffText); }
void BescheidpruefungEinspruchMailKopierenDialog::copyBody() { toClipboard(m_bodyText); }

void BescheidpruefungEinspruchMailKopierenDialog::showPDFFile()
{
    // The folder is shown with the desktop; the file itself is never run.
    if (m_pdfPath.isEmpty())
        return;
    // For "/home/a/Einspruch.pdf" this opens "/home/a". A relative path is completed from the
    // current directory first, and fromLocalFile makes a valid address even of a path with spaces.
    KltServices::Desktop::openUrl(QUrl::fromLocalFile(QFileInfo(m_pdfPath).absolutePath()));
}

// ---------------------------------------------------------------- success

BescheidpruefungEinspruchSuccessMessage::BescheidpruefungEinspruchSuccessMessage(const QString& title,
                                                                               const QString& headline, QWidget* parent)
    : Dialog(parent)
{
    // Both guards need a name: an unnamed object would be gone at the end of its own line. They
    // last until the constructor returns and so don't cover a later exec.
    const KltServices::NoWaitCursor noWait;
    const KltServices::DarkenWidgetRAII darken;
    setObjectName(QStringLiteral("BescheidpruefungEinspruchSuccessMessage"));
    // On macOS, Qt shows a window modal dialog as a sheet attached to its parent window.
    if (KltServices::Platform::isMac())
        setWindowModality(Qt::WindowModal);
    setWindowTitle(title);
    setWindowFlag(Qt::WindowCloseButtonHint, true);
    // The same frame as in contentOf, built by hand because this dialog has a column with margins
    // of its own.
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* content = new QWidget(this);
    content->setMinimumWidth(700);
    outer->addWidget(content, 0, Qt::AlignLeft);
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(20, 20, 20, 10);
    column->setSpacing(10);
    const bool fenko = isFenko();
    m_headline = new InfoBox(1, content);
    m_headline->setObjectName(QStringLiteral("BescheidpruefungEinspruchSuccessHeadline"));
    // Macros in the headline are replaced here, so the caller passes it unexpanded. The window
    // title above is used as it comes.
    m_headline->setText(macro(headline));
    m_headline->setIcon(fenko ? QStringLiteral("ICON_CHECK") : QStringLiteral("ICON_CHECKAN"),
                        fenko ? QSize(32, 32) : QSize(64, 64));
    // The button gets a row of its own inside the headline box. The stretch after it keeps it at
    // the left and at its natural width.
    auto* row = new QWidget(m_headline);
    auto* rowLayout = new QHBoxLayout(row);
    rowLayout->setContentsMargins(0, 10, 0, 5);
    m_pdf = new Button(macro(QStringLiteral("Kopie für meine Unterlagen als PDF $TR(speichern)")), row);
    m_pdf->setObjectName(QStringLiteral("BescheidpruefungEinspruchSuccessPdf"));
    rowLayout->addWidget(m_pdf);
    rowLayout->addStretch();
    m_headline->setAdditionalWidget(row);
    // Passed on as a signal: the dialog writes no file and stays open, so the receiver does the
    // saving and the user can still press the button again.
    connect(m_pdf, &QPushButton::clicked, this, &BescheidpruefungEinspruchSuccessMessage::savePDFFile);
    column->addWidget(m_headline);
    m_next = new InfoBox(1, content);
    m_next->setObjectName(QStringLiteral("BescheidpruefungEinspruchSuccessNext"));
    m_next->setText(macro(QStringLiteral(
        "<p><font style=\"font-size:16px;\">$SEMIBOLD_ON()So geht es weiter$SEMIBOLD_OFF()</font></p><p>Das Finanzamt wird "
        "sich bei Ihnen melden und Ihnen mitteilen, wie über Ihren Einspruch entschieden wurde.<br>Wie lang das dauert ist "
        "aber abhängig vom Einspruch, von der Auslastung im Finanzamt und evtl. sogar von laufenden Gerichtsverfahren.</p>")));
    m_next->setIcon(fenko ? QStringLiteral("ICON_BEREICHSAUSWAHL") : QStringLiteral("ICON_RICHTUNGEN"),
                    fenko ? QSize(32, 32) : QSize(64, 64));
    column->addWidget(m_next);
    column->addSpacing(10);
    auto* buttons = new QDialogButtonBox(content);
    // Just the caption differs by platform. On both the button accepts, so exec returns 1.
    m_ok = new Button(KltServices::Platform::isMac() ? QStringLiteral("Fertig") : QStringLiteral("OK"), content);
    m_ok->setObjectName(QStringLiteral("BescheidpruefungEinspruchSuccessOk"));
    m_ok->setButtonStyle(1);
    buttons->addButton(m_ok, QDialogButtonBox::AcceptRole);
    connect(m_ok, &QPushButton::clicked, this, &QDialog::accept);
    column->addWidget(buttons);
}

BescheidpruefungEinspruchSuccessMessage::~BescheidpruefungEinspruchSuccessMessage() = default;

} // namespace KLT
