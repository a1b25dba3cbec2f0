// How far apart two messages must leave for a peer that takes each read as one message to get them in two
// reads. A sender thread writes pairs of messages (a board reply, then a move) a given gap apart over a
// loopback connection; the receiver reads as a copy of the game does, on its main thread's event loop,
// every read at once, while that loop also draws an animation frame every 35 ms. Spinning threads load
// every processor meanwhile. For each gap the table gives how many pairs arrived in one read.
//
//   peer_spacing_bench [--pairs N] [--load THREADS] [--frame MS] [--gaps 0,1,2,5,10,20,50,100]
//
// --load defaults to twice the processors; --frame is the busy time of each animation frame (default 2).
#include <QCoreApplication>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>
#include <algorithm>
#include <arpa/inet.h>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <string>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace
{
using Clock = std::chrono::steady_clock;

struct TOptions {
    int pairs = 200;
    int load = -1;
    int frameMs = 2;
    std::vector<int> gaps{0, 1, 2, 5, 10, 20, 50, 100};
};

TOptions ReadOptions(int argc, char **argv)
{
    TOptions o;
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string flag = argv[i];
        if (flag == "--pairs") o.pairs = std::atoi(argv[i + 1]);
        if (flag == "--load") o.load = std::atoi(argv[i + 1]);
        if (flag == "--frame") o.frameMs = std::atoi(argv[i + 1]);
        if (flag == "--gaps") {
            o.gaps.clear();
            for (const char *p = argv[i + 1]; *p;) {
                o.gaps.push_back(std::atoi(p));
                while (*p && *p != ',')
                    ++p;
                if (*p) ++p;
            }
        }
    }
    if (o.load < 0) o.load = 2 * static_cast<int>(std::thread::hardware_concurrency());
    return o;
}

void Spin(Clock::duration d)
{
    const auto end = Clock::now() + d;
    while (Clock::now() < end) {
    }
}

// The sender: pairs of a board reply and a move, gap apart; the pairs stand further apart than that, so that
// only the two messages of a pair could meet in a read.
void SendPairs(quint16 port, const TOptions &o, std::atomic<bool> &done)
{
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(port);
    to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::connect(fd, reinterpret_cast<sockaddr *>(&to), sizeof to) != 0) {
        std::perror("connect");
        std::exit(1);
    }
    const int one = 1;
    ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    const std::string board = "D" + std::string(64, '+'), move = "M23";
    for (const int gap : o.gaps)
        for (int i = 0; i < o.pairs; ++i) {
            ::send(fd, board.data(), board.size(), MSG_NOSIGNAL);
            std::this_thread::sleep_until(Clock::now() + std::chrono::milliseconds(gap));
            ::send(fd, move.data(), move.size(), MSG_NOSIGNAL);
            std::this_thread::sleep_for(std::chrono::milliseconds(std::max(200, 3 * gap)));
        }
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    ::close(fd);
    done = true;
}
} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const TOptions o = ReadOptions(argc, argv);

    QTcpServer server;
    if (!server.listen(QHostAddress::LocalHost, 0)) return 1;
    std::vector<std::string> reads;
    QObject::connect(&server, &QTcpServer::newConnection, [&] {
        QTcpSocket *s = server.nextPendingConnection();
        s->setSocketOption(QAbstractSocket::LowDelayOption, 1);
        QObject::connect(s, &QTcpSocket::readyRead,
                         [s, &reads] { reads.push_back(s->readAll().toStdString()); });
        QObject::connect(s, &QTcpSocket::disconnected, &app, &QCoreApplication::quit);
    });
    // The game's animation frames.
    QTimer frames;
    frames.setInterval(35);
    QObject::connect(&frames, &QTimer::timeout, [&o] { Spin(std::chrono::milliseconds(o.frameMs)); });
    frames.start();

    std::atomic<bool> stop{false}, done{false};
    std::vector<std::thread> load;
    for (int i = 0; i < o.load; ++i)
        load.emplace_back([&stop] {
            while (!stop)
                Spin(std::chrono::microseconds(100));
        });
    std::thread sender(SendPairs, server.serverPort(), std::cref(o), std::ref(done));
    app.exec();
    stop = true;
    sender.join();
    for (std::thread &t : load)
        t.join();

    // A read that holds more than one message's letter got two messages (a board is its letter and "+"
    // cells, a move "M23"). The pairs come in the order of the gaps.
    std::printf("pairs of messages per gap: %d; load threads: %d; frame work: %d ms every 35 ms\n", o.pairs,
                o.load, o.frameMs);
    std::printf("%8s %8s\n", "gap ms", "joined");
    std::size_t r = 0;
    for (const int gap : o.gaps) {
        int joined = 0, moves = 0;
        for (; r < reads.size() && moves < o.pairs; ++r) {
            const std::string &read = reads[r];
            const auto letters =
                std::count(read.begin(), read.end(), 'D') + std::count(read.begin(), read.end(), 'M');
            moves += static_cast<int>(std::count(read.begin(), read.end(), 'M'));
            if (letters > 1) ++joined;
        }
        std::printf("%8d %8d\n", gap, joined);
    }
    return 0;
}
