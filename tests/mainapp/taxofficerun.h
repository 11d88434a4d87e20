#pragma once
// The local tax office of a road (kept with the ELSTER transport's tests).
#include <tests/platform/elster/taxofficerun.h>
