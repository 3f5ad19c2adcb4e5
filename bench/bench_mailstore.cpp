// The Email page with a large mail store: switching folders (filter, count, the list's
// first fill and paint, the first message shown) and showing a 100 KB message (reading the
// file, filling and painting the viewer). The second is compared with Debian's Python
// email package parsing the same file.
// Targets: a folder switch under 100 ms, a message display under 20 ms.
// Usage: bench_mailstore [MESSAGES]   (default 50000; run by hand, offscreen or under X)
#include "app/datamod.h"
#include "app/mnform.h"
#include "app/startup.h"
#include "core/store.h"
#include "mail/emailpage.h"
#include "mail/mailpage.h"
#include "mail/mailstore.h"

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QListWidget>
#include <QProcess>
#include <QSqlError>
#include <QSqlQuery>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTextEdit>
#include <QTreeView>
#include <vector>

namespace
{

// Processor time of this thread: on a busy machine the wall time also counts the waits
// for a processor, which this leaves out.
double cpuMs()
{
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    // Seconds and nanoseconds combined into milliseconds.
    return double(ts.tv_sec) * 1e3 + double(ts.tv_nsec) / 1e6;
}

// ms holds wall times and cpu the matching processor times, the latter measured from the last
// start(); so start() must come before each timed step and add() right after it.
struct Stats {
    std::vector<double> ms, cpu;
    double cpuStart = 0;
    void start() { cpuStart = cpuMs(); }
    void add(double v)
    {
        ms.push_back(v);
        cpu.push_back(cpuMs() - cpuStart);
    }
    // Takes a sorted copy and returns the middle element, the upper one for an even count: with 30
    // samples that is index 15.
    static double medianOf(std::vector<double> s)
    {
        std::sort(s.begin(), s.end());
        return s[s.size() / 2];
    }
    double cpuMedian() const { return medianOf(cpu); }
    double median() const { return medianOf(ms); }
    void print(const char* what) const
    {
        // The sorted copy supplies the minimum and maximum.
        std::vector<double> s = ms;
        std::sort(s.begin(), s.end());
        std::printf("%-30s n=%-3zu wall median %6.2f ms (min %6.2f, max %6.2f); processor "
                    "median %6.2f ms\n",
                    what, s.size(), median(), s.front(), s.back(), cpuMedian());
    }
};

double msSince(const QElapsedTimer& t)
{
    return double(t.nsecsElapsed()) / 1e6;
}

// arg fills every %1, so the name, address, subject and body all carry n.
QByteArray smallMessage(int n)
{
    return QStringLiteral("From:     \"Sender %1\" <sender%1@example.org>\r\n"
                          "To:       <me@example.net>\r\n"
                          "Date: Mon, 1 Jan 2024 10:00:00 +0000\r\n"
                          "Subject: Message number %1\r\n"
                          "Mime-Version: 1.0\r\n"
                          "Content-Type: text/plain; charset=us-ascii\r\n"
                          "\r\n"
                          "Hello,\r\nthis is message %1.\r\n")
        .arg(n)
        .toUtf8();
}

// About 100 KB: a long text body and a base64 attachment.
QByteArray largeMessage()
{
    // The text part grows line by line until it passes 64 KB.
    QByteArray text;
    int line = 0;
    while (text.size() < 64 * 1024)
        text += "Line " + QByteArray::number(++line) +
                " of the quarterly report: figures, remarks and the plans for next year.\r\n";
    QByteArray blob;
    // 26 KB of the letters A to Z repeated becomes 35500 base64 characters plus 468 line ends, so
    // with the text and headers the message comes to about 100 KB.
    for (int i = 0; blob.size() < 26 * 1024; ++i)
        blob += char('A' + i % 26);
    QByteArray b64 = blob.toBase64();
    QByteArray wrapped;
    for (int i = 0; i < b64.size(); i += 76)
        wrapped += b64.mid(i, 76) + "\r\n";
    return "From:     \"Ann Example\" <ann@example.org>\r\n"
           "To:       \"Bob\" <bob@example.org>\r\n"
           "Date: Tue, 2 Jan 2024 09:30:00 +0100\r\n"
           "Subject: Quarterly report with all figures\r\n"
           "Mime-Version: 1.0\r\n"
           "Content-Type: multipart/mixed; boundary=\"=_bench\"\r\n"
           "\r\n"
           "--=_bench\r\n"
           "Content-Type: text/plain; charset=us-ascii\r\n"
           "Content-Transfer-Encoding: 7bit\r\n"
           "\r\n" +
           text +
           "--=_bench\r\n"
           "Content-Type: application/octet-stream\r\n"
           "Content-Disposition: attachment; filename=\"figures.txt\"\r\n"
           "Content-Transfer-Encoding: base64\r\n"
           "\r\n" +
           wrapped + "--=_bench--\r\n";
}

// Records and files of `count` messages: most in InBox, some in Sent and Trash; the large
// message is the first of InBox in date order.
bool generate(const QString& folder, int count, qint64* largeNum)
{
    vumo::Store::createFresh(folder + "Data");
    QDir().mkpath(folder + "Mail");
    const QString conn = QStringLiteral("bench-fill");
    bool ok = true;
    {
        QSqlDatabase db = vumo::Store::open(folder + "Data", conn);
        QSqlQuery q(db);
        db.transaction();
        q.prepare("INSERT INTO email (RecordNum, MailCategory, SenderName, SenderAddress, "
                  "MailDate, MailTime, Subject, Body) VALUES (?, ?, ?, ?, ?, ?, ?, '')");
        const QDate base(2020, 1, 1);
        for (int n = 1; n <= count && ok; ++n) {
            // Every tenth message goes to Sent and each one with n % 50 == 1 to Trash; none is
            // both, since those numbers end in 1. With 50000 messages that gives 5000 Sent, 1000
            // Trash and 44000 InBox.
            const QString cat = n % 10 == 0 ? "Sent" : (n % 50 == 1 ? "Trash" : "InBox");
            q.addBindValue(n);
            q.addBindValue(cat);
            q.addBindValue(QString("Sender %1").arg(n));
            q.addBindValue(QString("sender%1@example.org").arg(n));
            // Forty messages share each day from the base date, but message 2 is dated the day
            // before all others, so it comes first in InBox by date.
            q.addBindValue(base.addDays(n == 2 ? -1 : n / 40).toString("yyyy-MM-dd"));
            q.addBindValue(QTime(8, 0).addSecs(n % 36000).toString("HH:mm:ss"));
            // Subjects are cut to 30 characters.
            q.addBindValue(QString("Message number %1").arg(n).left(30));
            ok = q.exec();
            QFile f(folder + "Mail/" + vumo::mailFileName(n));
            // A failed insert skips the file write and ends the loop.
            ok = ok && f.open(QIODevice::WriteOnly) &&
                 f.write(n == 2 ? largeMessage() : smallMessage(n)) > 0;
        }
        if (!ok)
            std::fprintf(stderr, "fill failed: %s\n", qPrintable(q.lastError().text()));
        // Whatever was inserted is committed, even after a failure.
        db.commit();
        vumo::Settings s(db);
        s.load();
        s.setLine(29, QString::number(count));
        s.post();
    }
    vumo::Store::close(conn);
    *largeNum = 2;
    return ok;
}

// Mean milliseconds per parse of the file by Python's email package (parse, walk every part
// and decode its content), over many parses.
double pythonParseMs(const QString& path)
{
    // Five parses warm Python up, then 200 timed parses give the mean in milliseconds.
    const QString script =
        QStringLiteral("import email, email.policy, sys, time\n"
                       "data = open(sys.argv[1], 'rb').read()\n"
                       "def parse():\n"
                       "    m = email.message_from_bytes(data, policy=email.policy.default)\n"
                       "    for p in m.walk():\n"
                       "        if not p.is_multipart():\n"
                       "            p.get_content()\n"
                       "for _ in range(5): parse()\n"
                       "n = 200\n"
                       "t = time.perf_counter()\n"
                       "for _ in range(n): parse()\n"
                       "print((time.perf_counter() - t) * 1000 / n)\n");
    QProcess py;
    py.start(QStringLiteral("/usr/bin/python3"), {QStringLiteral("-c"), script, path});
    // A run that fails or takes over two minutes yields -1, and its error output is printed.
    if (!py.waitForFinished(120000) || py.exitCode() != 0) {
        std::fprintf(stderr, "python: %s\n", py.readAllStandardError().constData());
        return -1;
    }
    // Output that is not a number gives 0, which main treats like a failure and skips the
    // comparison.
    return py.readAllStandardOutput().trimmed().toDouble();
}

} // namespace

