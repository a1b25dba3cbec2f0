// The two hidden typed sequences of the main window: typing "tuvbnk" during a network game asks the peer
// for its board, typing "pwqrzjxlomc" shows the peer's host and address. Only the sequence being typed
// advances, a character that does not match leaves the matched part as it is, and a select letter ("f"
// for the board, "h" for the host) starts its sequence again from the beginning.
#pragma once

inline constexpr char16_t BoardSequenceSelect = u'f';
inline constexpr char16_t HostSequenceSelect = u'h';

// What a completed sequence asks for.
enum class TKeySequenceAction { None, AskPeerBoard, ShowPeerHost };

// Feeds one typed character. charttype is the sequence being typed (0 board, 1 host), chartcode how many
// of its characters have matched; both start at 0.
TKeySequenceAction FeedKeySequence(int &charttype, int &chartcode, char16_t k);
