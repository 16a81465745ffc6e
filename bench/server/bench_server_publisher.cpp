// The HTTP publisher, in process, while 1,000 connections (50 from each of 20 loopback addresses,
// under the cap of one address) send their request headers a byte a second: the p99 of a normal
// client's GETs of a small page, each on a connection of its own, spread over three seconds.

#include "net/uHttpPublisher.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>
#include <algorithm>
#include <arpa/inet.h>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <netinet/in.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

constexpr int SlowConnections = 1000;
constexpr int SlowAddresses = 20;
constexpr int Requests = 300;

// A blocking socket from 127.0.0.`from` to the publisher, or -1.
int Connect(int port, int from) {
    const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in local{};
    local.sin_family = AF_INET;
    local.sin_addr.s_addr = htonl(INADDR_LOOPBACK - 1 + quint32(from));
    sockaddr_in remote{};
    remote.sin_family = AF_INET;
    remote.sin_port = htons(quint16(port));
    remote.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    const timeval wait{10, 0};
    setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &wait, sizeof wait);
    if (bind(fd, reinterpret_cast<sockaddr*>(&local), sizeof local) != 0 ||
        connect(fd, reinterpret_cast<sockaddr*>(&remote), sizeof remote) != 0) {
        close(fd);
        return -1;
    }
    return fd;
}

// Milliseconds of one GET of "/" until the server has closed the answer, or -1.
double TimedGet(int port) {
    const auto start = std::chrono::steady_clock::now();
    const int fd = Connect(port, 1);
    if (fd < 0)
        return -1;
    const char request[] = "GET / HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n";
    if (send(fd, request, sizeof request - 1, MSG_NOSIGNAL) != ssize_t(sizeof request - 1)) {
        close(fd);
        return -1;
    }
    char buffer[4096];
    ssize_t got = 0, total = 0;
    while ((got = recv(fd, buffer, sizeof buffer, 0)) > 0)
        total += got;
    close(fd);
    if (got < 0 || total == 0)
        return -1;
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
        .count();
}

} // namespace

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    rlimit limit{};
    if (getrlimit(RLIMIT_NOFILE, &limit) == 0) {
        limit.rlim_cur = limit.rlim_max;
        setrlimit(RLIMIT_NOFILE, &limit);
    }
    QTemporaryDir root;
    QFile page(root.filePath(QStringLiteral("index.html")));
    if (!page.open(QIODevice::WriteOnly) || page.write("<p>home</p>") < 0)
        return 1;
    page.close();
    THttpPublisher http(root.path(), QString(), nullptr);
    QString error;
    if (!http.Start(QStringLiteral("127.0.0.1"), 0, &error)) {
        std::fprintf(stderr, "%s\n", qPrintable(error));
        return 1;
    }

    std::vector<int> slow;
    for (int i = 0; i < SlowConnections; ++i) {
        const int fd = Connect(http.Port(), 2 + i % SlowAddresses);
        if (fd < 0) {
            std::fprintf(stderr, "slow connection %d failed\n", i);
            return 1;
        }
        const char start[] = "GET / HTTP/1.1\r\nHost: x\r\nX-Slow: ";
        send(fd, start, sizeof start - 1, MSG_NOSIGNAL);
        slow.push_back(fd);
    }
    std::atomic<bool> done{false};
    std::thread trickle([&] {
        while (!done) {
            for (int fd : slow)
                send(fd, "a", 1, MSG_NOSIGNAL | MSG_DONTWAIT);
            for (int i = 0; i < 10 && !done; ++i)
                std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
    });

    // Let them be accepted and trickle, then ask among the trickles.
    std::this_thread::sleep_for(std::chrono::seconds(2));
    std::vector<double> times;
    int failed = 0;
    for (int i = 0; i < Requests; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        const double ms = TimedGet(http.Port());
        if (ms < 0)
            ++failed;
        else
            times.push_back(ms);
    }
    done = true;
    trickle.join();
    char byte;
    const auto held = std::count_if(slow.begin(), slow.end(), [&byte](int fd) {
        return recv(fd, &byte, 1, MSG_DONTWAIT) < 0 && errno == EAGAIN;
    });
    std::fprintf(stderr, "%ld of %d slow connections still held\n", long(held), SlowConnections);
    for (int fd : slow)
        close(fd);
    if (failed > 0 || times.empty()) {
        std::fprintf(stderr, "%d of %d requests got no answer\n", failed, Requests);
        return 1;
    }
    std::sort(times.begin(), times.end());
    const double p99 = times[std::min(times.size() - 1, size_t(double(times.size()) * 0.99))];
    std::printf("figure: http_get_p99_ms_under_slowloris %.2f ms\n", p99);
    return 0;
}
