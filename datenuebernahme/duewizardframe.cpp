/*
 * Provides the frame, the pages and the XML building blocks of the takeover wizard. The static
 * functions turn topics into fragments for paragraphs, toggles, texts and layout rows, and
 * fillTopicXml puts the collected fragments in place of two markers in a page's text. DueTopicPage
 * then reads such a text and manages repainting and focus around showing it, while DueFirstPage
 * adds a box for choices and passes edits on to the wizard's record.
 */
#include "duewizardframe.h"

#include "duewizardrecord.h"

#include <platform/casefile/fallinfo.h>
#include <platform/expressions/parserreplace.h>
#include <platform/gui/kxcommonapplication.h>
#include <platform/gui/kxfensterstack.h>
#include <platform/gui/zwindialog.h>
#include <platform/services/message.h>

#include <QGuiApplication>
#include <QLabel>
#include <QRegExp>
#include <QScreen>
#include <QVBoxLayout>

namespace {

// A fragment of the writer without its XML declaration.
QString fragmentOf(kxDialogXmlWriter& w)
{
    // The fragments end up inside a larger page text, where a second XML declaration would make
    // the document malformed.
    QString out = w.finish();
    if (out.startsWith(QLatin1String("<?xml"))) {
        const int end = out.indexOf(QLatin1String("?>"));
        out = out.mid(end + 2).trimmed();
    }
    return out;
}

// Report macros the program knows; an unknown one would show as text. A
// shorter macro may take the front of an unknown name ("$GET" of
// "$GETSUMTEXT"), so the probe counts as unknown while its arguments are
// still there as written.
bool macroKnown(const QString& probe)
{
    // For "$GETSUMTEXT(Aa_[M],Beide)" the bracket is at index 11, so the result is searched for
    // "(Aa_[M],Beide)". If that is still there, the macro was not replaced. A probe without a
    // bracket is compared as a whole.
    const int open = probe.indexOf(QLatin1Char('('));
    return !kx_replaceMacroText(probe, nullptr, nullptr).contains(probe.mid(open < 0 ? 0 : open));
}

} // namespace

DueWizardFrame::DueWizardFrame(QWidget* parent, const QString& title)
    : kltOverlayWizzardDialog(parent, title, {}, 1, QStringLiteral("Jetzt übernehmen"))
{
}

void DueWizardFrame::setUpFrame()
{
    noReturnFromLastPage(false);
    showCancelOnLastPage(true);
    setMinimumHeight(600);
    if (QScreen* screen = QGuiApplication::primaryScreen()) {
        const int available = screen->availableGeometry().height() - 50;
        if (available < 600)
            setMaximumHeight(available);
    }
}

QString DueWizardFrame::pageHeader(const QString& caption)
{
    return QStringLiteral("<table border=0 cellspacing=0 cellpadding=0 width=95%><tr><td><h3>%1</h3></td></tr></table>")
        .arg(caption);
}

bool DueWizardFrame::withSums()
{
    return macroKnown(QStringLiteral("$GETSUMTEXT(Aa_[M],Beide)"));
}

QString DueWizardFrame::paragraphXml(const QString& para, const QString& group)
{
    kxDialogXmlWriter head;
    head.start(QStringLiteral("paragraph"));
    head.attribute(QStringLiteral("name"), para);
    head.outsideText(QStringLiteral("titel"), group);
    head.end();
    return fragmentOf(head);
}

QString DueWizardFrame::topicText(const DUWizzardTopic& t, bool withSum)
{
    // Titles come from the case: escaped and marked literal.
    const QString image = t.icon.isEmpty() ? QString() : QStringLiteral("$IMAGE(%1,16,16) ").arg(t.icon);
    // Only the title is marked literal; the image and sum parts stay outside so that their macros
    // are still evaluated. The closing div is added together with sumText, which therefore has to
    // bring the opening one.
    return image + QStringLiteral("<b>") + kx_macroLiteral(t.title.toHtmlEscaped()) + QStringLiteral("</b> ")
           + (withSum ? t.sumText + QStringLiteral("</div>") : QString());
}

QString DueWizardFrame::toggleXml(const QString& varName, int ctrlId, bool enabled, const QString& text)
{
    kxDialogXmlWriter w;
    w.start(QStringLiteral("control"));
    w.attribute(QStringLiteral("varname"), varName);
    // The same class name that DueTopicPage::doAfterShow looks for when it places the focus;
    // change both together.
    w.attribute(QStringLiteral("ctrltype"), QStringLiteral("kxOnOffToggle"));
    w.attribute(QStringLiteral("ctrlid"), QString::number(ctrlId));
    w.attribute(QStringLiteral("datatype"), QStringLiteral("BOOL_TYPE"));
    w.attribute(QStringLiteral("enable"), enabled ? QStringLiteral("true") : QStringLiteral("false"));
    w.macroText(QStringLiteral("text"), text);
    w.end();
    return fragmentOf(w);
}

QString DueWizardFrame::staticTextXml(const QString& varName, int ctrlId, const QString& text)
{
    kxDialogXmlWriter w;
    w.start(QStringLiteral("control"));
    w.attribute(QStringLiteral("varname"), varName);
    w.attribute(QStringLiteral("ctrltype"), QStringLiteral("kxStaticText"));
    w.attribute(QStringLiteral("ctrlid"), QString::number(ctrlId));
    w.macroText(QStringLiteral("text"), text);
    w.end();
    return fragmentOf(w);
}

