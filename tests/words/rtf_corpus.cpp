// Opens one RTF file as Vumo Words does, saves it, opens the saved copy and says whether the
// text survived. Built and run over a folder of files by tests/words/rtf_corpus.sh.
#include "words/rtf.h"

#include <cstdio>
#include <QFile>
#include <QGuiApplication>
#include <QTextDocument>

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    if (argc != 3) {
        std::fprintf(stderr, "usage: rtf_corpus IN.rtf SAVED.rtf\n");
        return 2;
    }
    QFile in(QString::fromLocal8Bit(argv[1]));
    if (!in.open(QIODevice::ReadOnly))
        return 2;
    QTextDocument doc;
    if (!vumo::rtf::read(in.readAll(), &doc)) {
        std::puts("not RTF");
        return 0;
    }
    const QByteArray saved = vumo::rtf::write(&doc);
    QFile out(QString::fromLocal8Bit(argv[2]));
    if (!out.open(QIODevice::WriteOnly) || out.write(saved) != saved.size())
        return 2;
    QTextDocument back;
    if (!vumo::rtf::read(saved, &back)) {
        std::puts("saved copy is not RTF");
        return 1;
    }
    if (back.toPlainText() != doc.toPlainText()) {
        std::puts("text changed on saving");
        return 1;
    }
    std::puts("ok");
    return 0;
}
