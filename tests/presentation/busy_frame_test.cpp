// The busy panel's frames: bevel, icon transparency, caption placement, blending and blinking.
#include "presentation/busy_frame.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <vector>

namespace
{
// Four different colours, so each bevel pixel shows which colour field drew it.
constexpr TBusyColours kColours{0x102030, 0x404040, 0x080808, 0xF0F0F0};

// The marker fill lets the test see any pixel RenderBusyFrame did not write.
std::vector<std::uint32_t> Frame(const TBusyArt &art, int pr)
{
    std::vector<std::uint32_t> px(BusyPanelWidth * BusyPanelHeight, 0xDEADBE);
    RenderBusyFrame(art, pr, px.data());
    return px;
}

std::uint32_t At(const std::vector<std::uint32_t> &px, int x, int y)
{
    return px[static_cast<std::size_t>(y * BusyPanelWidth + x)];
}

// Art with only the colours set.
TBusyArt Plain()
{
    TBusyArt art;
    art.Colours = kColours;
    return art;
}

// A solid caption box of w x h at one coverage.
TBusyArt WithCaption(int w, int h, std::uint8_t coverage, std::uint32_t colour)
{
    TBusyArt art = Plain();
    art.Caption.Width = w;
    art.Caption.Height = h;
    // Every pixel of the caption gets the same coverage, w * h values.
    art.Caption.Coverage.assign(static_cast<std::size_t>(w * h), coverage);
    art.Caption.Colour = colour;
    return art;
}
} // namespace

// On the 200 x 60 panel the top row wins the top-right corner and the bottom row wins the
// bottom-left one. This holds on both the outer and the inner ring. The face runs from (2, 2) to
// (197, 57).
TEST(BusyFrame, SunkenDoubleBevelAroundTheFace)
{
    const auto px = Frame(Plain(), 0);
    struct Case {
        int x, y;
        std::uint32_t colour;
    };
    const Case cases[] = {
        // outer edge: left and top shadow, right and bottom dark shadow
        {0, 0, kColours.Shadow},
        {0, 58, kColours.Shadow},
        {100, 0, kColours.Shadow},
        {199, 0, kColours.Shadow},
        {0, 59, kColours.DarkShadow},
        {198, 59, kColours.DarkShadow},
        {199, 59, kColours.DarkShadow},
        {199, 1, kColours.DarkShadow},
        // inner edge: left and top highlight, right and bottom shadow
        {1, 1, kColours.Highlight},
        {1, 57, kColours.Highlight},
        {198, 1, kColours.Highlight},
        {1, 58, kColours.Shadow},
        {197, 58, kColours.Shadow},
        {198, 58, kColours.Shadow},
        {198, 2, kColours.Shadow},
        // the face
        {2, 2, kColours.Face},
        {197, 57, kColours.Face},
        {100, 30, kColours.Face},
    };
    for (const Case &c : cases)
        EXPECT_EQ(At(px, c.x, c.y), c.colour) << c.x << "," << c.y;
    for (std::uint32_t p : px)
        EXPECT_NE(p, 0xDEADBEu) << "every pixel is drawn";
}

TEST(BusyFrame, IconLeavesItsKeyColourOutAndSitsAtTwelveTwelve)
{
    for (const TBusyPicture &icon : {ConnectPicture(), PackPicture()}) {
        TBusyArt art = Plain();
        art.Icon = icon;
        const auto px = Frame(art, 0);
        // The key colour is the picture's bottom-left pixel. Every pixel of that colour shows the
        // face instead.
        const std::uint32_t key = icon.At(0, icon.Height - 1);
        int drawn = 0;
        for (int y = 0; y < icon.Height; ++y)
            for (int x = 0; x < icon.Width; ++x) {
                const std::uint32_t want = icon.At(x, y) == key ? kColours.Face : icon.At(x, y);
                ASSERT_EQ(At(px, BusyIconLeft + x, BusyIconTop + y), want) << x << "," << y;
                drawn += icon.At(x, y) != key;
            }
        // More than a fifth of the icon's pixels are not the key colour.
        EXPECT_GT(drawn, icon.Width * icon.Height / 5) << "the icon shows something";
    }
    EXPECT_EQ(ConnectPicture().Width, 34);
    EXPECT_EQ(ConnectPicture().Height, 34);
    EXPECT_EQ(PackPicture().Width, 44);
    EXPECT_EQ(PackPicture().Height, 34);
}

TEST(BusyFrame, CaptionIsCentredOnTheWholePanelAndBlends)
{
    // 11 x 5 in white: left (200 - 11) / 2 = 94, top (60 - 5) / 2 = 27.
    const auto px = Frame(WithCaption(11, 5, 255, 0xFFFFFF), 0);
    EXPECT_EQ(At(px, 94, 27), 0xFFFFFFu);
    EXPECT_EQ(At(px, 104, 31), 0xFFFFFFu);
    EXPECT_EQ(At(px, 93, 27), kColours.Face);
    EXPECT_EQ(At(px, 105, 31), kColours.Face);
    // Row 32 is just below the five caption rows 27..31.
    EXPECT_EQ(At(px, 94, 32), kColours.Face);
    // Half coverage mixes the face and the text colour.
    TBusyArt half = WithCaption(2, 2, 128, 0xFFFFFF);
    half.Colours.Face = 0x000000;
    // The 2 x 2 caption sits at (99, 29). Coverage 128 of white over a black face gives 0x80 in
    // each channel.
    EXPECT_EQ(At(Frame(half, 0), 99, 29), 0x808080u);
    // A caption wider than the panel is clipped, not written outside it.
    const auto wide = Frame(WithCaption(400, 5, 255, 0x123456), 0);
    EXPECT_EQ(At(wide, 0, 27), 0x123456u);
    EXPECT_EQ(At(wide, 199, 27), 0x123456u);
}

TEST(BusyFrame, CaptionBlinksTwelveFramesOnTwelveOffAndTheCounterWraps)
{
    const TBusyArt art = WithCaption(4, 4, 255, 0xFFFFFF);
    struct Case {
        int pr;
        bool shown;
    };
    // The caption shows while (pr / 12) is even: 239 / 12 = 19 is off and 240 / 12 = 20 is on.
    for (const Case c : {Case{0, true}, Case{11, true}, Case{12, false}, Case{23, false}, Case{24, true},
                         Case{239, false}, Case{240, true}}) {
        EXPECT_EQ(BusyCaptionShown(c.pr), c.shown) << c.pr;
        EXPECT_EQ(At(Frame(art, c.pr), 98, 28), c.shown ? 0xFFFFFFu : kColours.Face) << c.pr;
    }
    EXPECT_EQ(NextBusyFrame(0), 1);
    EXPECT_EQ(NextBusyFrame(239), 240);
    // The counter runs 0..240, which is 241 values, before it wraps.
    EXPECT_EQ(NextBusyFrame(240), 0);
    // At the wrap the caption stays on for 13 frames: 240 and 0 to 11.
    int run = 0, longest = 0;
    // Sixty steps from 216 cross the wrap, so the run of frames 240, 0..11 is measured.
    for (int pr = 216, n = 0; n < 60; pr = NextBusyFrame(pr), ++n) {
        run = BusyCaptionShown(pr) ? run + 1 : 0;
        longest = std::max(longest, run);
    }
    EXPECT_EQ(longest, 13);
}
