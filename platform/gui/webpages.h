#pragma once
// The addresses the program's texts name for pages outside a form: a page
// of the program's help ("help:///tech/elster.html"), a public page of the
// online service ("dienst:///pelmora", served on this computer by the local
// service or by the service named in the cloud settings), or a web address.
// Each is opened where it lives; when it cannot be opened the user is told
// so, with the address to open by hand.
#include <QString>
#include <QUrl>

class QWidget;

namespace WebPages {

enum class Kind { Help, ServicePage, Web, Unknown };

// What kind of address the text is (help, service page, web).
Kind kindOf(const QString& address);
// The service page's name of a "dienst:///" address; empty for any other.
QString servicePageName(const QString& address);
// The address the browser gets for a service page or a web address, once the
// page is known to exist; empty with the reason in why otherwise.
QUrl browserAddress(const QString& address, QString* why = nullptr);
// Opens the address. On failure a message names what happened and the
// address to open by hand, and false is answered.
bool open(QWidget* parent, const QString& address);
// The message of a page that could not be opened (shown by open).
QString notOpenedText(const QString& address, const QString& why);

} // namespace WebPages
