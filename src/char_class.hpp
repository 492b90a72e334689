// Character classes of the "C" locale. End of input and the bytes from 128
// up belong to none.
#pragma once

namespace pairscan {

inline bool is_letter(int c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
inline bool is_digit(int c) { return c >= '0' && c <= '9'; }
// Space, tab, line feed, vertical tab, form feed, carriage return.
inline bool is_white(int c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

}  // namespace pairscan
