#pragma once
// Small builders for term tests: inputs prepared as the engine prepares them,
// and terms with plain text values.
#include <autocategorization/booking.h>
#include <autocategorization/inputs.h>
#include <autocategorization/log.h>
#include <autocategorization/term_base.h>
#include <autocategorization/textutil.h>

#include <QStringList>
#include <QtTest>

#include <memory>
#include <string>

namespace AcFixture {

namespace ac = autocategorization_manager;

inline std::string s(const QString& q) { return q.toStdString(); }

// The logger keeps what comes at the level and above in its buffer, without
// headers, for the test to read back.
inline void keepLog(ac::log::logger& log, std::uint32_t level = ac::log::ERROR)
{
    log.setLevel(level);
    log.setToBuffer(true);
    log.setWithHeader(false);
}

inline ac::terms::value_list values(const QStringList& texts)
{
    ac::terms::value_list out;
    for (const QString& t : texts)
        out.emplace_back(t.toStdString());
    return out;
}

// Inputs from already prepared texts; words cut as the engine cuts them.
inline ac::inputs inputsOf(const std::string& counterparty, const std::string& purpose,
                           const std::string& second = {}, const std::string& amount = {},
                           const std::string& account = {}, const std::string& bankCode = {})
{
    ac::inputs in;
    in.counterparty = counterparty;
    in.counterpartyWords = ac::text_util::cut_words(counterparty);
    in.purposeText = purpose;
    in.purposeWords = ac::text_util::purpose_words(purpose);
    in.secondTextInput = second;
    in.secondTextWords = ac::text_util::cut_words(second);
    in.amount = amount;
    in.codeText = "12";
    in.bankCode = bankCode;
    in.account = account;
    in.infoNumber = 100;
    in.historyCount = 0;
    return in;
}

template <class Term>
std::shared_ptr<Term> term(int selector, int mode, int lineIndex, const QStringList& own,
                           const QStringList& placeholders = {}, int code = 0)
{
    return std::make_shared<Term>(selector, mode, code, lineIndex, 0, 0, values(own), values(placeholders));
}

// A booking the way the import hands it over, with the fields that matter here.
inline ac::booking bookingOf(const std::string& person, const std::string& purpose,
                             const std::string& amount = "-10.00", const std::string& account = {},
                             const std::string& secondText = {})
{
    return ac::booking(person, purpose, amount, "12", "", account, 7, "0", 100, "0", 0, secondText, -1, -1,
                       100, "0", ac::booking_date(), ac::booking_date());
}

} // namespace AcFixture
