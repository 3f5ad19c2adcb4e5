// Starts the suite as the program does (main window, data module, settings dialog), shows
// the main window, and ends as soon as the window is on the screen. Prints the time taken.
#include "app/mnform.h"
#include "app/startup.h"
#include "core/paths.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTimer>
#include <cstdio>

int main(int argc, char** argv)
{
    QElapsedTimer clock;
    clock.start();
    QApplication app(argc, argv);
    const qint64 tApp = clock.elapsed();
    vumo::VumoSession session(vumo::programFolder());
    if (!session.start())
        return 1;
    const qint64 tStart = clock.elapsed();
    session.form->show();
    const qint64 tShow = clock.elapsed();
    if (qEnvironmentVariableIsSet("BENCH_PHASES"))
        std::printf("application %lld ms, windows and store %lld ms, first show %lld ms\n",
                    static_cast<long long>(tApp), static_cast<long long>(tStart - tApp),
                    static_cast<long long>(tShow - tStart));
    // The first pass of the event loop after show() paints the window.
    QTimer::singleShot(0, &app, [&] {
        std::printf("shown after %lld ms\n", static_cast<long long>(clock.elapsed()));
        QApplication::quit();
    });
    return QApplication::exec();
}
