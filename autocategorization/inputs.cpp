/*
 * Turns a booking into the inputs the terms are evaluated on: the free texts are normalised and
 * cut into words, while amount, codes and counts are copied as they come.
 */
#include "inputs.h"

#include <autocategorization/booking.h>
#include <autocategorization/recognizers.h>
#include <autocategorization/textutil.h>

namespace autocategorization_manager {

std::string prepare_text(const std::string& s)
{
    return text_util::to_upper(text_util::transliterate(s));
}

std::string prepare_purpose(const std::string& purpose)
{
    return prepare_text(text_util::replace_all(purpose, "\r\n", "\n"));
}

inputs make_inputs(const booking& b, log::logger& logger)
{
    inputs in;
    in.secondTextInput = prepare_text(b.getSecondText());
    in.secondTextWords = text_util::cut_words(in.secondTextInput);
    in.purposeText = prepare_purpose(b.getPurpose());
    in.purposeWords = text_util::purpose_words(in.purposeText);
    // The recogniser works on the prepared purpose and its words, so both must be filled before
    // this call; its answer is then prepared like the other texts.
    in.counterparty = prepare_text(recognize_counterparty(
        b, in.purposeText, text_util::cut_lines(in.purposeText), in.purposeWords, logger));
    in.counterpartyWords = text_util::cut_words(in.counterparty);
    in.amount = b.getAmount();
    in.codeText = b.getCodeText();
    in.bankCode = b.getBankCode();
    in.account = b.getAccount();
    in.infoNumber = b.getInfoNumber();
    in.historyCount = b.getHistoryCount();
    return in;
}

} // namespace autocategorization_manager
