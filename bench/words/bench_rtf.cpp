// The word processor's document editor on big RTF files.
//
//   bench_rtf FILE.rtf
//       opens the file in an editor and saves it again, as the word processor does, and prints
//       both times (what hyperfine and /usr/bin/time measure against pandoc: nothing else).
//   bench_rtf --type [--keys N] [--at FRACTION] FILE.rtf...
//       opens each file in the word processor's page (document tabs, status bar and their
//       handlers), shown, and types N letters at FRACTION of the text (default: the middle).
//       A key press counts from the key to the repainted editor; prints average, 99th
//       percentile and worst per key. Several files are typed in by turns, side by side.
#include "core/memory.h"
#include "words/documents.h"
#include "words/vumorichedit.h"
#include "words/wordspage.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QKeyEvent>
#include <QMenu>
#include <QTabWidget>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextTable>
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

// Tables (nested ones too) and pictures the reader put into the document.
void countObjects(const QTextFrame* frame, int* tables, int* pictures)
{
    for (const QTextFrame* child : frame->childFrames()) {
        if (qobject_cast<const QTextTable*>(child))
            ++*tables;
        countObjects(child, tables, pictures);
    }
    if (frame->parentFrame())
        return;
    for (QTextBlock b = frame->document()->begin(); b.isValid(); b = b.next())
        for (auto it = b.begin(); !it.atEnd(); ++it)
            if (it.fragment().charFormat().isImageFormat())
                ++*pictures;
}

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

// One document open in the word processor's page, as the program shows it.
struct Open {
    vumo::WordsPage page;
    QMenu menu;
    std::unique_ptr<vumo::Documents> docs;
    vumo::TvumoRichEdit* editor = nullptr;
    PaintWatch watch;
    std::vector<qint64> ns;
    QString file;
};

// Settles what is queued: layout, painting, timers due now.
void settle(int ms)
{
    QElapsedTimer t;
    t.start();
    do
        QApplication::processEvents();
    while (t.elapsed() < ms);
}

int typeIn(const QStringList& files, int keys, double at)
{
    std::vector<std::unique_ptr<Open>> open;
    for (const QString& file : files) {
        auto o = std::make_unique<Open>();
        o->file = file;
        vumo::DocumentsUi ui;
        ui.page = &o->page;
        ui.tabs = o->page.PageControl1;
        ui.first = o->page.RichEdit;
        ui.textBox = o->page.CkBoxText;
        ui.sections = {o->page.WpStatFont, o->page.WpStatPos, o->page.WpStatNum,
                       o->page.WpStatCaps, o->page.WpStatIns, o->page.WpStatDate};
        ui.menu = &o->menu;
        o->docs = std::make_unique<vumo::Documents>(ui, QString(), nullptr);
        o->editor = o->docs->current();
        o->page.resize(1000, 750);
        QString error;
        if (!o->editor->loadFromFile(file, &error)) {
            std::fprintf(stderr, "%s\n", qPrintable(error));
            return 1;
        }
        o->page.show();
        // The whole document laid out and shown before the first key.
        settle(300);
        QTextCursor c = o->editor->textCursor();
        c.setPosition(int(o->editor->document()->characterCount() * at));
        o->editor->setTextCursor(c);
        settle(300);
        o->editor->viewport()->installEventFilter(&o->watch);
        o->ns.reserve(size_t(keys));
        open.push_back(std::move(o));
    }

    // Ten keys in one document, then ten in the next: a user types in one, and whatever
    // else the machine does still weighs on all of them alike.
    constexpr int Run = 10;
    QElapsedTimer t;
    for (int first = 0; first < keys; first += Run) {
        for (auto& o : open) {
            o->page.activateWindow();
            o->editor->setFocus();
            settle(0);
            for (int i = first; i < std::min(keys, first + Run); ++i) {
                const QString letter(QChar(u'a' + i % 26));
                const Qt::Key key = Qt::Key(Qt::Key_A + i % 26);
                o->watch.painted = false;
                t.start();
                QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, letter);
                QApplication::sendEvent(o->editor, &press);
                QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, letter);
                QApplication::sendEvent(o->editor, &release);
                // Until the key shows on the screen, and whatever is queued behind it.
                do
                    QApplication::processEvents();
                while (!o->watch.painted && t.elapsed() < 5000);
                o->ns.push_back(t.nsecsElapsed());
            }
        }
    }

    for (auto& o : open) {
        std::vector<qint64>& ns = o->ns;
        std::sort(ns.begin(), ns.end());
        double total = 0;
        for (qint64 v : ns)
            total += double(v);
        // Nearest rank: 1 in 100 key presses takes longer.
        const size_t p99 = size_t(std::ceil(double(ns.size()) * 0.99)) - 1;
        int tables = 0, pictures = 0;
        const QTextDocument* doc = o->editor->document();
        countObjects(doc->rootFrame(), &tables, &pictures);
        std::printf("typing in %s (%d characters, %d paragraphs, %d tables, %d pictures): %d "
                    "keys, %.2f ms average, %.2f ms 99th percentile, %.2f ms worst\n",
                    qPrintable(o->file), doc->characterCount(), doc->blockCount(), tables, pictures,
                    keys, total / double(ns.size()) / 1e6, double(ns[p99]) / 1e6,
                    double(ns.back()) / 1e6);
    }
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    vumo::keepFreedMemory(); // as the program does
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
            QStringList files;
            for (; i < argc; ++i)
                files.append(QString::fromLocal8Bit(argv[i]));
            return typeIn(files, keys, at);
        }
    }
    std::fprintf(stderr,
                 "usage: %s FILE.rtf\n       %s --type [--keys N] [--at FRACTION] FILE.rtf...\n",
                 argv[0], argv[0]);
    return 2;
}
