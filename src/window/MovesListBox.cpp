/*
 * Shows the move list with every row painted by the list itself: the delegate hands each visible
 * row to MovesListBoxDrawItem and gives all rows one height. Which row is highlighted comes only
 * from the selection field, set by SetSelection and reset by Clear, never from Qt's own selection.
 * Scrolling goes by whole rows, so the scroll bar's value doubles as the first visible row. Mouse
 * presses and moves skip QListWidget's handling and go only to the OnMouseDown and OnMouseMove
 * callbacks.
 */
#include "window/MovesListBox.h"

#include <QFont>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStyledItemDelegate>

namespace
{
const QColor ListBackground(85, 74, 67);
const QColor Highlight(131, 109, 97);
const QColor Dimmed(179, 157, 145);
const QColor Bright(217, 204, 197);
const QColor Groove(60, 53, 48);

class TRowDelegate : public QStyledItemDelegate
{
  public:
    // Owned by the list, which the view's delegate pointer alone would not do.
    explicit TRowDelegate(TMovesListBox *list) : QStyledItemDelegate(list), list(list) {}
    // The style's own look for selected or hovered items is never drawn; only the list's fill and
    // text appear.
    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        list->MovesListBoxDrawItem(*painter, index.row(), option.rect);
    }
    QSize sizeHint(const QStyleOptionViewItem &, const QModelIndex &) const override
    {
        // Every row is RowHeight pixels high, which setUniformItemSizes lets the view take from
        // one row.
        return {10, TMovesListBox::RowHeight};
    }

  private:
    const TMovesListBox *list;
};
} // namespace

TMovesListBox::TMovesListBox(QWidget *parent) : QListWidget(parent)
{
    setFocusPolicy(Qt::NoFocus);
    setFrameShape(QFrame::NoFrame);
    // Qt selects nothing, so the highlight drawn is always the selection field's.
    setSelectionMode(QAbstractItemView::NoSelection);
    setUniformItemSizes(true);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Per-item scrolling makes the scroll bar count rows, which TopIndex relies on.
    setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
    setItemDelegate(new TRowDelegate(this));
    QPalette pal = palette();
    pal.setColor(QPalette::Base, ListBackground);
    pal.setColor(QPalette::Text, QColor(0x3A, 0x19, 0x00));
    setPalette(pal);
    QFont font(QStringLiteral("Courier New"));
    font.setStyleHint(QFont::TypeWriter);
    font.setFixedPitch(true);
    font.setPixelSize(13);
    setFont(font);
    setMouseTracking(true);
    viewport()->setMouseTracking(true);
}

void TMovesListBox::Clear()
{
    clear();
    // -1 matches no row; a stale index would highlight whatever row is inserted there next.
    selection = -1;
}

void TMovesListBox::InsertRow(int index, const std::string &text)
{
    insertItem(index, QString::fromStdString(text));
}

void TMovesListBox::SetSelection(int index)
{
    // An index with no row yet is still stored: nothing scrolls, and the highlight appears once
    // that row is inserted.
    selection = index;
    // The highlighted row stays in sight while the history is stepped through.
    if (QListWidgetItem *row = item(index)) scrollToItem(row);
    viewport()->update();
}

void TMovesListBox::ScrollToBottom()
{
    scrollToBottom();
}

void TMovesListBox::Repaint()
{
    viewport()->update();
}

QString TMovesListBox::RowText(int index) const
{
    const QListWidgetItem *it = item(index);
    return it ? it->text() : QString();
}

void TMovesListBox::MovesListBoxDrawItem(QPainter &painter, int index, const QRect &rect) const
{
    painter.save();
    // The fill covers the whole row first, so each character is drawn over the highlight or the
    // plain background.
    painter.fillRect(rect, index == selection ? Highlight : ListBackground);
    const QString text = RowText(index);
    if (text == QLatin1String(EndRowText)) {
        // The end row: a two-pixel groove across the row, dark above light.
        painter.setPen(Dimmed);
        painter.drawLine(rect.left(), rect.top() + 8, rect.right(), rect.top() + 8);
        painter.setPen(Groove);
        painter.drawLine(rect.left(), rect.top() + 7, rect.right(), rect.top() + 7);
    } else {
        // Character by character, the dots dimmed.
        painter.setFont(font());
        const QFontMetrics fm(font());
        // Each character gets its own cell; x moves by the character's advance only, the cell
        // being one pixel wider. With an advance of 8, the characters start at left+3, left+11,
        // left+19.
        int x = rect.left() + 3;
        for (const QChar c : text) {
            painter.setPen(c == QLatin1Char('.') ? Dimmed : Bright);
            painter.drawText(QRect(x, rect.top(), fm.horizontalAdvance(c) + 1, rect.height()),
                             Qt::AlignLeft | Qt::AlignVCenter, QString(c));
            x += fm.horizontalAdvance(c);
        }
    }
    painter.restore();
}

int TMovesListBox::TopIndex() const
{
    // The list scrolls by whole rows, so the scroll bar's value is the first visible row.
    return verticalScrollBar()->value();
}

void TMovesListBox::ScrollOneRow(int direction)
{
    // Any direction that is not negative scrolls down, 0 included.
    verticalScrollBar()->triggerAction(direction < 0 ? QAbstractSlider::SliderSingleStepSub
                                                     : QAbstractSlider::SliderSingleStepAdd);
}

void TMovesListBox::SetListCursor(Qt::CursorShape shape)
{
    // The cursor is set only on a change, so repeated calls during mouse moves do nothing.
    if (viewport()->cursor().shape() != shape) viewport()->setCursor(shape);
}

void TMovesListBox::mousePressEvent(QMouseEvent *event)
{
    const QPoint p = event->position().toPoint();
    // Without a callback the press is dropped; the base list never sees it.
    if (OnMouseDown) OnMouseDown(event->button(), p.x(), p.y());
}

void TMovesListBox::mouseDoubleClickEvent(QMouseEvent *event)
{
    // The second press of a double click is a press like the first.
    mousePressEvent(event);
}

void TMovesListBox::mouseMoveEvent(QMouseEvent *event)
{
    const QPoint p = event->position().toPoint();
    if (OnMouseMove) OnMouseMove(event->buttons(), event->modifiers(), p.x(), p.y());
}

// Releases are swallowed too, so the base list's release handling never runs.
void TMovesListBox::mouseReleaseEvent(QMouseEvent *) {}
