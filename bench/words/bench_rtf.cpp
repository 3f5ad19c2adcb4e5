// Opens an RTF document in the document editor and saves it again, as the word processor
// does; prints both times. Usage: bench_rtf FILE.rtf
#include "words/vumorichedit.h"

#include <cstdio>
#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QKeyEvent>
#include <QTextCursor>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s FILE.rtf\n", argv[0]);
        return 2;
    }
    vumo::TvumoRichEdit editor;
    editor.resize(800, 600);
    QElapsedTimer t;
    t.start();
    QString error;
    if (!editor.loadFromFile(QString::fromLocal8Bit(argv[1]), &error)) {
        std::fprintf(stderr, "%s\n", qPrintable(error));
        return 1;
    }
    const qint64 open = t.restart();
    if (!editor.saveToFile(QString::fromLocal8Bit(argv[1]) + ".saved.rtf", &error)) {
        std::fprintf(stderr, "%s\n", qPrintable(error));
        return 1;
    }
    const qint64 save = t.elapsed();
    std::printf("open %lld ms, save %lld ms, %d characters\n", static_cast<long long>(open),
                static_cast<long long>(save), editor.document()->characterCount());

    // Typing in the middle of the document, shown: the slowest key press counts.
    editor.show();
    QApplication::processEvents();
    QTextCursor c = editor.textCursor();
    c.setPosition(editor.document()->characterCount() / 2);
    editor.setTextCursor(c);
    qint64 worst = 0, total = 0;
    for (int i = 0; i < 200; ++i) {
        t.restart();
        QKeyEvent press(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, QStringLiteral("a"));
        QApplication::sendEvent(&editor, &press);
        QApplication::processEvents();
        const qint64 ns = t.nsecsElapsed();
        worst = qMax(worst, ns);
        total += ns;
    }
    std::printf("typing: %.2f ms a key on average, %.2f ms at most\n", total / 200 / 1e6,
                worst / 1e6);
    return 0;
}