// The row finds its control by name, so varName has to be the one given to toggleXml or
// staticTextXml.
QString DueWizardFrame::layoutRow(const QString& varName)
{
    return QStringLiteral("<row>\n  <ctrl varname=\"%1\" col=\"max\" />\n</row>\n").arg(varName);
}

DueTopicPage::DueTopicPage(kltOverlayWizzardDialog* wizard, const zResId& resId) : kltOverlayWizzardPage(wizard, resId, 0)
{
}

void DueTopicPage::doBeforeShow()
{
    kltOverlayWizzardPage::doBeforeShow();
    // Repainting stays blocked until doAfterShow releases it, which hides the build-up of the
    // page. A second call before that keeps the existing blocker.
    if (!m_blocker)
        m_blocker = std::make_unique<KltServices::ScopedUpdateBlocker>(this);
}

void DueTopicPage::doAfterShow()
{
    kltOverlayWizzardPage::doAfterShow();
    // Released before the focus is set, so that the focus change is painted.
    m_blocker.reset();
    const auto toggles = findChildren<QWidget*>();
    // Takes the first enabled toggle in the order of findChildren and stops there. Without one the
    // focus stays where it is.
    for (QWidget* w : toggles)
        if (w->inherits("kxOnOffToggle") && w->isEnabled()) {
            w->setFocus(Qt::OtherFocusReason);
            break;
        }
}

bool DueTopicPage::readTopicXml(const QString& xml)
{
    setWindowTitle(DueWizardFrame::pageHeader(getOrgCaption()));
    const bool ok = readXml(xml, false);
    // The label is optional: a page without it gives a null pointer, and the result of the read is
    // returned either way.
    if (auto* label = qobject_cast<QLabel*>(getControl(QStringLiteral("staticAnzahlInfo"))))
        label->setWordWrap(false);
    return ok;
}

int DueWizardStart::setCaption()
{
    // Called by name, so this code needs no declaration of the main window's class; the direct
    // connection runs the slot before the function returns.
    if (QWidget* main = kxCommonApplication::commonMainWidget())
        QMetaObject::invokeMethod(main, "setMainCaption", Qt::DirectConnection);
    return 0;
}

DueWizardStart::DueWizardStart(QWidget* parent) : m_darken(parent)
{
    if (kxFensterStack* stack = GetFensterStack(1))
        stack->KillAll(nullptr);
}

// Changes xml in place. The patterns accept any amount of white space around the marker word, and
// a text without a marker stays as it is.
void DueWizardFrame::fillTopicXml(QString& xml, const QString& controls, const QString& layout)
{
    static const QRegExp controlsMarker(QStringLiteral("<\\!--\\s*DYNAMISCHECONTROLS\\s*-->"));
    static const QRegExp layoutMarker(QStringLiteral("<\\!--\\s*DYNAMISCHESLAYOUT\\s*-->"));
    xml.replace(controlsMarker, controls);
    xml.replace(layoutMarker, layout);
}

// ---------------------------------------------------------------- first page

DueFirstPage::DueFirstPage(kltOverlayWizzardDialog* wizard, const zResId& resId, bool readableOnly)
    : kltOverlayWizzardPage(wizard, resId, 0), m_record(dynamic_cast<DueWizardRecord*>(wizard->GetEditDaten())),
      m_readableOnly(readableOnly)
{
    // The record is null when the wizard's data is of another type, which is why the methods below
    // test it before use.
    SetEditDaten(m_record);
}

bool DueFirstPage::readWithChoices(const QString& boxName, QWidget*& box, QVBoxLayout*& column)
{
    const bool ok = kltOverlayWizzardPage::tryToReadXml();
    setWindowTitle(DueWizardFrame::pageHeader(getOrgCaption()));
    // The box and its column are created even if the read failed, so the caller gets valid
    // pointers in both cases. The page is the parent and deletes the box; without a page layout it
    // is created but not placed.
    box = new QWidget(this);
    box->setObjectName(boxName);
    column = new QVBoxLayout(box);
    if (layout())
        layout()->addWidget(box);
    return ok;
}

void DueFirstPage::postEditGui(const QString& varName)
{
    // The record is updated first, so that followEdit and the base class already find the
    // consequences of the edit in it.
    if (m_record)
        m_record->postEditDB(varName);
    followEdit(varName);
    kltOverlayWizzardPage::postEditGui(varName);
}

void DueFirstPage::slot_doLink(const QString& link)
{
    // Compared in lower case, so "DateiInfo" works as well.
    if (link.toLower() != QLatin1String("dateiinfo") || !m_record)
        return;
    FilePropertiesDict props;
    // The properties are read only to see whether the file yields them; the message shows the
    // record's own text. It is withheld when the read gives nothing and the page was created with
    // readableOnly, otherwise it appears regardless.
    if (FallInfo::StoreIntoDictExt(m_record->text("due_fallpath"), &props) <= 0 && m_readableOnly)
        return;
    KltServices::Message::message(this, QStringLiteral("Eigenschaften der Datei"), m_record->text("due_DateiInfo"));
}
