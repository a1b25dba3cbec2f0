/*
 * Draws the menu pictures, the continue glyphs and the program icon in code on a 16-unit grid,
 * which each caller scales to the pixmap size, and builds the View menu's style pictures from the
 * skin JPEG files. StyleImage cuts a 61-pixel square, or for the border two strips, out of a skin
 * file with Cut and scales it to 32 x 32. It falls back to a drawn picture from Fallback when a
 * cut is null. The helpers (Disc, Page, RoundSign, Arrow, Handset) draw through the painter's
 * current transform, so they work at any size.
 */
#include "window/MenuImages.h"

#include <QImageReader>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QRadialGradient>
#include <QtMath>

namespace
{
// Palette shared by the drawn pictures; most outlines are one of these passed through darker(), so
// changing a colour moves fill and edge together.
const QColor Outline(60, 53, 48);
const QColor Amber(240, 196, 89);
const QColor DeepAmber(201, 140, 32);
const QColor Leaf(86, 150, 62);
const QColor Sky(62, 118, 196);
const QColor Paper(250, 248, 240);
const QColor Brick(190, 62, 48);

// The gradient's centre sits r/3 up and left of the disc's centre with radius 1.4 r, so the lit
// spot falls upper left and the rim stays darker; r = 3.2 at (8, 10) puts the spot near (6.9,
// 8.9).
void Disc(QPainter &p, QPointF c, qreal r, QColor fill)
{
    QRadialGradient g(c - QPointF(r / 3, r / 3), r * 1.4);
    g.setColorAt(0, fill.lighter(150));
    g.setColorAt(1, fill.darker(120));
    p.setBrush(g);
    p.setPen(QPen(fill.darker(170), 0.8));
    p.drawEllipse(c, r, r);
}

// Coordinates end in .5 so a 1-unit pen centred on them covers whole pixels at side 16. The path
// skips the top-right corner from (10, 1.5) to (13, 4.5), and the polyline then draws the fold's
// two inner edges.
void Page(QPainter &p)
{
    QPainterPath page;
    page.moveTo(3, 1.5);
    page.lineTo(10, 1.5);
    page.lineTo(13, 4.5);
    page.lineTo(13, 14.5);
    page.lineTo(3, 14.5);
    page.closeSubpath();
    p.setPen(QPen(Outline, 1));
    p.setBrush(Paper);
    p.drawPath(page);
    p.setBrush(Qt::NoBrush);
    p.drawPolyline(QPolygonF({QPointF(10, 1.5), QPointF(10, 4.5), QPointF(13, 4.5)}));
}

void RoundSign(QPainter &p, const QString &letter)
{
    QRadialGradient g(QPointF(6, 5), 10);
    g.setColorAt(0, Sky.lighter(140));
    g.setColorAt(1, Sky.darker(110));
    p.setBrush(g);
    p.setPen(QPen(Sky.darker(160), 1));
    p.drawEllipse(QRectF(1.5, 1.5, 13, 13));
    // The pixel size is in painter units, so with Render's scale the font is 11 pixels at side 16
    // and 22 at side 32; if DejaVu Sans is missing, Qt matches the nearest installed font.
    QFont f(QStringLiteral("DejaVu Sans"));
    f.setBold(true);
    f.setPixelSize(11);
    p.setFont(f);
    p.setPen(Qt::white);
    p.drawText(QRectF(1.5, 1.5, 13, 13), Qt::AlignCenter, letter);
}

void Arrow(QPainter &p, bool toLeft)
{
    // Redo reuses the undo path mirrored: translate then scale(-1, 1) maps each x to 16 - x, so
    // the arrowhead's point at x 1 lands at x 15. Each Render makes a new painter, so the
    // transform does not carry over to another picture.
    if (!toLeft) {
        p.translate(16, 0);
        p.scale(-1, 1);
    }
    QPainterPath arc;
    arc.moveTo(4, 7);
    arc.cubicTo(6, 2.5, 13.5, 3, 13.5, 9);
    arc.cubicTo(13.5, 12, 11, 14, 8, 14);
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(Sky.darker(130), 2.4, Qt::SolidLine, Qt::RoundCap));
    p.drawPath(arc);
    QPolygonF head({QPointF(1, 8.5), QPointF(7.5, 9.5), QPointF(4.5, 3)});
    p.setPen(QPen(Sky.darker(160), 0.8));
    p.setBrush(Sky);
    p.drawPolygon(head);
}

