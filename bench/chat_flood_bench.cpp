// What a peer that chats without end costs the real game. The benchmark starts the game as a child
// process (offscreen unless a display is set), listening on a free loopback port with a settings file of
// its own, connects to it as a peer and sends chat lines in a loop for a while, reading nothing. It samples
// the game's resident memory all along, hangs up, and samples it again once the game has had time to
// settle. Meanwhile it asks for the game's board now and then (each a read of its own, well apart from the
// lines) and times the answer, which the game gives from its event loop: how long the window stays deaf.
//
//   chat_flood_bench [seconds 20] [line bytes 500] [microseconds between lines 500] [game path]
//
// The game is the build's VeltoReversi unless a path is given.
#include <algorithm>
#include <arpa/inet.h>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <spawn.h>
#include <string>
#include <sys/socket.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

extern char **environ;

namespace
{
using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

// A value of /proc/PID/status in KiB ("VmRSS", "VmHWM"), or -1.
long StatusKiB(pid_t pid, const char *name)
{
    std::ifstream in("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    const std::string key = std::string(name) + ":";
    while (std::getline(in, line))
        if (line.rfind(key, 0) == 0) return std::strtol(line.c_str() + key.size(), nullptr, 10);
    return -1;
}

sockaddr_in Loopback(unsigned short port)
{
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(port);
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    return a;
}

// A loopback port nobody listens on now.
unsigned short FreePort()
{
    const int s = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in at = Loopback(0);
    socklen_t len = sizeof at;
    ::bind(s, reinterpret_cast<sockaddr *>(&at), sizeof at);
    ::getsockname(s, reinterpret_cast<sockaddr *>(&at), &len);
    ::close(s);
    return ntohs(at.sin_port);
}

int ConnectTo(unsigned short port)
{
    const int s = ::socket(AF_INET, SOCK_STREAM, 0);
    const sockaddr_in to = Loopback(port);
    if (::connect(s, reinterpret_cast<const sockaddr *>(&to), sizeof to) != 0) {
        ::close(s);
        return -1;
    }
    const int one = 1;
    ::setsockopt(s, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    return s;
}

pid_t StartGame(const std::string &game, const std::string &configFolder)
{
    std::vector<std::string> env;
    for (char **e = environ; *e; ++e)
        env.emplace_back(*e);
    env.push_back("XDG_CONFIG_HOME=" + configFolder);
    env.push_back("SDL_AUDIODRIVER=dummy");
    if (!std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY"))
        env.push_back("QT_QPA_PLATFORM=offscreen");
    std::vector<char *> envp;
    for (std::string &e : env)
        envp.push_back(e.data());
    envp.push_back(nullptr);
    std::string path = game;
    char *argv[] = {path.data(), nullptr};
    pid_t pid = 0;
    if (posix_spawn(&pid, game.c_str(), nullptr, nullptr, argv, envp.data()) != 0) return -1;
    return pid;
}

struct TSamples {
    long before = 0, peak = 0;
    void Take(pid_t pid) { peak = std::max(peak, StatusKiB(pid, "VmRSS")); }
};

double Mb(long kib)
{
    return static_cast<double>(kib) / 1024.0;
}
} // namespace

int main(int argc, char **argv)
{
    const int seconds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 20;
    const std::size_t lineBytes = argc > 2 ? static_cast<std::size_t>(std::max(1, std::atoi(argv[2]))) : 500;
    const int gapUs = argc > 3 ? std::max(0, std::atoi(argv[3])) : 500;
    std::string exe(4096, '\0');
    exe.resize(
        static_cast<std::size_t>(std::max<ssize_t>(0, ::readlink("/proc/self/exe", exe.data(), 4095))));
    const std::string game = argc > 4 ? argv[4] : exe.substr(0, exe.rfind('/')) + "/../VeltoReversi";

    char folder[] = "/tmp/chat_flood_XXXXXX";
    if (!::mkdtemp(folder)) return 1;
    const unsigned short port = FreePort();
    {
        std::ofstream conf(std::string(folder) + "/Velto Reversi.conf");
        conf << "[net]\nport=" << port << "\nlistn=yes\n[options]\nshowtips=no\nanief=no\nmusef=no\n";
    }
    std::signal(SIGPIPE, SIG_IGN);
    const pid_t pid = StartGame(game, folder);
    if (pid <= 0) {
        std::fprintf(stderr, "cannot start %s\n", game.c_str());
        return 1;
    }
    int s = -1;
    for (int i = 0; i < 300 && s < 0; ++i) {
        std::this_thread::sleep_for(milliseconds(100));
        s = ConnectTo(port);
    }
    if (s < 0) {
        std::fprintf(stderr, "the game did not listen on port %u\n", port);
        ::kill(pid, SIGKILL);
        return 1;
    }
    std::this_thread::sleep_for(milliseconds(2000));
    TSamples rss;
    rss.before = StatusKiB(pid, "VmRSS");

    // The flood, on a thread of its own; every second a pause, a board request alone, and a pause.
    std::atomic<bool> stop{false}, dropped{false}, asking{false};
    std::atomic<long> lines{0}, lost{0};
    std::thread flood([&] {
        std::string line(lineBytes, 'x');
        line.front() = 'T';
        auto next = Clock::now();
        while (!stop) {
            if (asking) {
                std::this_thread::sleep_for(milliseconds(5));
                next = Clock::now();
                continue;
            }
            const ssize_t n = ::send(s, line.data(), line.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
            if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK) {
                dropped = true;
                break;
            }
            if (n == static_cast<ssize_t>(line.size()))
                ++lines;
            else
                ++lost; // the game's side of the connection is full: it reads slower than we send
            // A part sent is finished as a line of its own length; the next line starts clean.
            if (n > 0 && n < static_cast<ssize_t>(line.size())) {
                const std::string rest = line.substr(static_cast<std::size_t>(n));
                ::send(s, rest.data(), rest.size(), MSG_NOSIGNAL);
            }
            next += std::chrono::microseconds(gapUs);
            std::this_thread::sleep_until(next);
        }
    });

    std::vector<double> answers; // milliseconds from a board request to the board
    long unanswered = 0;
    std::string got;
    auto drain = [&] {
        char buf[65536];
        for (;;) {
            const ssize_t n = ::recv(s, buf, sizeof buf, MSG_DONTWAIT);
            if (n <= 0) return n == 0;
            got.append(buf, static_cast<std::size_t>(n));
        }
    };
    const auto start = Clock::now();
    auto lastAsk = start;
    while (Clock::now() - start < std::chrono::seconds(seconds) && !dropped) {
        rss.Take(pid);
        std::this_thread::sleep_for(milliseconds(100));
        if (Clock::now() - lastAsk < std::chrono::seconds(1)) continue;
        // The game takes a read that is whole messages as such: a pause before and after keeps it alone.
        asking = true;
        std::this_thread::sleep_for(milliseconds(20));
        drain();
        got.clear();
        const auto asked = Clock::now();
        ::send(s, "F", 1, MSG_NOSIGNAL);
        bool answered = false;
        while (Clock::now() - asked < std::chrono::seconds(3) && !answered) {
            if (Clock::now() - asked >= milliseconds(20)) asking = false;
            if (drain()) {
                dropped = true;
                break;
            }
            answered = got.find('D') != std::string::npos;
            if (!answered) std::this_thread::sleep_for(milliseconds(1));
            rss.Take(pid);
        }
        asking = false;
        if (answered)
            answers.push_back(std::chrono::duration<double, std::milli>(Clock::now() - asked).count());
        else
            ++unanswered;
        lastAsk = Clock::now();
    }
    stop = true;
    flood.join();
    const long peakHwm = StatusKiB(pid, "VmHWM");
    // The last line ends when the stream falls quiet; then the peer leaves.
    for (int i = 0; i < 20; ++i) {
        rss.Take(pid);
        std::this_thread::sleep_for(milliseconds(100));
    }
    const long beforeHangUp = StatusKiB(pid, "VmRSS");
    ::close(s);
    std::vector<long> after;
    for (int i = 0; i < 10; ++i) {
        std::this_thread::sleep_for(milliseconds(500));
        rss.Take(pid);
        after.push_back(StatusKiB(pid, "VmRSS"));
    }
    ::kill(pid, SIGKILL);
    ::waitpid(pid, nullptr, 0);
    std::remove((std::string(folder) + "/Velto Reversi.conf").c_str());
    ::rmdir(folder);

    std::sort(answers.begin(), answers.end());
    std::printf("flood: %d s of %zu-byte lines every %d us: %ld lines sent whole, %ld cut short%s\n", seconds,
                lineBytes, gapUs, lines.load(), lost.load(), dropped ? ", the game hung up" : "");
    std::printf("RSS MB: before %.1f, peak %.1f (high-water %.1f), before the hang-up %.1f, after %.1f "
                "(5 s later)\n",
                Mb(rss.before), Mb(rss.peak), Mb(peakHwm), Mb(beforeHangUp), Mb(after.back()));
    if (!answers.empty())
        std::printf("board request answered: %zu of %zu, median %.1f ms, worst %.1f ms\n", answers.size(),
                    answers.size() + static_cast<std::size_t>(unanswered), answers[answers.size() / 2],
                    answers.back());
    else
        std::printf("board request answered: none of %ld\n", unanswered);
    return 0;
}
