// Answering modal windows from a test. A modal exec() runs its own event loop, so the answer is armed
// before the window opens: a short timer polls for the next active modal window and hands it to the
// answer, which presses a key or clicks a button there.
//
//     AnswerNextModal([](QWidget *w) { PressKey(w->focusWidget(), Qt::Key_Return); });
//     dialog.exec();
#pragma once

#include <QAbstractButton>
#include <QApplication>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPointer>
#include <QTimer>
#include <functional>

// Runs answer on the first active modal window other than except, once. Gives up after timeoutMs.
inline void AnswerNextModal(std::function<void(QWidget *)> answer, QWidget *except = nullptr,
                            int timeoutMs = 10000)
{
    auto *timer = new QTimer;
    auto *clock = new QElapsedTimer;
    clock->start();
    timer->setInterval(5);
    QPointer<QWidget> skip(except);
    QObject::connect(timer, &QTimer::timeout, [timer, clock, answer, skip, except, timeoutMs] {
        QWidget *w = QApplication::activeModalWidget();
        const bool found = w && w->isVisible() && (except == nullptr || w != skip.data());
        if (!found && clock->elapsed() < timeoutMs) return;
        timer->stop();
        timer->deleteLater();
        delete clock;
        if (found) answer(w);
    });
    timer->start();
}

// Delivers a key press (and release) to a widget as the keyboard would, event filters included.
inline void PressKey(QWidget *target, int key)
{
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
    QApplication::sendEvent(target, &press);
    QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier);
    QApplication::sendEvent(target, &release);
}

// A press and release of the left button at a point of a widget, as the window system delivers them:
// event filters see them whatever the widget's state.
inline void ClickAt(QWidget *w, QPoint at)
{
    QMouseEvent press(QEvent::MouseButtonPress, at, w->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QApplication::sendEvent(w, &press);
    QMouseEvent release(QEvent::MouseButtonRelease, at, w->mapToGlobal(at), Qt::LeftButton, Qt::NoButton,
                        Qt::NoModifier);
    QApplication::sendEvent(w, &release);
}

// Clicks a standard button of a message box; other windows are closed.
inline void ClickMessageBoxButton(QWidget *w, QMessageBox::StandardButton which)
{
    if (auto *box = qobject_cast<QMessageBox *>(w)) {
        if (QAbstractButton *button = box->button(which)) {
            button->click();
            return;
        }
    }
    w->close();
}