void Handset(QPainter &p, QColor colour)
{
    // The outline is closed because the last curve ends back at the start point (3, 4), so the
    // fill covers the whole receiver; Call and Disconnect differ only in colour and the cross.
    QPainterPath h;
    h.moveTo(3, 4);
    h.cubicTo(3, 2, 6, 2, 6.5, 3.5);
    h.lineTo(7, 5.5);
    h.cubicTo(7, 6.5, 5.5, 7, 5.5, 7.5);
    h.cubicTo(6.5, 9.5, 7, 10, 8.5, 10.5);
    h.cubicTo(9, 10.5, 9.5, 9, 10.5, 9);
    h.lineTo(12.5, 9.5);
    h.cubicTo(14, 10, 14, 13, 12, 13);
    h.cubicTo(7, 13, 3, 9, 3, 4);
    p.setPen(QPen(colour.darker(170), 0.8));
    p.setBrush(colour);
    p.drawPath(h);
}

// Indexes without a case draw nothing and leave the pixmap transparent.
void Paint(QPainter &p, int index)
{
    switch (index) {
    case ImgNew:
        Page(p);
        Disc(p, QPointF(8, 10), 3.2, Amber);
        break;
    case ImgHint: {
        QPainterPath bulb;
        bulb.addEllipse(QRectF(3, 1, 10, 10));
        QRadialGradient g(QPointF(6.5, 4.5), 8);
        g.setColorAt(0, QColor(255, 252, 210));
        g.setColorAt(1, Amber);
        p.setPen(QPen(DeepAmber.darker(130), 0.9));
        p.setBrush(g);
        p.drawPath(bulb);
        p.setBrush(QColor(150, 150, 150));
        p.setPen(QPen(QColor(90, 90, 90), 0.8));
        p.drawRect(QRectF(5.5, 10.5, 5, 3));
        p.drawLine(QPointF(6, 15), QPointF(10, 15));
        break;
    }
    case ImgSettings: {
        QPainterPath gear;
        // Eight teeth at 45-degree steps, each a rectangle from 7.2 to 3.7 units above the centre,
        // rotated about (8, 8). Their inner ends lie inside the 5.2-unit body, so simplified()
        // under WindingFill fuses all nine shapes into one outline. The pen then draws no inner
        // seams before the 2-unit hole is cut out.
        for (int i = 0; i < 8; ++i) {
            const qreal a = i * M_PI / 4;
            QPainterPath tooth;
            tooth.addRect(QRectF(-1.4, -7.2, 2.8, 3.5));
            QTransform t;
            t.translate(8, 8);
            t.rotateRadians(a);
            gear.addPath(t.map(tooth));
        }
        gear.addEllipse(QPointF(8, 8), 5.2, 5.2);
        gear.setFillRule(Qt::WindingFill);
        QPainterPath hole;
        hole.addEllipse(QPointF(8, 8), 2, 2);
        p.setPen(QPen(QColor(70, 70, 80), 0.8));
        p.setBrush(QColor(160, 165, 175));
        p.drawPath(gear.simplified().subtracted(hole));
        break;
    }
    case ImgExit:
        p.setPen(QPen(Outline, 1));
        p.setBrush(QColor(150, 100, 60));
        p.drawRect(QRectF(2.5, 1.5, 7, 13));
        p.setBrush(QColor(230, 200, 120));
        p.drawEllipse(QPointF(8, 8.5), 0.8, 0.8);
        p.setPen(QPen(Brick, 2.2, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(9, 8), QPointF(14, 8));
        p.setPen(QPen(Brick, 2.2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.drawPolyline(QPolygonF({QPointF(12, 5.5), QPointF(14.5, 8), QPointF(12, 10.5)}));
        break;
    case ImgHelp:
        RoundSign(p, QStringLiteral("?"));
        break;
    case ImgAbout:
        RoundSign(p, QStringLiteral("i"));
        break;
    case ImgCall:
        Handset(p, Leaf);
        break;
    case ImgDisconnect:
        Handset(p, Brick);
        p.setPen(QPen(QColor(90, 20, 20), 1.6, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(10, 1.5), QPointF(14.5, 6));
        p.drawLine(QPointF(14.5, 1.5), QPointF(10, 6));
        break;
    case ImgMessage: {
        QPainterPath b;
        b.addRoundedRect(QRectF(1.5, 2, 13, 9), 2.5, 2.5);
        QPainterPath tail;
        tail.moveTo(4, 10);
        tail.lineTo(3.5, 14.5);
        tail.lineTo(8, 10);
        p.setPen(QPen(Sky.darker(150), 1));
        p.setBrush(Paper);
        // united() makes bubble and tail one outline, so no edge is drawn where the tail joins the
        // bubble.
        p.drawPath(b.united(tail));
        p.setPen(QPen(Sky, 1));
        p.drawLine(QPointF(4, 5.5), QPointF(12, 5.5));
        p.drawLine(QPointF(4, 8), QPointF(10, 8));
        break;
    }
    case ImgUndo:
        Arrow(p, true);
        break;
    case ImgRedo:
        Arrow(p, false);
        break;
    case ImgStyleMenu: {
        QPainterPath pal;
        pal.addEllipse(QRectF(1, 2, 14, 12));
        QPainterPath thumb;
        thumb.addEllipse(QRectF(9, 9, 3.5, 3));
        p.setPen(QPen(QColor(110, 75, 40), 1));
        p.setBrush(QColor(214, 170, 110));
        // The thumb hole is subtracted rather than painted over, so whatever lies behind the icon
        // shows through it.
        p.drawPath(pal.subtracted(thumb));
        p.setPen(Qt::NoPen);
        p.setBrush(Amber);
        p.drawEllipse(QPointF(4.5, 6.5), 1.6, 1.6);
        p.setBrush(Leaf);
        p.drawEllipse(QPointF(8, 4.8), 1.6, 1.6);
        p.setBrush(Brick);
        p.drawEllipse(QPointF(11.6, 6), 1.6, 1.6);
        p.setBrush(Sky);
        p.drawEllipse(QPointF(5, 10.3), 1.6, 1.6);
        break;
    }
    case ImgTip: {
        p.setPen(QPen(DeepAmber.darker(140), 1));
        p.setBrush(QColor(255, 236, 140));
        p.drawRect(QRectF(2.5, 2.5, 11, 11));
        p.setPen(QPen(DeepAmber, 1));
        for (qreal y : {5.5, 8.0, 10.5})
            p.drawLine(QPointF(4.5, y), QPointF(11.5, y));
        break;
    }
    case ImgOpen: {
        p.setPen(QPen(DeepAmber.darker(150), 1));
        p.setBrush(DeepAmber);
        p.drawPolygon(QPolygonF({QPointF(1.5, 3.5), QPointF(6, 3.5), QPointF(7.5, 5), QPointF(13.5, 5),
                                 QPointF(13.5, 13.5), QPointF(1.5, 13.5)}));
        p.setBrush(Amber);
        // The front flap is drawn after the back so it covers it; its top edge reaches x 15.5,
        // past the back's 13.5, which gives the slant.
        p.drawPolygon(
            QPolygonF({QPointF(3.5, 7.5), QPointF(15.5, 7.5), QPointF(13.5, 13.5), QPointF(1.5, 13.5)}));
        break;
    }
    case ImgSave:
        p.setPen(QPen(Sky.darker(180), 1));
        p.setBrush(Sky);
        p.drawRoundedRect(QRectF(1.5, 1.5, 13, 13), 1.5, 1.5);
        p.setBrush(Paper);
        p.drawRect(QRectF(4, 1.5, 8, 5));
        p.setBrush(QColor(40, 40, 50));
        p.drawRect(QRectF(4, 9.5, 8, 5));
        p.setPen(Qt::NoPen);
        p.setBrush(Sky.darker(150));
        p.drawRect(QRectF(9.5, 2.5, 1.5, 3));
        break;
    case ImgStatistics:
        p.setPen(QPen(Outline, 1));
        p.drawLine(QPointF(1.5, 14.5), QPointF(14.5, 14.5));
        p.setBrush(Leaf);
        p.drawRect(QRectF(2.5, 7.5, 3, 7));
        p.setBrush(Amber);
        p.drawRect(QRectF(6.5, 3.5, 3, 11));
        p.setBrush(Brick);
        p.drawRect(QRectF(10.5, 9.5, 3, 5));
        break;
    case ImgGetIP: {
        QRadialGradient g(QPointF(6, 5), 10);
        g.setColorAt(0, Sky.lighter(150));
        g.setColorAt(1, Sky);
        p.setBrush(g);
        p.setPen(QPen(Sky.darker(170), 1));
        p.drawEllipse(QRectF(1.5, 1.5, 13, 13));
        p.setBrush(Qt::NoBrush);
        p.setPen(QPen(Paper, 0.9));
        p.drawEllipse(QRectF(5, 1.5, 6, 13));
        p.drawLine(QPointF(1.5, 8), QPointF(14.5, 8));
        p.drawLine(QPointF(3, 4.5), QPointF(13, 4.5));
        p.drawLine(QPointF(3, 11.5), QPointF(13, 11.5));
        break;
    }
    default:
        break;
    }
}

QPixmap Render(int index, int side)
{
    // The pixmap is filled transparent first, since its contents start undefined. The scale of
    // side / 16 lets Paint work in a 16 x 16 grid; side 32 makes each unit 2 pixels.
    QPixmap pm(side, side);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.scale(side / 16.0, side / 16.0);
    Paint(p, index);
    return pm;
}

// A rectangle cut from a JPEG picture, decoded on its own; a null image when it cannot be read.
QImage Cut(const QString &file, const QRect &rect)
{
    // With a clip rectangle, read() returns only that part, with its top-left at (0, 0); a missing
    // or unreadable file gives a null image.
    QImageReader reader(file);
    reader.setClipRect(rect);
    return reader.read();
}

QImage Fallback(StyleKind kind, int style)
{
    // The image is opaque, 32 x 32, and drawn at a 2x scale, so the same 16-unit coordinates as
    // the icons fill it. Cursor and Border share the default branch: two 3-unit bars along the top
    // and left edges.
    QImage img(32, 32, QImage::Format_RGB32);
    img.fill(QColor(85, 74, 67));
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.scale(2, 2);
    switch (kind) {
    case StyleKind::Figures:
        Disc(p, QPointF(8, 8), 6, style == 0 ? Amber : QColor(235, 235, 225));
        break;
    case StyleKind::Help:
        p.setPen(QPen(style == 0 ? Amber : Leaf, 1.5));
        p.drawEllipse(QPointF(8, 8), 5, 5);
        break;
    default:
        p.fillRect(QRectF(0, 0, 16, 3), style == 0 ? DeepAmber : Outline);
        p.fillRect(QRectF(0, 0, 3, 16), style == 0 ? DeepAmber : Outline);
        break;
    }
    return img;
}

// The cursor styles drawn over an empty square: a steady frame, or a glowing one.
QImage CursorPicture(int style, const QString &dataFolder)
{
    // The square at column 0 of band 4 of the style-0 disc sheet (x 0, y 244) is the background
    // for both cursor styles. If it cannot be read, Fallback's bar picture is used instead, and
    // the frame is still drawn over it.
    QImage square = Cut(dataFolder + QStringLiteral("/Figs1.jpg"), QRect(0, 4 * 61, 61, 61));
    QImage img = square.isNull() ? Fallback(StyleKind::Cursor, style)
                                 : square.scaled(32, 32, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                                       .convertToFormat(QImage::Format_RGB32);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    if (style == 0) {
        p.setPen(QPen(Amber, 2));
        p.drawRect(QRectF(3, 3, 26, 26));
    } else {
        // Four nested rounded frames, each inset 1 pixel more, alternate two colours with alpha
        // 230, 180, 130 and 80, so the glow fades inward.
        for (int i = 0; i < 4; ++i) {
            QColor c = i % 2 ? QColor(255, 90, 20) : QColor(255, 190, 40);
            c.setAlpha(230 - i * 50);
            p.setPen(QPen(c, 2));
            p.drawRoundedRect(QRectF(3 + i, 3 + i, 26 - 2 * i, 26 - 2 * i), 4, 4);
        }
    }
    return img;
}
} // namespace

QIcon MenuImage(int index)
{
    // Index 15 lies inside the range but has no enum name, so it is turned away like an
    // out-of-range index and the caller gets a null icon. Both pixmaps are added so QIcon can pick
    // the 32-pixel one when the requested size or the screen density needs it.
    if (index < 0 || index >= MenuImageCount || index == 15) return {};
    QIcon icon;
    icon.addPixmap(Render(index, 16));
    icon.addPixmap(Render(index, 32));
    return icon;
}

QIcon ContinueGlyph(bool fromEnd)
{
    QIcon icon;
    for (int side : {16, 32}) {
        QPixmap pm(side, side);
        pm.fill(Qt::transparent);
        QPainter p(&pm);
        p.setRenderHint(QPainter::Antialiasing);
        p.scale(side / 16.0, side / 16.0);
        p.setPen(QPen(Leaf.darker(160), 0.8));
        p.setBrush(Leaf);
        // From the shown position, the glyph is a plain triangle reaching x 13; from the end, the
        // tip stops at 11.5 and a bar from x 12 to 14 stands after it.
        const qreal right = fromEnd ? 11.5 : 13;
        p.drawPolygon(QPolygonF({QPointF(3.5, 3), QPointF(right, 8), QPointF(3.5, 13)}));
        if (fromEnd) p.drawRect(QRectF(12, 3, 2, 10));
        icon.addPixmap(pm);
    }
    return icon;
}

QIcon ApplicationIcon()
{
    QIcon icon;
    // Four sizes are drawn from one 16-unit picture, so the window system never has to scale a
    // small one up.
    for (int side : {16, 32, 48, 64}) {
        QPixmap pm(side, side);
        pm.fill(Qt::transparent);
        QPainter p(&pm);
        p.setRenderHint(QPainter::Antialiasing);
        p.scale(side / 16.0, side / 16.0);
        p.setPen(QPen(Outline, 0.8));
        p.setBrush(QColor(85, 74, 67));
        p.drawRoundedRect(QRectF(0.5, 0.5, 15, 15), 2.5, 2.5);
        Disc(p, QPointF(5.6, 5.6), 3.9, Amber);
        Disc(p, QPointF(10.4, 10.4), 3.9, Leaf);
        icon.addPixmap(pm);
    }
    return icon;
}

QImage StyleImage(StyleKind kind, int style, const QString &dataFolder)
{
    // Any style other than 1 is treated as 0, both for the file chosen and for the fallback.
    const int s = style == 1 ? 1 : 0;
    QImage cut;
    switch (kind) {
    case StyleKind::Figures: {
        // The resting colour-2 disc on an even square: band 6, last frame column.
        const int lastFrame = s == 0 ? 14 : 24;
        cut = Cut(dataFolder + (s == 0 ? QStringLiteral("/Figs1.jpg") : QStringLiteral("/Figs2.jpg")),
                  QRect(lastFrame * 61, 6 * 61, 61, 61));
        break;
    }
    case StyleKind::Cursor:
        return CursorPicture(s, dataFolder);
    case StyleKind::Help:
        // A frame from the middle of the sheet, where the mark is fully shown.
        cut = Cut(dataFolder + (s == 0 ? QStringLiteral("/Help1.jpg") : QStringLiteral("/Help2.jpg")),
                  QRect(20 * 61, 0, 61, 61));
        break;
    case StyleKind::Border: {
        // The top-left corner of the board: the top strip above the left column.
        const QString n = QString::number(s + 1);
        // Lineh's first 20 rows hold the top strip and Linev's first 20 columns the left one. A 40
        // x 20 piece is stacked above a 20 x 20 piece, and the rest of the 40 x 40 image keeps the
        // fill colour. If either cut fails, cut stays null and the fallback is used.
        const QImage top =
            Cut(dataFolder + QStringLiteral("/Lineh") + n + QStringLiteral(".jpg"), QRect(0, 0, 40, 20));
        const QImage left =
            Cut(dataFolder + QStringLiteral("/Linev") + n + QStringLiteral(".jpg"), QRect(0, 0, 20, 20));
        if (top.isNull() || left.isNull()) break;
        QImage corner(40, 40, QImage::Format_RGB32);
        corner.fill(QColor(85, 74, 67));
        QPainter p(&corner);
        p.drawImage(0, 0, top);
        p.drawImage(0, 20, left);
        p.end();
        cut = corner;
        break;
    }
    }
    // Every kind but Cursor ends here: a null cut gives the drawn fallback; otherwise the cut is
    // smoothly scaled to 32 x 32, ignoring aspect, so both the 40 x 40 corner and a 61 x 61 square
    // come out 32 x 32.
    if (cut.isNull()) return Fallback(kind, s);
    return cut.scaled(32, 32, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
        .convertToFormat(QImage::Format_RGB32);
}
