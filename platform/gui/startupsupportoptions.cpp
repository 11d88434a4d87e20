/*
 * Sorts the arguments of the command line into known switches with their values and plain
 * arguments. Both constructors fill m_arguments and run parse once; has, value and the other
 * getters then only read what it left.
 */
#include "startupsupportoptions.h"

const char *const StartupSupportOptions::AFTERUPDATE = "AFTERUPDATE";
const char *const StartupSupportOptions::AUTOSTART = "AUTOSTART";
const char *const StartupSupportOptions::CLIENT = "CLIENT";
const char *const StartupSupportOptions::CLOSE = "CLOSE";
const char *const StartupSupportOptions::EKV = "EKV";
const char *const StartupSupportOptions::CONVERTALL = "CONVERTALL";
const char *const StartupSupportOptions::COPYINI = "COPYINI";
const char *const StartupSupportOptions::EXPORT = "EXPORT";
const char *const StartupSupportOptions::INI = "INI";
const char *const StartupSupportOptions::IOCONVERT = "IOCONVERT";
const char *const StartupSupportOptions::IOTEST = "IOTEST";
const char *const StartupSupportOptions::LOG = "LOG";
const char *const StartupSupportOptions::RESTORE = "RESTORE";
const char *const StartupSupportOptions::SPECIALVERSION = "SPECIALVERSION";
const char *const StartupSupportOptions::SUBTEST = "SUBTEST";
const char *const StartupSupportOptions::TEST = "TEST";
const char *const StartupSupportOptions::UNINSTALL = "UNINSTALL";

StartupSupportOptions::StartupSupportOptions(char **argv, int argc) {
  // Stops at a null entry even if argc promises more, and a null argv gives an empty list.
  for (int i = 0; i < argc && argv && argv[i]; ++i)
    m_arguments << QString::fromLocal8Bit(argv[i]);
  parse();
}

StartupSupportOptions::StartupSupportOptions(const QStringList &arguments)
    : m_arguments(arguments) {
  parse();
}

QStringList StartupSupportOptions::knownSwitches() {
  // A switch has to be listed here to be recognized; parse treats others as plain arguments.
  return {AFTERUPDATE, AUTOSTART, CLIENT, CLOSE, CONVERTALL, EKV, COPYINI,
          EXPORT, INI, IOCONVERT, IOTEST, LOG, RESTORE, SPECIALVERSION, SUBTEST,
          TEST, UNINSTALL,
          // the edition sub-code of a test run
          "SUBCODE"};
}

void StartupSupportOptions::parse() {
  const QStringList known = knownSwitches();
  for (int i = 1; i < m_arguments.size(); ++i) {
    const QString &arg = m_arguments.at(i);
    // A lone "-" counts as plain.
    if (arg.size() < 2 || arg.at(0) != QLatin1Char('-')) {
      m_plain << arg;
      continue;
    }
    const QString body = arg.mid(1);
    int sep = body.indexOf(QLatin1Char('='));
    const int colon = body.indexOf(QLatin1Char(':'));
    // The earlier of the two separators splits, so the value may contain the other:
    // "-TEST=GUITEST:GUI" gives TEST with "GUITEST:GUI", and "-INI:a=b" gives INI with "a=b".
    if (sep < 0 || (colon >= 0 && colon < sep))
      sep = colon;
    QString name = sep < 0 ? body : body.left(sep);
    QString value = sep < 0 ? QString() : body.mid(sep + 1);
    // "-TESTGUI": the test name follows the switch directly.
    if (!known.contains(name) && name.startsWith(QLatin1String(TEST))) {
      // Taken from the body after the four letters of TEST, not from the split name, so separators
      // stay in the value: "-TESTGUI:A=1" gives "GUI:A=1".
      value = body.mid(4);
      name = QLatin1String(TEST);
    }
    // A switch given twice keeps its last value. An unknown one goes to the plain arguments with
    // its dash.
    if (known.contains(name))
      m_switches.insert(name, value);
    else
      m_plain << arg;
  }
}

bool StartupSupportOptions::has(const QString &name) const {
  return m_switches.contains(name);
}

QString StartupSupportOptions::value(const QString &name) const {
  return m_switches.value(name);
}
