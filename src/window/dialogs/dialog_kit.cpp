/*
 * Draws button glyphs in code on 16 x 16 transparent pixmaps, supplies the shared dialog font, and
 * closes dialogs on Enter or Esc through an event filter. NewOkButton combines all three: the
 * check glyph, accepting on click, and the key filter.
 */
#include "window/dialogs/dialog_kit.h"

#include <QDialog>
#include <QKeyEvent>

#include <QPainter>
#include <QPainterPath>
#include <QPen>
#include <QPixmap>
#include <QPushButton>

namespace
{
constexpr int GlyphSize = 16;

// A transparent fill, so only the strokes show on the button face.
QPixmap Blank()
{
    QPixmap pm(GlyphSize, GlyphSize);
    pm.fill(Qt::transparent);
    return pm;
}

QPen GlyphPen(const QColor &colour)
{
    // Round caps and joins soften the ends of the 2.6 pixel strokes.
    return QPen(colour, 2.6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
}

class EnterEscCloser : public QObject
{
  public:
    EnterEscCloser(QObject *parent, QDialog *d) : QObject(parent), dialog(d) {}

  protected:
    // Enter and Esc are consumed (the filter returns true), so the control never gets them; all
    // other events pass through.
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent *>(event)->key();
            if (key == Qt::Key_Return || key == Qt::Key_Enter) {
                dialog->accept();
                return true;
            }
            if (key == Qt::Key_Escape) {
                dialog->reject();
                return true;
            }
        }
        return QObject::eventFilter(watched, event);
    }

  private:
    QDialog *dialog;
};
} // namespace

QIcon OkGlyph()
{
    QPixmap pm = Blank();
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath tick;
    // Coordinates are on the 16 pixel grid: a short stroke down to (6.5, 12), then a long one up
    // to (13, 4).
    tick.moveTo(3, 8.5);
    tick.lineTo(6.5, 12);
    tick.lineTo(13, 4);
    p.setPen(GlyphPen(QColor(0x1f, 0x8a, 0x2e)));
    p.drawPath(tick);
    p.end();
    return QIcon(pm);
}

QIcon ClearGlyph()
{
    QPixmap pm = Blank();
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(GlyphPen(QColor(0xc0, 0x20, 0x20)));
    p.drawLine(QPointF(4, 4), QPointF(12, 12));
    p.drawLine(QPointF(12, 4), QPointF(4, 12));
    p.end();
    return QIcon(pm);
}

QFont DialogFont()
{
    QFont f(QStringLiteral("Tahoma"));
    f.setPixelSize(11);
    return f;
}

void CloseOnEnterOrEsc(QWidget *control, QDialog *dialog)
{
    // The filter is a child of the control, so it is deleted with it.
    control->installEventFilter(new EnterEscCloser(control, dialog));
}

QPushButton *NewOkButton(QDialog *dialog, const QRect &geometry)
{
    auto *button = new QPushButton(dialog);
    button->setGeometry(geometry);
    // As the default button, it also takes Enter pressed elsewhere in the dialog.
    button->setDefault(true);
    button->setCursor(Qt::PointingHandCursor);
    button->setIcon(OkGlyph());
    QObject::connect(button, &QPushButton::clicked, dialog, &QDialog::accept);
    CloseOnEnterOrEsc(button, dialog);
    return button;
}
