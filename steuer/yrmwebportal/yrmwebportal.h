#pragma once
// The connector to the association's web portal ("YRM WebPortal"). The
// program never talks to the portal itself: the component "YRMWebPortal" in
// the program folder does, started once per request with the kind, the
// login, a request file and an answer file on its command line and the
// password on its standard input. One connector lives on the stack of one
// user command (member export, member import, income basis).
//
// Request and answer files (and the component's log) live in the user's
// data folder, readable by the user alone, and are removed after each
// exchange unless the exchange log is switched on ("YRMWebPortalLogging").
#include "yrmwebportalbmgzeile.h"
#include "yrmwebportalmitglied.h"

#include <QList>
#include <QMap>
#include <QPair>
#include <QString>

class Steuer;

class KLT_YrmWebPortal
{
public:
    KLT_YrmWebPortal() = default;
    KLT_YrmWebPortal(const KLT_YrmWebPortal&) = delete;
    KLT_YrmWebPortal& operator=(const KLT_YrmWebPortal&) = delete;

    // Asks for the login (saved login and password proposed); false when
    // the user did not confirm. Saves the login, and the password in the
    // desktop's secret store when the user chose so.
    bool login();
    QString getLogin() const { return m_login; }

    // One exchange: writes the request, runs the component and reads its
    // answer. True when it succeeded and the answer holds no error element;
    // otherwise *fehler says why (German, for the user). *antwort holds the
    // answer as far as it was read.
    bool sendRequest(const QString& art, const QString& request, QString* antwort, QString* fehler, bool& neu);

    // Member export, member import (the user commands); true as described
    // beside their definitions.
    bool exportMitglied();
    bool importMitglied();

    // The income basis of the open case; rental flag and lines out.
    EuroType berechneBMG(bool& vermietung, QList<KLT_YrmWebPortalBmgZeile>& zeilen);
    static EuroType addBmgZeile(const EuroType& summe, EuroType betrag, const QString& titel,
                                const QString& person, const QString& anlage, QList<KLT_YrmWebPortalBmgZeile>& zeilen,
                                bool nurPositiv);

    // Request texts (docs/formats.md): the member list naming a member
    // number (empty when both numbers are empty), the frame of field lines.
    static QString mgListeRequest(const QString& mgNr, const QString& rNr);
    static QString mgListeRequestForCase(Steuer* fall);
    static QString requestFrame(const QList<QPair<QString, QString>>& felder);
    // The members of an answer, in document order; empty when it is no XML.
    static QList<KLT_YrmWebPortalMitglied> readMitglieder(const QString& antwort);
    // The differences of a portal record and a case record (portal first).
    static QMap<QString, DIFFDATA> getUnterschiede(const KLT_YrmWebPortalMitglied& portal,
                                                  const KLT_YrmWebPortalMitglied& fall);

    // The component in the program folder ("YRMWebPortal").
    static QString komponente();
    static bool isInstalled();

    // Tests: the program folder where the component is looked for (empty:
    // the program's own) and the waits for its start and end.
    static void setProgramFolderForTests(const QString& folder);
    static void setWaitsForTests(int startMs, int endMs);

private:
    QString m_login;
    QString m_password;
};
