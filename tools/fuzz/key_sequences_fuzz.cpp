// The hidden typed sequences: the input is a starting state, then characters typed in the main window.
// Checked: a state that starts valid stays valid, a completed sequence asks once and starts over, and from
// wherever the typing has got to, a select letter and its sequence always complete it.
#include "fuzz_support.h"

#include "network/key_sequences.h"

#include <string>

namespace
{

constexpr std::size_t SequenceLength[2] = {6, 11};

bool Valid(int charttype, int chartcode)
{
    return (charttype == 0 || charttype == 1) && chartcode >= 0 &&
           static_cast<std::size_t>(chartcode) < SequenceLength[charttype];
}

// Types text; the actions it asked for, in order.
std::u16string Type(int &charttype, int &chartcode, std::u16string_view text)
{
    std::u16string done;
    for (const char16_t k : text) {
        const bool wasValid = Valid(charttype, chartcode);
        const TKeySequenceAction action = FeedKeySequence(charttype, chartcode, k);
        FUZZ_CHECK(!wasValid || Valid(charttype, chartcode));
        if (action == TKeySequenceAction::None) continue;
        FUZZ_CHECK(chartcode == 0 && charttype == (action == TKeySequenceAction::AskPeerBoard ? 0 : 1));
        done += action == TKeySequenceAction::AskPeerBoard ? u'B' : u'H';
    }
    return done;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    if (size < 2) return 0;
    int charttype = static_cast<std::int8_t>(data[0]);
    int chartcode = static_cast<std::int8_t>(data[1]);
    std::u16string typed;
    for (std::size_t i = 2; i + 1 < size; i += 2)
        typed += static_cast<char16_t>(data[i] | data[i + 1] << 8);
    Type(charttype, chartcode, typed);
    FUZZ_CHECK(Type(charttype, chartcode, u"ftuvbnk") == u"B");
    FUZZ_CHECK(Type(charttype, chartcode, u"hpwqrzjxlomc") == u"H");
    return 0;
}
