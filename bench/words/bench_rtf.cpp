// The word processor's document editor on big RTF files.
//
//   bench_rtf FILE.rtf
//       opens the file in an editor and saves it again, as the word processor does, and prints
//       both times (what hyperfine and /usr/bin/time measure against pandoc: nothing else).
//   bench_rtf --type [--keys N] [--at FRACTION] FILE.rtf...
//       opens each file in the word processor's page (document tabs, status bar and their
//       handlers), shown, and types N letters at FRACTION of the text (default: the middle).
//       A key press counts from the key to the repainted editor; prints average, 99th
//       percentile and worst per key. Several files are measured side by side in one run.
#include "words/documents.h"
#include "words/vumorichedit.h"
#include "words/wordspage.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QKeyEvent>
#include <QMenu>
#include <QTabWidget>
#include <QTextCursor>
#include <vector>

namespace
{

// Tells when the editor's viewport has been painted.
class PaintWatch : public QObject
{
public:
    bool painted = false;
    bool eventFilter(QObject* o, QEvent* e) override
    {
        if (e->type() == QEvent::Paint)
            painted = true;
        return QObject::eventFilter(o, e);
    }
};

int openAndSave(const char* file)
{
    vumo::TvumoRichEdit editor;
    editor.resize(800, 600);
    QElapsedTimer t;
    t.start();
    QString error;
    if (!editor.loadFromFile(QString::fromLocal8Bit(file), &error)) {
        std::fprintf(stderr, "%s\n", qPrintable(error));
        return 1;
    }
    const qint64 open = t.restart();
    if (!editor.saveToFile(QString::fromLocal8Bit(file) + ".saved.rtf", &error)) {
        std::fprintf(stderr, "%s\n", qPrintable(error));
        return 1;
    }
    const qint64 save = t.elapsed();
    std::printf("open %lld ms, save %lld ms, %d characters\n", static_cast<long long>(open),
                static_cast<long long>(save), editor.document()->characterCount());
    return 0;
}

int typeIn(const char* file, int keys, double at)
{
    vumo::WordsPage page;
    QMenu menu;
    vumo::DocumentsUi ui;
    ui.page = &page;
    ui.tabs = page.PageControl1;
    ui.first = page.RichEdit;
    ui.textBox = page.CkBoxText;
    ui.sections = {page.WpStatFont, page.WpStatPos, page.WpStatNum,
                   page.WpStatCaps, page.WpStatIns, page.WpStatDate};
    ui.menu = &menu;
    vumo::Documents docs(ui, QString(), nullptr);
    vumo::TvumoRichEdit* editor = docs.current();
    page.resize(1000, 750);
    QString error;
    if (!editor->loadFromFile(QString::fromLocal8Bit(file), &error)) {
        std::fprintf(stderr, "%s\n", qPrintable(error));
        return 1;
    }
    page.show();
    editor->setFocus();
    // The whole document laid out and shown before the first key.
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < 300)
        QApplication::processEvents();
    QTextCursor c = editor->textCursor();
    c.setPosition(int(editor->document()->characterCount() * at));
    editor->setTextCursor(c);
    t.restart();
    while (t.elapsed() < 300)
        QApplication::processEvents();

    PaintWatch watch;
    editor->viewport()->installEventFilter(&watch);
    std::vector<qint64> ns;
    ns.reserve(size_t(keys));
    for (int i = 0; i < keys; ++i) {
        const QString letter(QChar(u'a' + i % 26));
        const Qt::Key key = Qt::Key(Qt::Key_A + i % 26);
        watch.painted = false;
        t.restart();
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, letter);
        QApplication::sendEvent(editor, &press);
        QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, letter);
        QApplication::sendEvent(editor, &release);
        // Until the key shows on the screen, and whatever is queued behind it.
        do
            QApplication::processEvents();
        while (!watch.painted && t.elapsed() < 5000);
        ns.push_back(t.nsecsElapsed());
    }
    std::sort(ns.begin(), ns.end());
    double total = 0;
    for (qint64 v : ns)
        total += double(v);
    const size_t p99 = std::min(ns.size() - 1, size_t(double(ns.size()) * 0.99));
    std::printf("typing in %s (%d characters, %d paragraphs): %d keys, %.2f ms average, "
                "%.2f ms 99th percentile, %.2f ms worst\n",
                file, editor->document()->characterCount(), editor->document()->blockCount(), keys,
                total / double(ns.size()) / 1e6, double(ns[p99]) / 1e6, double(ns.back()) / 1e6);
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    if (argc == 2 && std::strcmp(argv[1], "--type") != 0)
        return openAndSave(argv[1]);
    int keys = 200;
    double at = 0.5;
    int i = 1;
    if (i < argc && std::strcmp(argv[i], "--type") == 0) {
        ++i;
        for (; i + 1 < argc; i += 2) {
            if (std::strcmp(argv[i], "--keys") == 0)
                keys = std::max(1, std::atoi(argv[i + 1]));
            else if (std::strcmp(argv[i], "--at") == 0)
                at = std::clamp(std::atof(argv[i + 1]), 0.0, 1.0);
            else
                break;
        }
        if (i < argc) {
            for (; i < argc; ++i)
                if (int rc = typeIn(argv[i], keys, at))
                    return rc;
            return 0;
        }
    }
    std::fprintf(stderr,
                 "usage: %s FILE.rtf\n       %s --type [--keys N] [--at FRACTION] FILE.rtf...\n",
                 argv[0], argv[0]);
    return 2;
}
