#pragma once
// The sample-case configuration: a JSON file of ours from which the
// sample-case generator builds a case (format: docs/formats.md,
// "Sample-case configuration"). This reader owns the format: it checks
// size, format name and version, every key and every value's type and
// range, and answers either the whole configuration or a German error text
// that names the place ("persons[0].birthDate: ..."). It builds no case.
#include <platform/core/casefileformat.h>
#include <platform/core/datentyp.h>

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

// A value not given in the file is null; the generator sets only what is given.
struct SampleCasePerson {
    QString vorname;
    QString name;
    zDate geburtsdatum;
    DatenTyp strasse, plz, ort;        // texts
    DatenTyp familienstand;            // whole number, the marital-status code
    DatenTyp religion, idNr;           // texts
    DatenTyp energieanlage;            // "Photovoltaik" or "Blockheizkraftwerk" (income from such a plant)
    // Wages from the employer's certificate (money).
    DatenTyp bruttoarbeitslohn, lohnsteuer, solidaritaetszuschlag, kirchensteuer;
    // Work-related expenses: km and days whole numbers, equipment money.
    DatenTyp entfernungKm, arbeitstage, arbeitsmittel;
};

struct SampleCaseChild {
    QString vorname;
    zDate geburtsdatum;
};

struct SampleCaseAssessment {
    zDate bescheiddatum;
    EuroType zuVersteuerndesEinkommen, einkommensteuer, solidaritaetszuschlag, kirchensteuer;
};

struct SampleCaseBooking {
    zDate datum;
    EuroType betrag;                   // negative: a debit
    QString gegenpartei;
    QString verwendungszweck;
    QString kategorie;                 // category id of the catalogue, "0" or "9000000"
};

// A receipt of the pre-filled return that fed the case.
struct SampleCaseReceipt {
    QString belegart;
    QString datenuebermittler;
    zDate uebermittelt;
};

struct SampleCaseConfig {
    int version = 0;
    QString title;
    int taxYear = 0;
    QList<quint32> modes;              // the program modes the case fits
    QStringList marks;                 // further FileProperties set true ("VaStFall", "BankingFall")
    QList<SampleCasePerson> persons;   // taxpayer, then the spouse when there is one
    QList<SampleCaseChild> children;
    DatenTyp spenden, kirchensteuerGezahlt, krankenversicherung;     // money
    DatenTyp handwerkerleistungen, haushaltsnaheDienste;             // money
    DatenTyp mitwirkungBerater;        // a tax adviser took part in the return (true/false)
    DatenTyp steuernummer;             // the tax number the case files under, in its state's format
    DatenTyp iban;                     // the taxpayer's account for a refund
    bool hasAssessment = false;
    SampleCaseAssessment assessment;
    QList<SampleCaseBooking> bookings;
    QList<SampleCaseReceipt> receipts;
};

class SampleCaseConfigReader
{
public:
    static constexpr const char* FormatName = "quon-musterfall";
    static constexpr int FormatVersion = 1;          // a file of a higher version is refused
    static constexpr qint64 MaxFileSize = 1 << 20;   // larger files are not read at all
    static constexpr int MaxBookings = 1000;
    static constexpr int MaxChildren = 10;
    static constexpr int MaxReceipts = 100;
    static constexpr int MaxTextLength = 200;

    struct Result {
        DB_ERROR error = CaseFile::ErrRead;   // 0, or a case-file result code
        QString text;                          // German, for the user; empty on success
        SampleCaseConfig config;
        bool ok() const { return error == CaseFile::Ok; }
    };

    // Reads the file: missing (-10), unreadable (-1), too large or damaged
    // (-3), not a sample configuration (-2), a newer version (-4).
    static Result read(const QString& path);
    // The same checks on the file's bytes.
    static Result parse(const QByteArray& bytes);
};
