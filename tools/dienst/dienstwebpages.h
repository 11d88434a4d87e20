#pragma once
// The service's own web pages for the user's browser: the products' pages
// (the sending service, the video programme, online banking) and the cloud
// store's terms, compiled into the service. They need no login.
#include "dienststate.h"

namespace Dienst {

// The pages the service has, by name ("pelmora", "kavello", ...).
QStringList webPageNames();
// GET /seiten/<name>: the page itself; 404 for any other name.
Reply webPage(const Request& request);
// GET /api/v1/pages/<name>: where the page is, for the program that opens it
// in the browser ({"path": "/seiten/<name>"}); 404 for any other name.
Reply webPageAddress(const Request& request, const QString& name);
// POST /seiten/umfrage: the survey's answer (a form: passung genau, etwas or
// stark, anmerkung up to 500 characters), added to umfrage.jsonl in the data
// directory without name, account or amounts; a thank-you page. 400 for any
// other value.
Reply surveyAnswer(const Request& request, const QString& dataDir);

} // namespace Dienst
