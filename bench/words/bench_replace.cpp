// Replace All in a shown document editor against sed on the same text.
//
//   bench_replace [--runs N] [--words N] WORKDIR
//       writes WORKDIR/text.txt (generated English-like text, about 6,000 occurrences of
//       "the", some inside other words), then N times: loads it into a shown editor, replaces
//       every "the" by "THE" through the find and replace window's Replace All (Match Case on,
//       as sed compares), counting from the click to the repainted editor; and runs
//       sed 's/the/THE/g' on the file. Checks both give the same text; prints the medians,
//       the ratio and the number of repaints one Replace All caused.
#include "core/messages.h"
#include "words/findreplaceform.h"
#include "words/vumorichedit.h"

#include <algorithm>
#include <cstdio>
#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QRandomGenerator>
#include <QTextDocument>
#include <vector>

namespace
{

class PaintCount : public QObject
{
public:
    int paints = 0;
    bool eventFilter(QObject* o, QEvent* e) override
    {
        if (e->type() == QEvent::Paint)
            ++paints;
        return QObject::eventFilter(o, e);
    }
};

// Paragraphs of words; "the" about once in 13 words, and "other", "there", "theme" hold it too.
QString makeText(int words)
{
    static const char* pool[] = {"alpha",  "office", "letter", "contact", "calendar", "mail",
                                 "folder", "window", "quick",  "brown",   "fox",      "jumps",
                                 "over",   "a",      "lazy",   "dog",     "and",      "of",
                                 "to",     "in",     "is",     "that",    "for",      "it"};
    static const char* withThe[] = {"the", "the", "the", "other", "there", "theme"};
    QRandomGenerator rng(42);
    QString out;
    out.reserve(words * 7);
    for (int i = 0; i < words; ++i) {
        if (rng.bounded(13) == 0)
            out += QLatin1String(withThe[rng.bounded(6)]);
        else
            out += QLatin1String(pool[rng.bounded(int(std::size(pool)))]);
        out += (i % 90 == 89) ? QLatin1Char('\n') : QLatin1Char(' ');
    }
    return out;
}

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QStringList args = app.arguments().mid(1);
    int runs = 5, words = 80000;
    for (int i = 0; i + 1 < args.size();) {
        if (args[i] == QLatin1String("--runs")) {
            runs = args[i + 1].toInt();
            args.remove(i, 2);
        } else if (args[i] == QLatin1String("--words")) {
            words = args[i + 1].toInt();
            args.remove(i, 2);
        } else {
            ++i;
        }
    }
    if (args.size() != 1 || runs < 1 || words < 1) {
        std::fprintf(stderr, "usage: bench_replace [--runs N] [--words N] WORKDIR\n");
        return 2;
    }
    const QString dir = QDir(args[0]).absolutePath() + QLatin1Char('/');
    const QString text = makeText(words);
    const QString in = dir + QStringLiteral("text.txt"), out = dir + QStringLiteral("sed.txt");
    {
        QFile f(in);
        if (!f.open(QIODevice::WriteOnly) || f.write(text.toUtf8()) < 0)
            return 1;
    }
    const qsizetype occurrences = text.count(QLatin1String("the"));
    std::printf("text: %lld characters, %lld occurrences of \"the\"\n",
                static_cast<long long>(text.size()), static_cast<long long>(occurrences));

    // The not-found box at the end of Replace All is answered at once.
    vumo::msg::setHandler([](QWidget*, vumo::msg::Kind, const QString&, const QString&,
                             vumo::msg::Buttons) { return QMessageBox::Ok; });

    vumo::TvumoRichEdit editor;
    editor.resize(900, 700);
    editor.show();
    PaintCount count;
    editor.viewport()->installEventFilter(&count);
    vumo::TFindReplaceForm form([&editor]() -> QTextEdit* { return &editor; });
    form.open();
    form.findChild<QLineEdit*>(QStringLiteral("FEdit"))->setText(QStringLiteral("the"));
    form.findChild<QLineEdit*>(QStringLiteral("REdit"))->setText(QStringLiteral("THE"));
    form.findChild<QCheckBox*>(QStringLiteral("mcase"))->setChecked(true);
    auto* replaceAll = form.findChild<QPushButton*>(QStringLiteral("BtnReplaceAll"));
    auto* startTop = form.findChild<QCheckBox*>(QStringLiteral("starttop"));

    QString expected = text;
    expected.replace(QLatin1String("the"), QLatin1String("THE"));
    std::vector<double> ours, sed;
    int paints = 0;
    for (int r = 0; r < runs; ++r) {
        editor.setPlainText(text);
        editor.document()->clearUndoRedoStacks();
        editor.moveCursor(QTextCursor::Start);
        // As in a document open for a while: laid out to its end, nothing left to paint.
        editor.document()->documentLayout()->documentSize();
        for (int i = 0; i < 20; ++i)
            QApplication::processEvents();
        startTop->setChecked(true);

        count.paints = 0;
        QElapsedTimer t;
        t.start();
        replaceAll->click();
        do
            QApplication::processEvents();
        while (count.paints == 0 && t.elapsed() < 10000);
        ours.push_back(t.nsecsElapsed() / 1e6);
        // Whatever else the change brings to the screen comes now.
        QElapsedTimer settle;
        settle.start();
        while (settle.elapsed() < 300)
            QApplication::processEvents();
        paints = count.paints;
        if (editor.toPlainText() != expected) {
            std::fprintf(stderr, "Replace All gave another text\n");
            return 1;
        }
        // One undo step: a single undo brings the whole text back.
        editor.undo();
        if (editor.toPlainText() != text) {
            std::fprintf(stderr, "one undo did not bring the text back\n");
            return 1;
        }

        QProcess p;
        p.setStandardOutputFile(out);
        t.restart();
        p.start(QStringLiteral("sed"), {QStringLiteral("s/the/THE/g"), in});
        if (!p.waitForFinished(60000) || p.exitCode() != 0)
            return 1;
        sed.push_back(t.nsecsElapsed() / 1e6);
    }
    QFile f(out);
    if (!f.open(QIODevice::ReadOnly) || QString::fromUtf8(f.readAll()) != expected) {
        std::fprintf(stderr, "sed gave another text\n");
        return 1;
    }
    const double o = median(ours), s = median(sed);
    std::printf("replace all: %.1f ms median of %d (from the click to the repainted editor), "
                "%d repaint(s) of the editor per Replace All\n",
                o, runs, paints);
    std::printf("sed: %.1f ms median of %d\n", s, runs);
    std::printf("ratio: %.2f\n", o / s);
    return 0;
}
