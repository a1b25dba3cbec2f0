/*
 * Draws a fixed-height bar of sunken panels, each with centred text, or in simple mode one panel
 * across the bar with left-aligned text. The setters ignore panel numbers outside 0 to
 * PanelCount-1 and ask for a repaint only when something visible changes. The paint pass lays the
 * panels left to right from the stored widths, and the last panel takes whatever the bar has left.
 */
#include "window/StatusBar.h"

#include <QFont>
#include <QPainter>

TStatusBar::TStatusBar(QWidget *parent) : QWidget(parent)
{
    QFont font(QStringLiteral("Courier New"));
    font.setStyleHint(QFont::TypeWriter);
    font.setFixedPitch(true);
    font.setPixelSize(13);
    setFont(font);
    setFixedHeight(BarHeight);
    setAutoFillBackground(true);
}

void TStatusBar::SetPanelText(int panel, const QString &text)
{
    // Unchanged text returns before update(), so repeated status writes during turns trigger no
    // repaint.
    if (panel < 0 || panel >= PanelCount || texts[panel] == text) return;
    texts[panel] = text;
    update();
}

QString TStatusBar::PanelText(int panel) const
{
    return panel >= 0 && panel < PanelCount ? texts[panel] : QString();
}

void TStatusBar::SetPanelWidth(int panel, int width)
{
    if (panel < 0 || panel >= PanelCount) return;
    widths[panel] = width;
    update();
}

int TStatusBar::PanelWidth(int panel) const
{
    return panel >= 0 && panel < PanelCount ? widths[panel] : 0;
}

void TStatusBar::SetSimplePanel(bool on)
{
    if (simple == on) return;
    simple = on;
    update();
}

void TStatusBar::SetSimpleText(const QString &text)
{
    simpleText = text;
    // Text set while the panels show is kept, and appears once SetSimplePanel(true) repaints.
    if (simple) update();
}

QSize TStatusBar::sizeHint() const
{
    return {widths[0] + widths[1] + widths[2], BarHeight};
}

namespace
{
// A sunken panel: shadow along the top and left, light along the bottom and right.
void DrawSunkenPanel(QPainter &p, const QRect &r, const QPalette &pal)
{
    p.setPen(pal.color(QPalette::Dark));
    p.drawLine(r.topLeft(), r.topRight());
    p.drawLine(r.topLeft(), r.bottomLeft());
    p.setPen(pal.color(QPalette::Light));
    p.drawLine(r.bottomLeft(), r.bottomRight());
    p.drawLine(r.topRight(), r.bottomRight());
}
} // namespace

void TStatusBar::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    const QPalette &pal = palette();
    p.fillRect(rect(), pal.color(QPalette::Window));
    // The top 2 pixels stay plain background above the panels.
    const QRect body = rect().adjusted(0, 2, 0, 0);
    if (simple) {
        const QRect r = body.adjusted(0, 0, -1, -1);
        DrawSunkenPanel(p, r, pal);
        p.setPen(pal.color(QPalette::WindowText));
        p.drawText(r.adjusted(4, 0, -2, 0), Qt::AlignVCenter | Qt::AlignLeft, simpleText);
        return;
    }
    int x = 0;
    for (int i = 0; i < PanelCount; ++i) {
        // The last panel takes what is left of the bar, like the window system's own bar.
        const int w = i == PanelCount - 1 ? width() - x : widths[i];
        // Each panel is drawn 2 pixels narrower than its slot, leaving a gap: with w = 100 at x =
        // 0, the panel covers 0 to 97 and the next starts at 100.
        const QRect r(x, body.top(), w - 2, body.height() - 1);
        DrawSunkenPanel(p, r, pal);
        p.setPen(pal.color(QPalette::WindowText));
        p.drawText(r.adjusted(2, 0, -2, 0), Qt::AlignCenter, texts[i]);
        x += w;
    }
}
