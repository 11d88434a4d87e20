#pragma once
// The sample-case generator: builds a case from a sample-case configuration
// (read by SampleCaseConfigReader) and puts it into a case slot. The
// generated case has no file, carries the FileProperties mark "Musterfall"
// (plus "VaStFall" or "BankingFall" when the configuration names them) and
// needs no save. A configuration that cannot be read, or that does not fit
// the program's tax year or mode, changes nothing.
//
// The open road runs the generator instead of the case reader only when the
// sample-case page asked for it: option "MusterfallGeneratorAktiv" of
// section "Private" is set for the running process and the file is named
// like a configuration ("*.conf2018").
#include <platform/core/projektindex.h>
#include <platform/core/samplecaseconfig.h>

#include <memory>

class SampleCaseGenerator
{
public:
    // Record paths the generator fills; the form views read the same.
    static const QString PathStpfl;           // "Aa_[M]\Aa0001_"
    static const QString PathEhegatte;        // "Aa_[M]\Aa0006_", fields "aa6_..."
    static const QString PathLohnStpfl;       // "Ad_[M]\Sts0000_\Sts0003_"
    static const QString PathLohnEhegatte;    // "Ad_[F]\Sts0000_\Sts0003_"
    static const QString PathWkStpfl;         // "Wk_[M]\Wk0001_"
    static const QString PathWkEhegatte;      // "Wk_[F]\Wk0001_"
    static const QString PathKinder;          // "Ki_[M]\Ki0000_"; child n is "Ki0001_{n}" below, from 1
    static const QString PathSonderausgaben;  // "So_[M]\So0001_"
    static const QString PathHaushalt;        // "Hh_[M]\Hh0001_"
    static const QString PathBescheid;        // "Losst_[M]\Bds003_[0]"
    static const QString PathBuchungen;       // "Ad_[M]\Sks0001_"; booking n is "Buchung{n}" below, from 1
    static const QString PathEnergieStpfl;    // "G_[M]\Pv0001_": a photovoltaic plant or CHP unit ("Anlagenart")
    static const QString PathEnergieEhegatte; // "G_[F]\Pv0001_"
    static const QString PathVaStBelege;      // "Prt_[M]"; receipt n is "VaStBeleg{n}" below, from 1

    struct Result {
        DB_ERROR error = CaseFile::Ok;   // 0, or a case-file result code
        QString text;                     // German, for the user; empty on success
        bool ok() const { return error == CaseFile::Ok; }
    };

    // Reads the configuration and, when it is sound and fits the current
    // tax year and mode, replaces the slot's case by the generated one. For
    // the active slot the FileProperties of the program are replaced too.
    static Result generate(const QString& configPath, ProjektIndex slot);
    // The case of a configuration, for the given program mode.
    static std::unique_ptr<Steuer> build(const SampleCaseConfig& config, quint32 mode);

    // A file named like a generator configuration ("konfigurator_ledig.conf2018").
    static bool isConfigFileName(const QString& path);
    // Whether opening this file is to run the generator (see above).
    static bool isRequested(const QString& path);
    // Switches the request off again (for this run only).
    static void clearRequest();
    // Whether the case put into a slot last was generated, asked once by
    // the after-load step that finishes it (false after the first ask).
    static bool takeJustGenerated();

    // The FileProperties keys that make a case a sample case.
    static QStringList sampleMarkKeys();
    // Removes the sample marks from the active case's properties when it is
    // a sample case and hands back what was removed (empty otherwise).
    static FilePropertiesDict takeSampleMarks();
    // Puts marks taken before back.
    static void restoreSampleMarks(const FilePropertiesDict& marks);
};
