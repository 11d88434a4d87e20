/*
 * Presets both letter folders with the caller's paths and then lets a registered function
 * overwrite them.
 */
#include "musterbriefdirectory.h"

namespace {
KLT::HelpMBriefe::Resolver &resolver() {
  static KLT::HelpMBriefe::Resolver r;
  return r;
}
} // namespace

void KLT::HelpMBriefe::getMusterbriefDirectory(QString &letters,
                                               QString &customised,
                                               bool forLetter,
                                               const QString &clientPath,
                                               const QString &ownDir) {
  letters = clientPath;
  customised = ownDir;
  // Both outputs are filled by now, so a resolver may change one folder and leave the other alone.
  if (resolver())
    resolver()(letters, customised, forLetter, clientPath, ownDir);
}

void KLT::HelpMBriefe::setResolver(Resolver r) { resolver() = std::move(r); }
