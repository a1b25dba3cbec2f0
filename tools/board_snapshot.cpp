// Renders a board position with the game's skins and writes it as a PNG, so that people and tests can look
// at what the window would show: any position, the middle of a flip, the help marks, with the cursor.
//
//   board_snapshot --out board.png [--data DIR] [--size 8|10] [--figures 0|1] [--cursor 0|1] [--help 0|1]
//                  [--border 0|1] [--board TEXT [--side w|b] | --moves "E:6 F:4 ..."]
//                  [--flip FRAME | --marks FRAME] [--at COLUMN,ROW] [--fire STEPS]
//
// TEXT is the board text: size x size characters column by column, each column from the top row down, "w"
// for colour 2, "b" for colour 3 and "+" for an empty square. Moves are written as in the move list, a
// column letter and a row number with row 1 at the bottom ("E:6", "e6"); a side without a legal move
// passes. --flip shows that frame of the last move's flip, --marks that frame of the help marks after a
// right click. --at puts the cursor on a square (0-based, from the top-left) and writes the window's
// picture; without it the back buffer is written, which never holds the cursor.
#include "engine/engine_unit.h"
#include "engine/new_game.h"
#include "presentation/board_view.h"
#include "presentation/cursor_effects.h"
#include "presentation/skins.h"

