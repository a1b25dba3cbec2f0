// Helpers for the screenshot tools that run the real window on a virtual X server: let the window handle
// its events for a while or until something holds, and photograph the whole screen (every window on it)
// into numbered files.
#pragma once

#include <QApplication>
#include <QDeadlineTimer>
#include <QPixmap>
#include <QScreen>
#include <QString>
#include <cstdio>
#include <functional>

// Handles events for ms milliseconds.
inline void PumpEvents(int ms)
{
    QDeadlineTimer deadline(ms);
    while (!deadline.hasExpired())
        QApplication::processEvents(QEventLoop::AllEvents, 5);
}

// Handles events until done() holds or ms milliseconds have passed; true when done() holds.
inline bool PumpUntil(const std::function<bool()> &done, int ms = 10000)
{
    QDeadlineTimer deadline(ms);
    while (!done()) {
        if (deadline.hasExpired()) return false;
        QApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    return true;
}

// Photographs the whole screen into file and prints the file's name, or says that it could not.
inline void GrabScreen(const QString &file)
{
    QApplication::processEvents();
    QScreen *screen = QGuiApplication::primaryScreen();
    const QPixmap shot = screen ? screen->grabWindow(0) : QPixmap();
    if (shot.isNull() || !shot.save(file))
        std::fprintf(stderr, "%s: could not grab or write the screen\n", qPrintable(file));
    else
        std::printf("%s\n", qPrintable(file));
}

// Writes "<folder>/NN-<name>.png", NN counting from 01.
class TScreenShots
{
  public:
    explicit TScreenShots(QString folder) : folder(std::move(folder)) {}
    void Shoot(const QString &name)
    {
        GrabScreen(
            QStringLiteral("%1/%2-%3.png").arg(folder).arg(++number, 2, 10, QLatin1Char('0')).arg(name));
    }

  private:
    QString folder;
    int number = 0;
};
