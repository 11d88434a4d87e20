#pragma once
// The help viewer: help files are folders of local pages below the help
// folder ("<help folder>/<help file without extension>/<page>"), shown in
// the help window (kxhelpbrowser.h). A test installs a Recorder: the calls are recorded and
// nothing is opened.
#include <platform/core/project.h>

#include <QList>
#include <QString>

class QWidget;

namespace KLT {

// One page of a help file a search found.
struct HelpHit {
    QString helpFile;  // "fachhilfe.xml"
    QString page;      // "einspruch.html", below the help file's folder
    QString title;
    QString file;      // the local file
};

// The help instance of the program: where its pages lie and whether calls
// show them. One instance, KLT::QuonHelp::getInstance().
class Help
{
public:
    virtual ~Help() = default;
    // The program folder the help belongs to: its pages are the folder
    // "help" in it when that holds pages, else the program's help folder
    // (QuonHelp::helpFolder). Empty: the program's help folder.
    void setHelpDir(const QString& dir) { m_helpDir = dir; }
    QString helpDir() const { return m_helpDir; }
    QString pagesFolder() const;
    // false: calls show no page (test runs that search the help); the call
    // is logged and answers true when the page exists.
    virtual void setShowPages(bool on) { m_showPages = on; }
    bool showPages() const { return m_showPages; }

private:
    QString m_helpDir;
    bool m_showPages = true;
};

class QuonHelp : public Help
{
public:
    static QuonHelp* getInstance();

    struct Call {
        QString helpFile;   // empty: the program help file of the mode
        int kind = 0;
        QString page;
        int commandId = 0;  // kx_quonHelp only
        quint32 mode = 0;   // kx_quonHelp only
    };

    // Opens the page of the help file in the help window (with the desktop
    // where the program shows no windows); false when there is no such page.
    static bool call(const QString& helpFile, int kind, const QString& page);
    // The folder the help files lie in (default: "help" beside the executable).
    static void setHelpFolder(const QString& folder);
    static QString helpFolder();
    // The local file of a page, empty when it does not exist.
    static QString pageFile(const QString& helpFile, const QString& page);
    // Whether the page exists. Help kept in the resources is looked at there,
    // so asking (as every menu entry's availability does) copies no page out.
    static bool hasPage(const QString& helpFile, const QString& page);
    // The help file of a help id in a program mode: 1604 program help, 1605
    // expert help (both by mode), 1617 laws, 1637 court decisions, 1639
    // administrative instructions, 1657 federal fiscal court decisions (any
    // mode). Empty for an id without a help file.
    static QString getHelpFileName(int helpId, int mode);
    // The help pages are compiled in below this resource folder; the first
    // use copies them into a writable folder that then serves as the help
    // folder (unless setHelpFolder chose one).
    static void setHelpResource(const QString& resourceFolder);

    // The pages of all help files holding every word of text (letter case
    // ignored, markup not searched), ordered by help file and page.
    static QList<HelpHit> find(const QString& text);
    // The title of a local help page (its <title>, else its file name).
    static QString pageTitle(const QString& file);

    // Hands the call to the installed Recorder; false when there is none.
    static bool record(const Call& call);

    class Recorder
    {
    public:
        Recorder();
        ~Recorder();
        Recorder(const Recorder&) = delete;
        Recorder& operator=(const Recorder&) = delete;
        QList<Call> calls;

    private:
        Recorder* m_previous;
    };
};

} // namespace KLT

// The help of a command id in a program mode: the expert help file for
// 1605, the program help file of the mode for the others.
bool kx_quonHelp(QWidget* parent, int commandId, PROGRAM_MODE mode);
