// The Contacts tab with a large book: opening the tab, a letter-tab jump, and reading the
// book again as after every add, edit or delete. Each time includes painting the grids.
// The store comes from bench_fill_store; the program folder from VUMO_HOME.
// Reference: a jump must fit in one frame at 60 Hz (16 ms).
#include "app/datamod.h"
#include "app/mnform.h"
#include "app/startup.h"
#include "contacts/contactspage.h"
#include "core/paths.h"

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <QApplication>
#include <QElapsedTimer>
#include <QRandomGenerator>
#include <QTabBar>
#include <QTableView>
#include <QTabWidget>
#include <vector>

namespace
{

struct Stats {
    std::vector<double> ms;
    void add(double v) { ms.push_back(v); }
    void print(const char* what) const
    {
        std::vector<double> s = ms;
        std::sort(s.begin(), s.end());
        double sum = 0;
        for (double v : s)
            sum += v;
        const auto at = [&](double q) { return s[std::min(s.size() - 1, size_t(q * s.size()))]; };
        std::printf("%-28s n=%-4zu median %7.2f ms  mean %7.2f ms  p95 %7.2f ms  max %7.2f ms\n",
                    what, s.size(), at(0.5), sum / double(s.size()), at(0.95), s.back());
    }
};

double msSince(const QElapsedTimer& t)
{
    return double(t.nsecsElapsed()) / 1e6;
}

// Processor time of this thread: on a busy machine the wall time also counts the waits
// for a processor, which this leaves out.
double cpuMs()
{
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return double(ts.tv_sec) * 1e3 + double(ts.tv_nsec) / 1e6;
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QElapsedTimer clock;
    clock.start();
    vumo::VumoSession session(vumo::programFolder());
    if (!session.start())
        return 1;
    const double started = msSince(clock);
    vumo::TMnForm* form = session.form;
    form->show();
    QApplication::processEvents();

    const int contacts = session.dm->CbContTbl->recordCount();

    // Opening the tab builds its page: the time the user waits for the first look.
    clock.restart();
    form->showTab(vumo::MnTab::Contacts);
    auto& ui = *form->page<vumo::ContactsPage>();
    ui.repaint();
    QApplication::processEvents();
    const double openTab = msSince(clock);
    QTableView* grid = ui.CbDBGridContacts;
    QTableView* details = ui.CbVertGrid;
    auto paint = [&] {
        grid->viewport()->repaint();
        details->viewport()->repaint();
    };

    const bool verbose = qEnvironmentVariableIsSet("BENCH_VERBOSE");
    Stats jumps, jumpsCpu;
    QTabBar* tabs = ui.TabCtlContacts;
    QRandomGenerator rng(42);
    for (int round = 0; round < 20; ++round) {
        for (int i = 0; i < tabs->count(); ++i) {
            int to = int(rng.bounded(tabs->count()));
            if (to == tabs->currentIndex())
                to = (to + 1) % tabs->count();
            clock.restart();
            const double cpu = cpuMs();
            tabs->setCurrentIndex(to);
            paint();
            jumps.add(msSince(clock));
            jumpsCpu.add(cpuMs() - cpu);
            if (verbose && jumps.ms.back() >= 16)
                std::printf("slow jump %zu to %s: %.2f ms (processor %.2f ms)\n", jumps.ms.size(),
                            qPrintable(tabs->tabText(to)), jumps.ms.back(), jumpsCpu.ms.back());
        }
        QApplication::processEvents();
    }

    Stats reloads;
    for (int i = 0; i < 10; ++i) {
        clock.restart();
        session.dm->CbContTbl->refresh();
        QApplication::processEvents(); // the grid follows the reset on the next pass
        paint();
        reloads.add(msSince(clock));
    }

    std::printf("%d contacts; start-up (windows and store) %.1f ms\n", contacts, started);
    std::printf("%-28s %7.2f ms\n", "open the Contacts tab", openTab);
    jumps.print("letter-tab jump");
    jumpsCpu.print("letter-tab jump, processor");
    reloads.print("read the book again");
    const auto verdict = [](const Stats& s, double q) {
        std::vector<double> v = s.ms;
        std::sort(v.begin(), v.end());
        return v.empty() || v[std::min(v.size() - 1, size_t(q * v.size()))] < 16 ? "met"
                                                                                 : "NOT met";
    };
    std::printf("letter-tab jump under 16 ms (one frame at 60 Hz): 95%% of jumps %s, every "
                "jump %s (wall time); processor time: 95%% %s, every jump %s\n",
                verdict(jumps, 0.95), verdict(jumps, 1.0), verdict(jumpsCpu, 0.95),
                verdict(jumpsCpu, 1.0));
    return 0;
}
