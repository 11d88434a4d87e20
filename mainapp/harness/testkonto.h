#pragma once
// The test account of the ELSTER tests that use the sending service: its
// name and password from an account file the developer keeps beside the
// case ("testkonto.txt", never in the repository), the choice of the test
// service and the login. The file's content is never logged, shown or
// written; the program holds no account of its own.
#include <platform/cloud/cloudaccessmanager.h>

#include <QString>

struct TestKonto {
    QString name;
    QString passwort;
    // The account file's name in the case's folder.
    static QString dateiname();
};

// Reads the account file as bytes: line 1 the account name, optionally
// after "konto=", line 2 the password, optionally after "password=" (the
// prefixes only at the very start), each trimmed and read as UTF-8;
// further lines are ignored, a missing second line gives an empty
// password. False when the file cannot be opened.
bool kx_readTestKonto(const QString& path, TestKonto& konto);

// The online services to choose from: server 1 the configured service
// (section "Cloud", key "BaseUrl"), server 2 the test service ("Cloud",
// "TestBaseUrl"); membership test mode 1 asks the service for its test
// members. The choice is written to the options "Server",
// "MembershipTestMode" and "BaseUrl" of section "Cloud" and takes effect
// with the service client's next reloadOptions.
class kxCloudServers
{
public:
    static kxCloudServers& instance();
    void setServer(int server);
    void setMembershipTestMode(int mode);
    // The options the choice writes, as (key, section).
    static QList<QPair<QString, QString>> optionKeys();
};

// Logs into the test account of the file at path: the test service and
// its membership test mode are chosen for this login (the logged-in
// session stays with them; the options are back as they were when the
// call returns, however it returns), the service client's error goes to
// error. False with a warning when the file cannot be opened, with the
// error "loginToAst failed" when the login was refused.
bool kx_loginTestKonto(const QString& path, kxCloudAccessManager::Error& error);
