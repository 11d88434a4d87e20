#pragma once
// For tests only: a chosen call answered with a chosen error, so that a test
// can show how the program presents a text of the service's own. The
// environment variable DIENST_TEST_ERRORS, set when the service starts, names
// a JSON file read on every call (docs/formats.md, "Errors a test chooses");
// without it nothing changes. Nothing a peer sends can switch it on.
#include "dienststate.h"

namespace Dienst {

// The error the file chooses for the request, if any.
bool testError(const Request& request, Reply* reply);

} // namespace Dienst
