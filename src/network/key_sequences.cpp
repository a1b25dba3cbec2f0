/*
 * Matches typed characters against the two hidden sequences, keeping the progress in the caller's
 * charttype and chartcode between calls.
 */
#include "network/key_sequences.h"

#include <string_view>

namespace
{
constexpr std::u16string_view kSequences[2] = {u"tuvbnk", u"pwqrzjxlomc"};
} // namespace

TKeySequenceAction FeedKeySequence(int &charttype, int &chartcode, char16_t k)
{
    // A charttype other than 0 or 1 matches nothing until a select letter resets it.
    if (charttype == 0 || charttype == 1) {
        const std::u16string_view seq = kSequences[charttype];
        if (chartcode >= 0 && static_cast<std::size_t>(chartcode) < seq.size() &&
            seq[static_cast<std::size_t>(chartcode)] == k) {
            if (static_cast<std::size_t>(++chartcode) < seq.size()) return TKeySequenceAction::None;
            // Reset so the sequence can be typed again without its select letter; the sixth
            // matching board character returns AskPeerBoard.
            chartcode = 0;
            return charttype == 0 ? TKeySequenceAction::AskPeerBoard : TKeySequenceAction::ShowPeerHost;
        }
    }
    // A mismatch: only a select letter changes anything.
    if (k == HostSequenceSelect) {
        chartcode = 0;
        charttype = 1;
    } else if (k == BoardSequenceSelect) {
        chartcode = 0;
        charttype = 0;
    }
    return TKeySequenceAction::None;
}
