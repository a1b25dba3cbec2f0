// The busy panel: a 200 x 60 face with a sunken double bevel, an icon and a caption that blinks, shown
// over the window while the main thread is busy (opening a call, reloading the skins). One frame is a pure
// function of the panel's art and the frame counter. Pixels are 0x00RRGGBB, rows top-down.
#pragma once

#include <cstdint>
#include <vector>

inline constexpr int BusyPanelWidth = 200;
inline constexpr int BusyPanelHeight = 60;
// The frame counter runs 0..BusyLastFrame, then starts again at 0.
inline constexpr int BusyLastFrame = 240;
// Milliseconds between two frames.
inline constexpr int BusyFrameInterval = 50;
// Where the icon's top-left corner lies on the panel.
inline constexpr int BusyIconLeft = 12, BusyIconTop = 12;

// A small picture, rows top-down.
struct TBusyPicture {
    int Width = 0, Height = 0;
    std::vector<std::uint32_t> Pixels;
    std::uint32_t At(int x, int y) const { return Pixels[static_cast<std::size_t>(y * Width + x)]; }
};

// A caption as the font drew it: the coverage 0..255 of each pixel of its box, to be painted in Colour.
struct TBusyCaption {
    int Width = 0, Height = 0;
    std::vector<std::uint8_t> Coverage;
    std::uint32_t Colour = 0;
};

// The desktop's button colours.
struct TBusyColours {
    std::uint32_t Face = 0xD4D0C8;
    std::uint32_t Shadow = 0x808080;
    std::uint32_t DarkShadow = 0x404040;
    std::uint32_t Highlight = 0xFFFFFF;
};

struct TBusyArt {
    TBusyColours Colours;
    TBusyPicture Icon;
    TBusyCaption Caption;
};

// The counter that follows pr.
int NextBusyFrame(int pr);
// The caption shows for 12 frames and hides for 12 (frames 240 and 0 both show it).
bool BusyCaptionShown(int pr);

// Draws frame pr of the panel into pixels (BusyPanelWidth x BusyPanelHeight, top-down): the face, the
// bevel, the icon at (12, 12) without the pixels of the colour of its lower-left pixel, and the caption
// centred on the whole panel while it shows. Icon and caption are clipped to the panel.
void RenderBusyFrame(const TBusyArt &art, int pr, std::uint32_t *pixels);

// The icons of the two panels: a call between two computers (34 x 34) and a parcel being unpacked
// (44 x 34). Their lower-left pixel holds the key colour that the panel leaves out.
TBusyPicture ConnectPicture();
TBusyPicture PackPicture();