#include <QImage>
#include <QString>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <functional>
#include <map>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace
{

struct TOptions {
    std::string Out;
    std::string Data = "DATA";
    std::int32_t Size = 8;
    std::int32_t Figures = 0, Cursor = 0, Help = 0, Border = 0;
    std::string Board;
    char Side = 'w';
    std::string Moves;
    std::optional<std::int32_t> Flip, Marks;
    std::optional<std::pair<std::int32_t, std::int32_t>> At;
    std::int32_t FireSteps = 40;
};

const char *const Usage =
    "usage: board_snapshot --out FILE.png [--data DIR] [--size 8|10] [--figures 0|1] [--cursor 0|1]\n"
    "                      [--help 0|1] [--border 0|1] [--board TEXT [--side w|b] | --moves \"E:6 F:4 "
    "...\"]\n"
    "                      [--flip FRAME | --marks FRAME] [--at COLUMN,ROW] [--fire STEPS]\n";

std::int32_t Number(const std::string &text, const char *what, std::int32_t lo, std::int32_t hi)
{
    std::size_t used = 0;
    std::int32_t value = 0;
    try {
        value = std::stoi(text, &used);
    } catch (const std::exception &) {
        used = 0;
    }
    if (used != text.size() || value < lo || value > hi)
        throw std::runtime_error(std::string(what) + " must be a number from " + std::to_string(lo) + " to " +
                                 std::to_string(hi) + ", not \"" + text + "\"");
    return value;
}

TOptions ParseOptions(int argc, char **argv)
{
    TOptions o;
    std::map<std::string, std::string> given;
    for (int i = 1; i < argc; i += 2) {
        const std::string key = argv[i];
        if (key.rfind("--", 0) != 0 || i + 1 >= argc)
            throw std::runtime_error("expected --option value at " + key);
        given[key.substr(2)] = argv[i + 1];
    }
    const auto number = [](std::int32_t &field, const char *what, std::int32_t lo, std::int32_t hi) {
        return [&field, what, lo, hi](const std::string &v) { field = Number(v, what, lo, hi); };
    };
    const auto frame = [](std::optional<std::int32_t> &field, const char *what, std::int32_t hi) {
        return [&field, what, hi](const std::string &v) { field = Number(v, what, 0, hi); };
    };
    const std::map<std::string, std::function<void(const std::string &)>> setters = {
        {"out", [&](const std::string &v) { o.Out = v; }},
        {"data", [&](const std::string &v) { o.Data = v; }},
        {"board", [&](const std::string &v) { o.Board = v; }},
        {"moves", [&](const std::string &v) { o.Moves = v; }},
        {"side", [&](const std::string &v) { o.Side = v == "b"   ? 'b'
                                                      : v == "w" ? 'w'
                                                                 : '?'; }},
        {"size", number(o.Size, "--size", 8, 10)},
        {"figures", number(o.Figures, "--figures", 0, 1)},
        {"cursor", number(o.Cursor, "--cursor", 0, 1)},
        {"help", number(o.Help, "--help", 0, 1)},
        {"border", number(o.Border, "--border", 0, 1)},
        {"fire", number(o.FireSteps, "--fire", 0, 10000)},
        {"flip", frame(o.Flip, "--flip", 24)},
        {"marks", frame(o.Marks, "--marks", 38)},
        {"at",
         [&](const std::string &v) {
             const auto comma = v.find(',');
             if (comma == std::string::npos) throw std::runtime_error("--at wants COLUMN,ROW");
             o.At = {{Number(v.substr(0, comma), "the cursor column", 0, 9),
                      Number(v.substr(comma + 1), "the cursor row", 0, 9)}};
         }},
    };
    for (const auto &[key, value] : given) {
        const auto setter = setters.find(key);
        if (setter == setters.end()) throw std::runtime_error("unknown option --" + key);
        setter->second(value);
    }
    if (o.Size != 8 && o.Size != 10) throw std::runtime_error("--size is 8 or 10");
    if (o.Out.empty()) throw std::runtime_error("--out is required");
    if (o.Side == '?') throw std::runtime_error("--side is w or b");
    if (!o.Board.empty() && !o.Moves.empty()) throw std::runtime_error("give --board or --moves, not both");
    if (o.Flip && o.Marks) throw std::runtime_error("give --flip or --marks, not both");
    if (o.Flip && o.Moves.empty())
        throw std::runtime_error("--flip needs the move list that ends with the move");
    if (o.At && (o.At->first >= o.Size || o.At->second >= o.Size))
        throw std::runtime_error("--at lies outside the board");
    return o;
}

void SetBoardText(const std::string &text, std::int32_t n)
{
    if (static_cast<std::int32_t>(text.size()) != n * n)
        throw std::runtime_error("the board text of a " + std::to_string(n) + " x " + std::to_string(n) +
                                 " board has " + std::to_string(n * n) + " characters, not " +
                                 std::to_string(text.size()));
    for (std::int32_t i = 0; i < n * n; ++i) {
        const char ch = text[static_cast<std::size_t>(i)];
        if (ch != 'w' && ch != 'b' && ch != '+')
            throw std::runtime_error(std::string("unexpected character '") + ch + "' in the board text");
        Boards[0][static_cast<std::size_t>(CellOf(n, i / n, i % n))] = ch == 'w'   ? White
                                                                       : ch == 'b' ? Black
                                                                                   : CellEmpty;
    }
}

bool CanMove(std::int32_t n, std::int32_t side)
{
    for (std::int32_t c = 0; c < n; ++c)
        for (std::int32_t r = 0; r < n; ++r)
            if (IsLegalMove(Boards[0], CellOf(n, c, r), static_cast<std::uint8_t>(side),
                            static_cast<std::uint8_t>(side == White ? Black : White)))
                return true;
    return false;
}

// Plays the move list as the game does; the last move's flip is prepared when flip is set.
void PlayMoves(TBoardView &view, const std::string &moves, std::int32_t n, bool flip)
{
    std::istringstream in(moves);
    std::string token;
    std::vector<std::string> tokens;
    while (in >> token)
        tokens.push_back(token);
    for (std::size_t i = 0; i < tokens.size(); ++i) {
        const std::string &t = tokens[i];
        const char letter =
            static_cast<char>(std::toupper(static_cast<unsigned char>(t.empty() ? ' ' : t[0])));
        std::string digits = t.substr(1);
        if (!digits.empty() && digits[0] == ':') digits.erase(0, 1);
        if (letter < 'A' || letter >= 'A' + n || digits.empty())
            throw std::runtime_error("\"" + t + "\" is not a square of this board");
        const std::int32_t c = letter - 'A';
        const std::int32_t r = n - Number(digits, "a row number", 1, n);
        if (!CanMove(n, SideToMove)) SideToMove = OpponentOfSideToMove();
        const std::int32_t sq = CellOf(n, c, r);
        const auto own = static_cast<std::uint8_t>(SideToMove);
        const auto opp = static_cast<std::uint8_t>(OpponentOfSideToMove());
        if (!IsLegalMove(Boards[0], sq, own, opp))
            throw std::runtime_error("move " + std::to_string(i + 1) + " \"" + t + "\" is not legal");
        view.SaveBoardSnapshot();
        Boards[0][static_cast<std::size_t>(sq)] = own;
        MakeMove(Boards[0], sq, own, opp);
        AnimationOn = flip && i + 1 == tokens.size();
        view.PrepareFlipAnimation();
        SideToMove = opp;
    }
    if (!CanMove(n, SideToMove)) SideToMove = OpponentOfSideToMove();
}

void WritePng(const std::uint32_t *pixels, std::int32_t w, std::int32_t h, const std::string &file)
{
    QImage image(w, h, QImage::Format_RGB32);
    for (std::int32_t y = 0; y < h; ++y) {
        auto *line = reinterpret_cast<std::uint32_t *>(image.scanLine(y));
        const std::uint32_t *row = pixels + static_cast<std::size_t>(h - 1 - y) * static_cast<std::size_t>(w);
        for (std::int32_t x = 0; x < w; ++x)
            line[x] = row[x] | 0xFF000000u;
    }
    if (!image.save(QString::fromStdString(file), "PNG")) throw std::runtime_error("cannot write " + file);
}

void Run(const TOptions &o)
{
    BoardSize = o.Size;
    NewGame();
    FigureSet = o.Figures, CursorSet = o.Cursor, HelpSet = o.Help, BorderSet = o.Border;
    ShowAvailMoves = ShowPrevMove = true;
    LoadLineImages(o.Data, o.Border);
    LoadFigureImages(o.Data, o.Figures, o.Size == 10);
    LoadHelpImage(o.Data, o.Help, o.Size == 10);
    SetCursorStyle(o.Cursor);
    SetFireSeed(1);
    for (std::int32_t i = 0; i < o.FireSteps; ++i)
        FireStep();
    CreateBackBuffer(BackBufferSideFor(o.Size), BackBufferSideFor(o.Size));

    TBoardView view;
    view.SetStyleFrames(o.Figures, o.Help);
    view.CursorAnimationEnabled = true;
    if (o.At) view.NewPosX = view.OldPosX = o.At->first, view.NewPosY = view.OldPosY = o.At->second;
    if (!o.Board.empty()) {
        SetBoardText(o.Board, o.Size);
        SideToMove = o.Side == 'b' ? Black : White;
    }
    PlayMoves(view, o.Moves, o.Size, o.Flip.has_value());
    // The flip starts on the board before the last move, as the window shows it when the move is made.
    if (o.Flip) {
        const tBoard after = Boards[0];
        Boards[0] = view.oldbrd;
        view.DrawBoard();
        Boards[0] = after;
    } else {
        view.DrawBoard();
    }
    view.Repaint();

    if (o.Flip) {
        const std::int32_t last = std::min(*o.Flip, view.animfrms());
        while (view.MoveAnimationEnabled && view.CurrentAnimFrame <= last)
            view.AnimationTimerTimer();
    } else if (o.Marks) {
        if (!view.StartHelpMarks()) throw std::runtime_error("nothing to mark in this position");
        while (view.HelpAnimationEnabled && view.HelpMoveAnimFrame <= *o.Marks)
            view.AnimationTimerTimer();
    } else if (o.At) {
        view.CursorOverlay();
    }

    if (o.At) {
        WritePng(view.SurfacePixels(), view.SurfaceWidth(), view.SurfaceHeight(), o.Out);
    } else {
        const TBlockLock lock(BackBuffer.get());
        WritePng(lock.Pixels(), BackBufferWidth, BackBufferHeight, o.Out);
    }
    FreeSkinImages();
}

} // namespace

int main(int argc, char **argv)
{
    try {
        Run(ParseOptions(argc, argv));
    } catch (const std::exception &e) {
        std::fprintf(stderr, "board_snapshot: %s\n%s", e.what(), Usage);
        return 1;
    }
    return 0;
}
