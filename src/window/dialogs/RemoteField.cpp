/*
 * Two small modal windows for a network game. TRemoteField keeps the last board message it was
 * given and repaints the grid from it, and a left click closes it. TIPConfForm is only a frame
 * with two labels that its user fills in.
 */
#include "window/dialogs/RemoteField.h"

#include "engine/engine_unit.h"
#include "window/dialogs/dialog_kit.h"

#include <QLabel>
#include <QMouseEvent>
#include <QPainter>

namespace
{
// There is a title but no system menu or close button, so the board window closes by a click.
constexpr Qt::WindowFlags kNoBorderIcons = Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint;
constexpr Qt::WindowFlags kDialogBorder =
    kNoBorderIcons | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
} // namespace

TRemoteField::TRemoteField(QWidget *parent) : QDialog(parent, kNoBorderIcons)
{
    setModal(true);
    setFixedSize(128, 128);
    setCursor(Qt::PointingHandCursor);
    setWindowTitle(QStringLiteral("R_BRD"));
    // A face dark enough that white discs show on it as well as black ones.
    QPalette face = palette();
    face.setColor(QPalette::Window, face.color(QPalette::Mid));
    setPalette(face);
}

void TRemoteField::setbrd(const std::string &s)
{
    brd = s;
    update();
}

void TRemoteField::paintEvent(QPaintEvent *)
{
    FormPaint();
}

void TRemoteField::FormPaint()
{
    QPainter canvas(this);
    canvas.fillRect(rect(), palette().color(QPalette::Window));
    // Any BoardSize other than 8 is drawn as 10 by 10.
    const int n = BoardSize == 8 ? 8 : 10;
    // Integer division: 128 / 10 gives 12-pixel cells, which leaves 8 pixels of the face at the
    // right and bottom.
    const int cw = width() / n, ch = height() / n;
    for (int x = 0; x < n; ++x)
        for (int y = 0; y < n; ++y) {
            // Cells the message does not cover stay undrawn.
            const std::size_t at = static_cast<std::size_t>(1 + x * n + y);
            if (at >= brd.size() || brd[at] == '+') continue;
            // 'b' is black and 'w' is white. Any other byte except '+' gets grey.
            const QColor colour = brd[at] == 'b'   ? QColor(Qt::black)
                                  : brd[at] == 'w' ? QColor(Qt::white)
                                                   : QColor(0x7F, 0x7F, 0x7F);
            // One pixel of the face stays between neighbouring cells.
            canvas.fillRect(x * cw, y * ch, cw - 1, ch - 1, colour);
        }
}

void TRemoteField::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton) FormClick();
}

void TRemoteField::FormClick()
{
    // The release of the left button closes the window.
    close();
}

TIPConfForm::TIPConfForm(QWidget *parent) : QDialog(parent, kDialogBorder)
{
    setModal(true);
    setFont(DialogFont());
    setFixedSize(173, 39);
    setWindowTitle(QStringLiteral("Remote system"));
    Label1 = new QLabel(this);
    Label1->setGeometry(7, 7, 160, 13);
    Label2 = new QLabel(this);
    Label2->setGeometry(7, 20, 160, 13);
}
