#pragma once
// The bookings of a bank statement file as AqBanking's importers read them.
// AqBanking and Gwenhywfar live in the module libquon_aqbanking.so, loaded
// when the first camt.053 or MT940 file is read (see LazyModule), so that
// starting the program does not load them and what they pull in.
#include <QByteArray>
#include <QDate>
#include <QList>
#include <QString>

struct AqBankingBooking {
    QString localIban, localBankCode, localAccount;
    QDate date, valuta; // date is the valuta when the file has no booking date
    qint64 cents = 0;
    QString person, iban;
    QString purpose; // the purpose's lines as the importer joined them
};

enum class AqBankingResult { Read, Failed, NotStarted, TooMany };

// The module's entry: hands bytes to the importer with the profile and
// appends the bookings to *out; on Failed the importer's error number is
// in *code. TooMany once more than maxBookings were read.
extern "C" {
using QuonAqBankingImport = AqBankingResult(const char* importer, const char* profile, const QByteArray* bytes,
                                            int maxBookings, QList<AqBankingBooking>* out, int* code);
}
#define QUON_AQBANKING_MODULE "libquon_aqbanking.so"
#define QUON_AQBANKING_IMPORT "quon_aqbanking_import"
