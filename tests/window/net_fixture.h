// Network play through the real main window, against a scripted peer on the loopback address: the peer,
// the window answering or placing calls, and the checks that both sides agree on the game.
#pragma once

#include "engine/board_text.h"
#include "engine/move_history.h"
#include "game/statistics.h"
#include "network/peer_message.h"
#include "presentation/skins.h"
#include "window/NetLink.h"
#include "window/busy_animation.h"
#include "window/dialogs/CallDlg.h"
#include "window/dialogs/CallReq.h"
#include "window/dialogs/RemoteField.h"
#include "window/dialogs/SendDlg.h"
#include "window/dialogs/ShowIPDlg.h"
#include "window/window_fixture.h"

#include <QAction>
#include <QClipboard>
#include <QComboBox>
#include <QElapsedTimer>
#include <QGroupBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <arpa/inet.h>
#include <atomic>
#include <cerrno>
#include <functional>
#include <mutex>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <string>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <utility>
#include <vector>

template <class F> bool Wait(F done, int ms = 5000)
{
    QDeadlineTimer deadline(ms);
    while (!done()) {
        if (deadline.hasExpired()) return false;
        QApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    return true;
}

// Lets events run for a while, for things that must not happen.
inline void Settle(int ms = 150)
{
    Wait([] { return false; }, ms);
}

// The other copy of the game, scripted: a socket that sends what the test says and keeps what it gets.
class TPeer
{
  public:
    explicit TPeer(QTcpSocket *s = nullptr) : sock(s ? s : new QTcpSocket)
    {
        clock.start();
        sock->setParent(nullptr);
        QObject::connect(sock, &QTcpSocket::readyRead, [this] { Read(); });
        Read(); // an accepted socket may hold bytes already
    }
    void Read()
    {
        if (!sock->isOpen()) return;
        const std::string bytes = sock->readAll().toStdString();
        if (bytes.empty()) return;
        got += bytes;
        reads.push_back({clock.elapsed(), bytes});
    }
    ~TPeer() { delete sock; }
    bool Connect(quint16 port)
    {
        sock->connectToHost(QHostAddress::LocalHost, port);
        return Wait([this] { return sock->state() == QAbstractSocket::ConnectedState; });
    }
    void Send(const std::string &text)
    {
        sock->write(text.data(), static_cast<qint64>(text.size()));
        sock->flush();
    }
    // Waits for text among what came and takes everything up to its end.
    bool Expect(const std::string &text)
    {
        const bool ok = Wait([&] {
            Read();
            return got.find(text) != std::string::npos;
        });
        if (ok) got.erase(0, got.find(text) + text.size());
        return ok;
    }
    void HangUp() { sock->disconnectFromHost(); }
    bool Closed()
    {
        return Wait([this] { return sock->state() == QAbstractSocket::UnconnectedState; });
    }
    QTcpSocket *sock;
    std::string got;
    // Every read as it came, with the milliseconds since the peer began.
    QElapsedTimer clock;
    std::vector<std::pair<qint64, std::string>> reads;
};

// Another copy of the game that reads as the protocol has it, to the letter: each read is one message, its
// first letter decides, and whatever else the read holds is that message's payload. It reads on a thread of
// its own, promptly, whatever the window is doing, and keeps every read as it came.
class TStrictPeer
{
  public:
    ~TStrictPeer()
    {
        if (fd >= 0) ::shutdown(fd, SHUT_RDWR);
        if (listenFd >= 0) ::shutdown(listenFd, SHUT_RDWR);
        if (reader.joinable()) reader.join();
        if (fd >= 0) ::close(fd);
        if (listenFd >= 0) ::close(listenFd);
    }
    // Calls the window listening on port; a peer that does not read leaves everything it gets unread.
    bool Connect(quint16 port, bool reads = true)
    {
        fd = ::socket(AF_INET, SOCK_STREAM, 0);
        const sockaddr_in to = Loopback(port);
        if (::connect(fd, reinterpret_cast<const sockaddr *>(&to), sizeof to) != 0) return false;
        NoDelay(fd);
        if (reads) reader = std::thread([this] { ReadAll(); });
        return true;
    }
    // Listens on a loopback port of its own for the window's call, and takes the first caller.
    quint16 Listen()
    {
        listenFd = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in at = Loopback(0);
        socklen_t len = sizeof at;
        if (::bind(listenFd, reinterpret_cast<sockaddr *>(&at), sizeof at) != 0 ||
            ::listen(listenFd, 4) != 0 ||
            ::getsockname(listenFd, reinterpret_cast<sockaddr *>(&at), &len) != 0)
            return 0;
        reader = std::thread([this] {
            const int s = ::accept(listenFd, nullptr, nullptr);
            if (s < 0) return;
            NoDelay(s);
            fd = s;
            accepted = true;
            ReadAll();
        });
        return ntohs(at.sin_port);
    }
    bool Accepted() const { return accepted; }
    // One send of the peer.
    void Send(const std::string &text) { ::send(fd, text.data(), text.size(), MSG_NOSIGNAL); }
    // As much of text as the connection takes now without waiting: the bytes sent, or -1 once it is gone.
    ssize_t SendSome(const char *text, std::size_t size)
    {
        const ssize_t n = ::send(fd, text, size, MSG_NOSIGNAL | MSG_DONTWAIT);
        return n >= 0 || errno == EAGAIN || errno == EWOULDBLOCK ? std::max<ssize_t>(n, 0) : -1;
    }
    void HangUp() { ::shutdown(fd, SHUT_WR); }
    bool Closed() const { return closed; }
    // Every read so far, each as the one message the peer takes it for.
    std::vector<std::string> Reads() const
    {
        const std::lock_guard lock(mutex);
        return reads;
    }
    // Waits until at least n reads have come.
    bool WaitForReads(std::size_t n, int ms = 5000) const
    {
        return Wait([&] { return Reads().size() >= n; }, ms);
    }

  private:
    static sockaddr_in Loopback(quint16 port)
    {
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_port = htons(port);
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        return a;
    }
    static void NoDelay(int s)
    {
        const int one = 1;
        ::setsockopt(s, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    }
    void ReadAll()
    {
        char buf[65536];
        for (;;) {
            const ssize_t n = ::recv(fd, buf, sizeof buf, 0);
            if (n <= 0) break;
            const std::lock_guard lock(mutex);
            reads.emplace_back(buf, static_cast<std::size_t>(n));
        }
        closed = true;
    }
    std::atomic<int> fd{-1}; // set by the reader when it accepts a caller
    int listenFd = -1;
    std::thread reader;
    mutable std::mutex mutex;
    std::vector<std::string> reads;
    std::atomic<bool> accepted{false}, closed{false};
};

inline void PrintTo(const PeerMessage &m, std::ostream *os)
{
    *os << '"' << m.Text() << '"';
}

// The messages a copy of this game makes of the reads a peer got: its reader cuts the stream, and a text
// that waits is taken as complete wherever the stream fell quiet for PeerQuietMs.
inline std::vector<PeerMessage> ReadAsAGame(const TPeer &peer, std::int32_t boardSize)
{
    TPeerReader reader(boardSize);
    std::vector<PeerMessage> out;
    auto take = [&out](std::vector<PeerMessage> messages) {
        for (PeerMessage &m : messages)
            out.push_back(std::move(m));
    };
    qint64 last = 0;
    for (const auto &[at, bytes] : peer.reads) {
        if (reader.Pending() && at - last >= PeerQuietMs) take(reader.Flush());
        take(reader.Feed(bytes));
        last = at;
    }
    take(reader.Flush());
    return out;
}

inline std::string Digits(std::int32_t sq)
{
    return std::string{static_cast<char>('0' + ColumnOf(BoardSize, sq)),
                       static_cast<char>('0' + RowOf(BoardSize, sq))};
}

// The move message of a square: "M", its column and its row.
inline std::string MoveText(std::int32_t sq)
{
    return std::string{'M', static_cast<char>('0' + ColumnOf(BoardSize, sq)),
                       static_cast<char>('0' + RowOf(BoardSize, sq))};
}

// What a well-behaved peer believes the game to be: its own board, kept by the rules from the moves both
// sides made, with passes taken as the window takes them.
class TPeerModel
{
  public:
    explicit TPeerModel(std::int32_t size = 8) { Reset(size); }
    void Reset(std::int32_t boardSize)
    {
        size = boardSize;
        const tBoard shown = Boards[0];
        (size == 8 ? InitBoard8 : InitBoard10)();
        board = Boards[0];
        Boards[0] = shown;
        side = White;
    }
    bool Legal(std::int32_t sq) const
    {
        const auto own = static_cast<std::uint8_t>(side), opp = static_cast<std::uint8_t>(Other());
        return size == 8 ? IsLegalMove8(board, sq, own, opp) : IsLegalMove10(board, sq, own, opp);
    }
    // Plays the square for the side to move; false (and nothing changes) when it is not legal.
    bool Play(std::int32_t sq)
    {
        if (!Legal(sq)) return false;
        const auto own = static_cast<std::uint8_t>(side), opp = static_cast<std::uint8_t>(Other());
        board[static_cast<std::size_t>(sq)] = own;
        (size == 8 ? MakeMove8 : MakeMove10)(board, sq, own, opp);
        side = Other();
        if (!CanMove()) {
            side = Other(); // a pass; when neither can move the game is over
            if (!CanMove()) over = true;
        }
        return true;
    }
    bool CanMove() const
    {
        for (std::int32_t x = 0; x < size; ++x)
            for (std::int32_t y = 0; y < size; ++y)
                if (Legal(CellOf(size, x, y))) return true;
        return false;
    }
    std::string Text() const { return BoardToString(board, size); }
    std::int32_t Other() const { return side == White ? Black : White; }

    tBoard board{};
    std::int32_t side = White;
    std::int32_t size = 8;
    bool over = false;
};

class NetWindowTest : public WindowTest
{
  protected:
    void SetUp() override
    {
        WindowTest::SetUp();
        TNetLink::ListenAddress = QHostAddress(QHostAddress::LocalHost);
        // The network dialogs are answered by the test's own hands; boxes are answered and kept as usual.
        answerer.custom = [this](QWidget *w) {
            if (auto *d = qobject_cast<TCallReq *>(w)) return Hand(onCallReq, d);
            if (auto *d = qobject_cast<TCallDlg *>(w)) return Hand(onCallDlg, d);
            if (auto *d = qobject_cast<TSendDlg *>(w)) return Hand(onSendDlg, d);
            if (auto *d = qobject_cast<TRemoteField *>(w)) return Hand(onRemoteField, d);
            if (auto *d = qobject_cast<TIPConfForm *>(w)) return Hand(onIPConf, d);
            if (auto *d = qobject_cast<TShowIPDlg *>(w)) return Hand(onShowIP, d);
            return false;
        };
    }
    void TearDown() override
    {
        answerer.custom = nullptr;
        WindowTest::TearDown();
    }

    template <class D> bool Hand(const std::function<void(D *)> &on, D *d)
    {
        if (on)
            on(d);
        else
            d->reject();
        return true;
    }

    // The window listening on a port of its own.
    void StartListening(const Stored &more = {})
    {
        Stored values{{"net/listn", "yes"}, {"net/port", "0"}, {"options/anief", "no"}};
        for (const auto &[key, value] : more)
            values[key] = value;
        Start(values);
        ASSERT_TRUE(In().Net->RevServerSocket->isListening());
    }
    quint16 WindowPort() const { return In().Net->RevServerSocket->serverPort(); }

    // The window listening, then calling other: both copies use one port number, the called copy lives on
    // another loopback address.
    void ListenAndCallOther(QTcpServer &other)
    {
        ASSERT_TRUE(other.listen(QHostAddress("127.0.0.2"), 0));
        StartListening({{"net/port", QString::number(other.serverPort())}});
        onCallDlg = [](TCallDlg *d) {
            d->NetCallAddress->setText("127.0.0.2");
            d->OKBtn->click();
        };
        In().NetMenuConnect->trigger();
    }

    // The window calling out to other on the loopback address, without listening itself: the call dialog
    // is answered with the caller's colour and size, and Ok.
    void StartCalling(QTcpServer &other, bool white, bool board8)
    {
        ASSERT_TRUE(other.listen(QHostAddress::LocalHost, 0));
        Start({{"net/port", QString::number(other.serverPort())},
               {"net/listn", "no"},
               {"options/anief", "no"}});
        onCallDlg = [white, board8](TCallDlg *d) {
            d->NetCallAddress->setText("127.0.0.1");
            (white ? d->CallNetWhite : d->CallNetBlack)->setChecked(true);
            (board8 ? d->CallNetSize8 : d->CallNetSize10)->setChecked(true);
            d->OKBtn->click();
        };
    }

    // The window answering a call of peer that offers the caller's colour and size; accepted or not.
    void AnswerCall(TPeer &peer, const std::string &call, bool accept)
    {
        if (peer.sock->state() != QAbstractSocket::ConnectedState) {
            ASSERT_TRUE(peer.Connect(WindowPort()));
        }
        ASSERT_TRUE(Wait([this] { return In().Net->Conversation.State().connectflag; }));
        onCallReq = [accept, this](TCallReq *d) {
            callShown << d->ReqLabel->text() << d->ReqLColor->text() << d->ReqLSize->text();
            (accept ? d->OkBtn : d->CancelBtn)->click();
        };
        peer.Send(call);
        ASSERT_TRUE(peer.Expect(accept ? "Y" : "N"));
    }

    // A network game with the window answering: the peer calls with colour and size and says go.
    void AnsweredGame(TPeer &peer, const std::string &call)
    {
        AnswerCall(peer, call, true);
        peer.Send("G");
        ASSERT_TRUE(Wait([] { return NetGame; }));
    }

    void TypeText(const QString &text)
    {
        for (const QChar c : text) {
            QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(c));
            QApplication::sendEvent(In().BoardArea, &press);
        }
    }

    bool NetMenuConnected() const
    {
        return !In().NetMenuConnect->isEnabled() && !In().NetMenuListing->isEnabled() &&
               In().NetMenuDisconnect->isEnabled() && In().NetMenuSendMessage->isEnabled();
    }
    bool NetMenuIdle() const
    {
        return In().NetMenuConnect->isEnabled() && In().NetMenuListing->isEnabled() &&
               !In().NetMenuDisconnect->isEnabled() && !In().NetMenuSendMessage->isEnabled();
    }
    bool LocalControlsLocked() const
    {
        return !In().HintItem->isEnabled() && !In().ListMenuSave->isEnabled() &&
               !In().ListMenuLoad->isEnabled() && !In().ListMenuUndoMove->isEnabled() &&
               !SideDlg->RadioButton1->isEnabled() && !SideDlg->ComboBox5->isEnabled();
    }

    // The window's board as the peer sees it: its answer to the board request "F". Empty when none came.
    static std::string AskBoard(TPeer &peer)
    {
        peer.Read();
        peer.got.clear();
        peer.Send("F");
        const std::size_t cells = static_cast<std::size_t>(BoardSize * BoardSize);
        std::string board;
        Wait([&] {
            peer.Read();
            const std::size_t d = peer.got.find('D');
            if (d == std::string::npos || peer.got.size() < d + 1 + cells) return false;
            board = peer.got.substr(d + 1, cells);
            peer.got.erase(0, d + 1 + cells);
            return true;
        });
        return board;
    }

    // The shown position is the replay of the history from the start position, every recorded move legal
    // for its mover on the board before it.
    static ::testing::AssertionResult BoardIsHistoryReplay()
    {
        TPeerModel start(BoardSize);
        tBoard b = start.board;
        for (std::int32_t i = 0; i < History->Count; ++i) {
            const TMove &m = History->Moves[static_cast<std::size_t>(i)];
            if (m.board != b) return ::testing::AssertionFailure() << "record " << i << " has another board";
            if (!IsLegalMove(b, m.dest, static_cast<std::uint8_t>(m.who), static_cast<std::uint8_t>(m.opp)))
                return ::testing::AssertionFailure() << "record " << i << " is not a legal move";
            b[static_cast<std::size_t>(m.dest)] = static_cast<std::uint8_t>(m.who);
            MakeMove(b, m.dest, static_cast<std::uint8_t>(m.who), static_cast<std::uint8_t>(m.opp));
        }
        if (History->Position == History->Count && b != Boards[0])
            return ::testing::AssertionFailure()
                   << "the board is not the replay of the " << History->Count << " recorded moves";
        return ::testing::AssertionSuccess();
    }

    static bool StatisticsUntouched() { return StatTable.bytes == TStatTable::Bytes{}; }

    std::function<void(TCallReq *)> onCallReq;
    std::function<void(TCallDlg *)> onCallDlg;
    std::function<void(TSendDlg *)> onSendDlg;
    std::function<void(TRemoteField *)> onRemoteField;
    std::function<void(TIPConfForm *)> onIPConf;
    std::function<void(TShowIPDlg *)> onShowIP;
    QStringList callShown;
};