int main(int argc, char** argv)
{
    // Offscreen is used only when there is no display and no platform was chosen.
    if (qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY") &&
        qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // Counts below 100 are raised to 100.
    const int count = argc > 1 ? std::max(100, atoi(argv[1])) : 50000;

    QTemporaryDir dir;
    const QString folder = dir.path() + '/';
    QElapsedTimer clock;
    clock.start();
    qint64 large = 0;
    if (!generate(folder, count, &large))
        return 1;
    std::printf("generated %d messages in %.1f s\n", count, msSince(clock) / 1000);

    vumo::VumoSession session(folder);
    if (!session.start())
        return 1;
    vumo::TMnForm* form = session.form;
    form->show();
    form->showTab(vumo::MnTab::Email);
    // Lets the Email page finish being built and shown before the timed steps.
    QApplication::processEvents();
    vumo::EmailPage* tab = form->page<vumo::EmailPage>();
    vumo::MailPage* page = tab->mail;
    vumo::Dataset* email = session.dm->EmailTbl;
    QTreeView* list = tab->MlDBListView;
    QTextEdit* viewer = tab->MlRichEdit;
    std::printf("InBox %d, Sent %d, Trash %d messages\n",
                session.dm->mailStore()->messageCount("InBox"),
                session.dm->mailStore()->messageCount("Sent"),
                session.dm->mailStore()->messageCount("Trash"));

    // Folder switches, each until the list and the viewer are painted.
    Stats toInBox, toSent;
    // Fifteen rounds, each switching to Sent and then to InBox, give 15 samples per direction.
    for (int i = 0; i < 15; ++i) {
        for (const char* name : {"Sent", "InBox"}) {
            Stats& st = name[0] == 'I' ? toInBox : toSent;
            st.start();
            clock.restart();
            page->showFolder(QString::fromLatin1(name));
            // Pending events run and both viewports are repainted, so each time includes the list
            // fill and the paint.
            QApplication::processEvents();
            list->viewport()->repaint();
            viewer->viewport()->repaint();
            st.add(msSince(clock));
        }
    }
    toInBox.print("folder switch to InBox");
    toSent.print("folder switch to Sent");

    // The large message: read, fill the viewer and the strip, paint.
    page->showFolder("InBox");
    // The test only makes sense if the first InBox message by date, the one shown, is the large
    // one.
    if (email->field("RecordNum").toLongLong() != large) {
        std::fprintf(stderr, "the large message is not first\n");
        return 1;
    }
    Stats display;
    // Each click reloads the current row, which is the large message, 30 times.
    for (int i = 0; i < 30; ++i) {
        display.start();
        clock.restart();
        page->MlDBListViewClick();
        viewer->viewport()->repaint();
        tab->MlListView2->viewport()->repaint();
        display.add(msSince(clock));
    }
    display.print("show the 100 KB message");
    const QString path = session.dm->mailStore()->messagePath(large);
    std::printf("message file %lld bytes, viewer %lld characters\n",
                static_cast<long long>(QFile(path).size()),
                static_cast<long long>(viewer->toPlainText().size()));

    // Reading the file alone, the part that compares with a parser.
    Stats load;
    vumo::TmsMessage message;
    for (int i = 0; i < 30; ++i) {
        load.start();
        clock.restart();
        // Only reading the file, without the viewer, for the comparison with Python's parse.
        message.loadFromFile(path);
        load.add(msSince(clock));
    }
    load.print("read the 100 KB message only");

    const double py = pythonParseMs(path);
    // The comparison uses processor-time medians, not wall times.
    if (py > 0)
        std::printf("python3 email parse of the same file: %.2f ms; our read is %.2fx that, "
                    "read + viewer %.2fx\n",
                    py, load.cpuMedian() / py, display.cpuMedian() / py);
    // The verdict also uses processor-time medians; the exit status is 0 whether or not the
    // targets are met.
    const bool ok =
        toInBox.cpuMedian() < 100 && toSent.cpuMedian() < 100 && display.cpuMedian() < 20;
    std::printf("targets (switch < 100 ms, display < 20 ms, processor time): %s\n",
                ok ? "met" : "MISSED");
    return 0;
}
