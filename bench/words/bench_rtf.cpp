// Opens an RTF document in the document editor and saves it again, as the word processor
// does; prints both times. Usage: bench_rtf FILE.rtf
#include "words/vumorichedit.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <cstdio>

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
    return 0;
}
