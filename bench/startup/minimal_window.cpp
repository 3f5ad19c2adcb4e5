// The peer of bench_startup: a Qt Widgets program that shows one empty window and ends as
// soon as it is on the screen.
#include <QApplication>
#include <QElapsedTimer>
#include <QTimer>
#include <QWidget>
#include <cstdio>

int main(int argc, char** argv)
{
    QElapsedTimer clock;
    clock.start();
    QApplication app(argc, argv);
    QWidget w;
    w.resize(800, 580);
    w.showMaximized();
    QTimer::singleShot(0, &app, [&] {
        std::printf("shown after %lld ms\n", static_cast<long long>(clock.elapsed()));
        QApplication::quit();
    });
    return QApplication::exec();
}
