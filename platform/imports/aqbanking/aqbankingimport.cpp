// The module libquon_aqbanking.so: bank statement files read by AqBanking.
#include "aqbankingimport.h"

#include <QTemporaryDir>

#include <aqbanking/banking.h>
#include <aqbanking/banking_imex.h>
#include <gwenhywfar/gui.h>
#include <gwenhywfar/gwenhywfar.h>
#include <gwenhywfar/logger.h>
#include <gwenhywfar/syncio_memory.h>

#include <memory>

namespace {

// AqBanking for the process: its settings in a private temporary folder,
// a silent GUI object (the importers ask nothing), created on first use.
class AqBanking
{
public:
    static AB_BANKING* instance()
    {
        static AqBanking aq;
        return aq.m_ab;
    }

private:
    AqBanking()
    {
        if (!m_dir.isValid())
            return;
        GWEN_Init();
        GWEN_Logger_SetLevel("aqbanking", GWEN_LoggerLevel_Emergency);
        GWEN_Logger_SetLevel(GWEN_LOGDOMAIN, GWEN_LoggerLevel_Emergency);
        m_gui = GWEN_Gui_new();
        GWEN_Gui_SetGui(m_gui);
        m_ab = AB_Banking_new("quon", m_dir.path().toLocal8Bit().constData(), 0);
        if (AB_Banking_Init(m_ab) != 0) {
            AB_Banking_free(m_ab);
            m_ab = nullptr;
        }
    }
    ~AqBanking()
    {
        if (m_ab) {
            AB_Banking_Fini(m_ab);
            AB_Banking_free(m_ab);
        }
    }
    QTemporaryDir m_dir;
    GWEN_GUI* m_gui = nullptr;
    AB_BANKING* m_ab = nullptr;
};

QString fromUtf8(const char* text)
{
    return text ? QString::fromUtf8(text).trimmed() : QString();
}

QDate fromGwenDate(const GWEN_DATE* d)
{
    return d ? QDate(GWEN_Date_GetYear(d), GWEN_Date_GetMonth(d), GWEN_Date_GetDay(d)) : QDate();
}

} // namespace

extern "C" __attribute__((visibility("default"))) AqBankingResult
quon_aqbanking_import(const char* importer, const char* profile, const QByteArray* bytes, int maxBookings,
                      QList<AqBankingBooking>* out, int* code)
{
    AB_BANKING* ab = AqBanking::instance();
    if (!ab)
        return AqBankingResult::NotStarted;
    std::unique_ptr<AB_IMEXPORTER_CONTEXT, void (*)(AB_IMEXPORTER_CONTEXT*)> ctx(AB_ImExporterContext_new(),
                                                                              AB_ImExporterContext_free);
    GWEN_SYNCIO* sio = GWEN_SyncIo_Memory_fromBuffer(reinterpret_cast<const uint8_t*>(bytes->constData()),
                                                     bytes->size());
    const int rv = AB_Banking_ImportLoadProfile(ab, importer, ctx.get(), sio, profile, nullptr);
    GWEN_SyncIo_free(sio);
    if (rv < 0) {
        *code = rv;
        return AqBankingResult::Failed;
    }
    for (AB_IMEXPORTER_ACCOUNTINFO* ai = AB_ImExporterContext_GetFirstAccountInfo(ctx.get()); ai;
         ai = AB_ImExporterAccountInfo_List_Next(ai)) {
        for (const AB_TRANSACTION* t = AB_ImExporterAccountInfo_GetFirstTransaction(ai, 0, 0); t;
             t = AB_Transaction_List_Next(t)) {
            AqBankingBooking b;
            b.localIban = fromUtf8(AB_ImExporterAccountInfo_GetIban(ai));
            b.localBankCode = fromUtf8(AB_ImExporterAccountInfo_GetBankCode(ai));
            b.localAccount = fromUtf8(AB_ImExporterAccountInfo_GetAccountNumber(ai));
            b.date = fromGwenDate(AB_Transaction_GetDate(t));
            b.valuta = fromGwenDate(AB_Transaction_GetValutaDate(t));
            if (!b.date.isValid())
                b.date = b.valuta;
            if (const AB_VALUE* v = AB_Transaction_GetValue(t)) {
                const long num = AB_Value_Num(v), denom = AB_Value_Denom(v);
                if (denom != 0) {
                    const double c = double(num) * 100.0 / double(denom);
                    b.cents = qint64(c < 0 ? c - 0.5 : c + 0.5);
                }
            }
            b.person = fromUtf8(AB_Transaction_GetRemoteName(t)).simplified();
            b.iban = fromUtf8(AB_Transaction_GetRemoteIban(t)).remove(QLatin1Char(' '));
            b.purpose = fromUtf8(AB_Transaction_GetPurpose(t));
            *out << b;
            if (out->size() > maxBookings)
                return AqBankingResult::TooMany;
        }
    }
    return AqBankingResult::Read;
}
