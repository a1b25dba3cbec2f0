/*
 * Turns SIGTERM, SIGHUP and SIGINT into a byte on a non-blocking pipe whose read end a
 * QSocketNotifier watches, so the stored call runs later on the main thread instead of inside the
 * handler.
 */
#include "platform/termination_signals.h"

#include <atomic>
#include <cerrno>
#include <csignal>
#include <utility>

#include <fcntl.h>
#include <unistd.h>

namespace
{
constexpr int Caught[] = {SIGTERM, SIGHUP, SIGINT};

// The pipe's end that the handler writes; -1 while none is set up.
std::atomic<int> WriteEnd{-1};

extern "C" void NoteSignal(int)
{
    // The write may change errno, and the interrupted code may be reading it.
    const int saved = errno;
    const int fd = WriteEnd.load();
    if (fd >= 0) {
        const char byte = 1;
        // A full pipe already holds a request: the byte is not needed.
        [[maybe_unused]] const ssize_t written = ::write(fd, &byte, 1);
    }
    errno = saved;
}

void SetHandler(void (*handler)(int))
{
    struct sigaction action = {};
    action.sa_handler = handler;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (const int signal : Caught)
        ::sigaction(signal, &action, nullptr);
}
} // namespace

TTerminationSignals::TTerminationSignals()
{
    // The pipe and notifier are ready before WriteEnd and the handler are set, so the handler
    // never writes to an unready pipe.
    if (::pipe2(pipeFds, O_NONBLOCK | O_CLOEXEC) != 0) return; // the signals keep their default action
    notifier = std::make_unique<QSocketNotifier>(pipeFds[0], QSocketNotifier::Read);
    QObject::connect(notifier.get(), &QSocketNotifier::activated, [this] { Read(); });
    WriteEnd.store(pipeFds[1]);
    SetHandler(NoteSignal);
}

TTerminationSignals::~TTerminationSignals()
{
    // The handler is removed before the pipe closes, the reverse of the set-up order.
    SetHandler(SIG_DFL);
    WriteEnd.store(-1);
    notifier.reset();
    for (const int fd : pipeFds)
        if (fd >= 0) ::close(fd);
}

void TTerminationSignals::OnArrival(std::function<void()> call)
{
    onArrival = std::move(call);
    // std::exchange clears the stored call before running it, so it runs only once.
    if (arrived && onArrival) std::exchange(onArrival, nullptr)();
}

void TTerminationSignals::Read()
{
    char bytes[64];
    // Drains every pending byte until the non-blocking read fails, so several signals lead to one
    // call.
    while (::read(pipeFds[0], bytes, sizeof bytes) > 0) {
    }
    arrived = true;
    if (onArrival) std::exchange(onArrival, nullptr)();
}
