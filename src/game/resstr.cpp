/*
 * Holds the five tip texts in the order the tip window shows them; TipCount fixes the array size,
 * so a sixth text fails to compile and a missing one is left a null pointer.
 */
#include "game/resstr.h"

const char *const TipTexts[TipCount] = {
    "If you don't know what is Reversi (Othello) game or don't know how to start playing then you may close "
    "this Tip dialog and press <F1> button. Little help will be open...",
    "Just imagine! You can play with computer, your's friend sitting on the same computer or you can bring a "
    "friend from another side of the world by using network game...",
    "This realization of Reversi game has provide rich animated graphics. Look at view menu to choice your "
    "favorite style...",
    "You can save and load local games. Analize them and play better and better!",
    "You can see all local games statitics. Just go to Info menu and select statistics...",
};
