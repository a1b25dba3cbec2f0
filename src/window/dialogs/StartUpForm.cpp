#include "window/dialogs/StartUpForm.h"

#include "presentation/resources.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QGuiApplication>
#include <QLabel>
#include <QPixmap>
#include <QScreen>
#include <QWindow>

namespace
{

constexpr int ClientWidth = 252;
constexpr int ClientHeight = 125;

QLabel *NewPicture(QWidget *parent, const char *resource)
{
    auto *label = new QLabel(parent);
    label->setGeometry(0, 0, ClientWidth, ClientHeight);
    label->setAlignment(Qt::AlignCenter);
    QPixmap picture;
    try {
        const std::span<const std::uint8_t> jpeg = FindProgramResource(resource);
        picture.loadFromData(jpeg.data(), static_cast<uint>(jpeg.size()), "JPG");
    } catch (const EResourceError &) {
        // Without its picture the splash shows the face colour; the program starts all the same.
    }
    label->setPixmap(picture);
    label->hide();
    return label;
}

} // namespace

TStartUpForm::TStartUpForm() : QWidget(nullptr, Qt::SplashScreen | Qt::FramelessWindowHint)
{
    // The pictures cover the client area: no background is painted behind them.
    setAttribute(Qt::WA_NoSystemBackground);
    setFixedSize(ClientWidth, ClientHeight);
    StartUpImage_RUS = NewPicture(this, "STARTUP_IMAGE_RUS");
    StartUpImage_ENG = NewPicture(this, "STARTUP_IMAGE_ENG");
    if (const QScreen *screen = QApplication::primaryScreen())
        move(screen->availableGeometry().center() - QPoint(ClientWidth / 2, ClientHeight / 2));
    // A window that comes up while the program starts is a message for the player (the screen is too
    // small, the board pictures are missing): the splash steps aside rather than cover it.
    connect(qApp, &QGuiApplication::focusWindowChanged, this, [this](QWindow *w) {
        if (w && w != windowHandle()) hide();
    });
    FormCreate();
}

void TStartUpForm::FormCreate()
{
    StartUpImage_ENG->show();
}

void TStartUpForm::ShowAndRepaint()
{
    show();
    // A window system maps a new window asynchronously: let it arrive (briefly) so the paint reaches
    // the screen before the main window's creation keeps the main thread busy.
    QDeadlineTimer deadline(500);
    while (windowHandle() && !windowHandle()->isExposed() && !deadline.hasExpired())
        QApplication::processEvents(QEventLoop::ExcludeUserInputEvents, 10);
    repaint();
    QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}
