// The texts of the tip window: five tips, shown one at a time in this order.
#pragma once

inline constexpr int TipCount = 5;
extern const char *const TipTexts[TipCount];
