#pragma once
// A scripted upload server on 127.0.0.1 for the upload dialog's tests. The
// script runs on its own thread with blocking sockets; every read has a
// time-out so a test never hangs. Packets are built here byte by byte, apart
// from the codec under test.
#include <QByteArray>
#include <QCryptographicHash>
#include <QString>
#include <arpa/inet.h>
#include <atomic>
#include <functional>
#include <mutex>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

namespace uploadtest {

struct TPacket {
    int Command = -1;
    int32_t Value = 0;
    QString Text;
};

class TConn {
public:
    explicit TConn(int fd) : fd_(fd) {}

    // Exactly n bytes, or false after timeoutMs of silence or at the end.
    bool Read(char *out, qint64 n, int timeoutMs = 10000)
    {
        qint64 got = 0;
        while (got < n) {
            pollfd p{fd_, POLLIN, 0};
            if (poll(&p, 1, timeoutMs) <= 0)
                return false;
            const ssize_t r = ::read(fd_, out + got, size_t(std::min<qint64>(n - got, 1 << 20)));
            if (r <= 0)
                return false;
            got += r;
        }
        return true;
    }
    bool ReadPacket(TPacket &p, int timeoutMs = 10000)
    {
        unsigned char b[515];
        if (!Read(reinterpret_cast<char *>(b), 515, timeoutMs))
            return false;
        p.Command = b[0];
        p.Value = int32_t(uint32_t(b[1]) | uint32_t(b[2]) << 8 | uint32_t(b[3]) << 16 | uint32_t(b[4]) << 24);
        p.Text.clear();
        for (int i = 0; i < 255; ++i) {
            const char16_t u = char16_t(b[5 + 2 * i] | b[6 + 2 * i] << 8);
            if (!u)
                break;
            p.Text.append(QChar(u));
        }
        return true;
    }
    static QByteArray Packet(int command, const QString &text = {})
    {
        QByteArray b(515, '\0');
        b[0] = char(command);
        b[1] = char(0x5a);  // a value the client does not read
        for (int i = 0; i < text.size() && i < 255; ++i) {
            b[5 + 2 * i] = char(text.at(i).unicode() & 0xff);
            b[6 + 2 * i] = char(text.at(i).unicode() >> 8);
        }
        return b;
    }
    void Write(const QByteArray &b) { (void)!::write(fd_, b.constData(), size_t(b.size())); }
    void Send(int command, const QString &text = {}) { Write(Packet(command, text)); }
    // The file after ucFileData: its 4-byte big-endian length and the bytes,
    // read in pieces of `piece` with pauseMs between them. Empty on failure.
    QByteArray ReadFile(qint64 &length, qint64 piece = 1 << 20, int pauseMs = 0)
    {
        unsigned char n[4];
        if (!Read(reinterpret_cast<char *>(n), 4))
            return {};
        length = qint64(uint32_t(n[0]) << 24 | uint32_t(n[1]) << 16 | uint32_t(n[2]) << 8 | n[3]);
        QCryptographicHash sha(QCryptographicHash::Sha256);
        QByteArray buf;
        for (qint64 left = length; left > 0;) {
            buf.resize(std::min(left, piece));
            if (!Read(buf.data(), buf.size()))
                return {};
            sha.addData(buf);
            left -= buf.size();
            if (pauseMs)
                std::this_thread::sleep_for(std::chrono::milliseconds(pauseMs));
        }
        return sha.result();
    }
    // True when the client closed its end within timeoutMs.
    bool ClosedByClient(int timeoutMs = 10000)
    {
        char buf[65536];
        pollfd p{fd_, POLLIN, 0};
        while (poll(&p, 1, timeoutMs) > 0)
            if (::read(fd_, buf, sizeof buf) <= 0)
                return true;
        return false;
    }
    // Ends the connection with a reset instead of an orderly close.
    void Reset()
    {
        linger l{1, 0};
        setsockopt(fd_, SOL_SOCKET, SO_LINGER, &l, sizeof l);
        ::close(fd_);
        fd_ = -1;
    }
    ~TConn()
    {
        if (fd_ >= 0)
            ::close(fd_);
    }
    TConn(const TConn &) = delete;
    TConn &operator=(const TConn &) = delete;

private:
    int fd_ = -1;
};

// Listens on 127.0.0.1 (a free port), accepts one client and runs the script
// on it; Log collects what the script notes, under Lock. Without listen the
// port refuses connections; listening without a script, its accept queue is
// kept full so a connect never completes.
class TPeer {
public:
    using TScript = std::function<void(TConn &, TPeer &)>;
    explicit TPeer(TScript script, bool listen = true)
    {
        fd_ = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        bind(fd_, reinterpret_cast<sockaddr *>(&a), sizeof a);
        socklen_t len = sizeof a;
        getsockname(fd_, reinterpret_cast<sockaddr *>(&a), &len);
        Port = ntohs(a.sin_port);
        if (!listen) {  // the port stays taken but nobody answers
            return;
        }
        if (!script) {  // a full accept queue: further connects never complete
            ::listen(fd_, 0);
            for (int &f : fillers_) {
                f = socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0);
                ::connect(f, reinterpret_cast<sockaddr *>(&a), sizeof a);
            }
            return;
        }
        ::listen(fd_, 1);
        thread_ = std::thread([this, script] {
            pollfd p{fd_, POLLIN, 0};
            if (poll(&p, 1, 20000) > 0) {
                TConn c(accept(fd_, nullptr, nullptr));
                script(c, *this);
            }
            Done = true;
        });
    }
    ~TPeer()
    {
        if (thread_.joinable())
            thread_.join();
        for (int f : fillers_)
            if (f >= 0)
                ::close(f);
        ::close(fd_);
    }
    TPeer(const TPeer &) = delete;
    TPeer &operator=(const TPeer &) = delete;

    void Note(const QString &s)
    {
        std::lock_guard<std::mutex> g(Lock);
        Log << s;
    }
    QStringList Notes()
    {
        std::lock_guard<std::mutex> g(Lock);
        return Log;
    }

    quint16 Port = 0;
    std::atomic<bool> Done{false};
    std::mutex Lock;
    QStringList Log;

private:
    int fd_ = -1;
    int fillers_[3] = {-1, -1, -1};
    std::thread thread_;
};

}  // namespace uploadtest
