// Asks to end the program that come as signals: SIGTERM (kill, the end of the desktop session), SIGHUP
// (the terminal it was started from goes away) and SIGINT (Ctrl+C there). By default each ends the program
// at once, without its close, and the run's statistics and settings with it.
//
// While a TTerminationSignals lives, the signals' handler only writes a byte into a pipe (which is safe in
// a signal handler). The main thread's event loop reads it, also in the loop of a modal dialog or a
// message box and in the wait for the engine, and calls the function given, once.
#pragma once

#include <QSocketNotifier>
#include <functional>
#include <memory>

class TTerminationSignals
{
  public:
    // Catches the signals from now on. Creates no more than one at a time.
    TTerminationSignals();
    // Gives the signals their default action back (each ends the program at once again).
    ~TTerminationSignals();
    TTerminationSignals(const TTerminationSignals &) = delete;
    TTerminationSignals &operator=(const TTerminationSignals &) = delete;

    // Called on the main thread once the first signal arrives (at once if one has arrived already).
    void OnArrival(std::function<void()> call);
    // Whether a signal has arrived (and been seen by the event loop).
    bool Arrived() const { return arrived; }

  private:
    void Read();

    int pipeFds[2] = {-1, -1};
    std::unique_ptr<QSocketNotifier> notifier;
    std::function<void()> onArrival;
    bool arrived = false;
};
