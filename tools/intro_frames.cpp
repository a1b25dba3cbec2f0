// intro_frames: plays the About box intro from its start values with a fixed seed, rendering every tick's
// frame as the box would, and writes the chosen frames as PNG pictures.
//
//   intro_frames OUT-FOLDER TICK [TICK...]      e.g. intro_frames shots 1 200 900
#include "presentation/intro_data.h"
#include "presentation/intro_render.h"
#include "presentation/intro_thread.h"

#include <QImage>
#include <QString>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <set>

int main(int argc, char **argv)
{
    if (argc < 3) {
        std::fprintf(stderr, "usage: intro_frames OUT-FOLDER TICK [TICK...]\n");
        return 2;
    }
    std::set<long> ticks;
    for (int i = 2; i < argc; ++i)
        ticks.insert(std::strtol(argv[i], nullptr, 10));
    TIntroRenderer renderer(IntroLoadData());
    TIntroMotion motion;
    std::minstd_rand random(1);
    for (long tick = 1; tick <= *ticks.rbegin(); ++tick) {
        motion.Tick(renderer.Data().ScrollWrap,
                    [&random] { return static_cast<std::int32_t>(random() % 100); });
        renderer.RenderFrame(motion.Vars());
        if (!ticks.count(tick)) continue;
        // The frame is bottom-up: show it the right way up.
        QImage frame(reinterpret_cast<const uchar *>(renderer.Frame().data()), IntroWidth, IntroHeight,
                     IntroWidth * 4, QImage::Format_RGB32);
        const QString name = QStringLiteral("%1/intro_%2.png")
                                 .arg(QString::fromLocal8Bit(argv[1]))
                                 .arg(tick, 5, 10, QLatin1Char('0'));
        if (!frame.mirrored().save(name)) {
            std::fprintf(stderr, "intro_frames: cannot write %s\n", qPrintable(name));
            return 1;
        }
        std::printf("%s  rot %d dist %#x gamma %d scroll %d\n", qPrintable(name), motion.rot, motion.dist,
                    motion.gamma, motion.ScrlPos);
    }
    return 0;
}
