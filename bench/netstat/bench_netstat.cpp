// The Port Connections window's refresh with many open sockets against `ss -tan` read through a
// pipe: loopback pairs are opened, then each side is timed (best of the runs), alternating.
// Usage: bench_netstat [PAIRS] [RUNS]
#include "utilities/netstatform.h"

#include <algorithm>
#include <arpa/inet.h>
#include <cstdio>
#include <netinet/in.h>
#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QPlainTextEdit>
#include <QTextDocument>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>
#include <vector>

using namespace vumo;

namespace
{

// Opens pairs of connected loopback sockets; returns false when the system refuses.
bool openPairs(int pairs, std::vector<int>& fds)
{
    const int listener = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof a;
    if (listener < 0 || ::bind(listener, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 ||
        ::listen(listener, 128) != 0 ||
        ::getsockname(listener, reinterpret_cast<sockaddr*>(&a), &len) != 0)
        return false;
    fds.push_back(listener);
    for (int i = 0; i < pairs; ++i) {
        const int c = ::socket(AF_INET, SOCK_STREAM, 0);
        if (c < 0 || ::connect(c, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0)
            return false;
        const int s = ::accept(listener, nullptr, nullptr);
        if (s < 0)
            return false;
        fds.push_back(c);
        fds.push_back(s);
    }
    return true;
}

// Runs `ss -tan` and reads all it writes; returns the number of lines.
long runSs()
{
    FILE* p = ::popen("ss -tan", "r");
    if (!p)
        return -1;
    char buf[65536];
    long lines = 0;
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, p)) > 0)
        lines += std::count(buf, buf + n, '\n');
    ::pclose(p);
    return lines;
}

// One refresh of the window until the memo holds the lines.
void refreshWindow(TNetStatForm& form)
{
    QEventLoop loop;
    QObject::connect(&form, &TNetStatForm::listWritten, &loop, &QEventLoop::quit);
    form.BtnRefreshClick();
    if (form.resolving())
        loop.exec();
}

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int pairs = argc > 1 ? std::atoi(argv[1]) : 5000;
    const int runs = argc > 2 ? std::atoi(argv[2]) : 10;

    rlimit rl{};
    ::getrlimit(RLIMIT_NOFILE, &rl);
    rl.rlim_cur = rl.rlim_max;
    ::setrlimit(RLIMIT_NOFILE, &rl);
    std::vector<int> fds;
    if (!openPairs(pairs, fds)) {
        std::fprintf(stderr, "could not open %d socket pairs (open files limit %llu)\n", pairs,
                     static_cast<unsigned long long>(rl.rlim_cur));
        return 1;
    }

    TNetStatForm form;
    form.show();
    refreshWindow(form); // the first refresh looks up 127.0.0.1 once; later ones reuse it
    TPlexoIpConnectionList list;

    double bestSs = 1e9, bestWindow = 1e9, bestList = 1e9;
    long ssLines = 0;
    QElapsedTimer t;
    for (int r = 0; r < runs; ++r) {
        t.start();
        ssLines = runSs();
        bestSs = std::min(bestSs, t.nsecsElapsed() / 1e6);
        t.start();
        refreshWindow(form);
        bestWindow = std::min(bestWindow, t.nsecsElapsed() / 1e6);
        t.start();
        list.Refresh();
        bestList = std::min(bestList, t.nsecsElapsed() / 1e6);
    }
    std::printf("%d loopback pairs (%zu sockets), best of %d\n", pairs, fds.size(), runs);
    std::printf("ss -tan through a pipe:      %8.1f ms  (%ld lines)\n", bestSs, ssLines);
    std::printf("Port Connections refresh:    %8.1f ms  (%d memo lines)\n", bestWindow,
                form.Memo->document()->blockCount());
    std::printf("connection list only:        %8.1f ms  (%d rows)\n", bestList, list.count());
    std::printf("ratio window / ss:           %8.2f\n", bestWindow / bestSs);
    // Closed with a reset, so the next run does not find thousands of sockets in TIME_WAIT.
    const linger reset{1, 0};
    for (int fd : fds) {
        ::setsockopt(fd, SOL_SOCKET, SO_LINGER, &reset, sizeof reset);
        ::close(fd);
    }
    return 0;
}
