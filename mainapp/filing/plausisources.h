#pragma once
// The entry check's lists beyond the form set's checks (plausisources.cpp):
// registered with the entry check at start-up, removed at the end.
namespace QuonPlausiSources {
void install();
void uninstall();
} // namespace QuonPlausiSources
