// The word processor's spell check on a big text, against "hunspell -d en_US -l".
//
//   bench_spell [--out WORDS] FILE
//       opens FILE in a word-processor editor, shown, and checks it in the spelling dialog
//       with the English dictionary, pressing Skip at every stop as soon as the word shows;
//       prints the times and writes the words stopped at, one a line, to WORDS (what
//       "hunspell -l" prints for the same text).
//   bench_spell --library FILE
//       the bare loop: the dialog's word split and check over the lines of FILE, no editor.
//   bench_spell --suggest N FILE
//       the average time the suggestions of the first N wrong words take.
#include "core/messages.h"
#include "words/spelldlg.h"
#include "words/spelling.h"
#include "words/vumorichedit.h"

#include <cstdio>
#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QPushButton>
#include <QTemporaryDir>

using namespace vumo;

namespace
{

constexpr int English = 1;

int fail(const QString& why)
{
    std::fprintf(stderr, "%s\n", qPrintable(why));
    return 1;
}

QStringList lines(const QString& file)
{
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'));
}

int library(const QString& file)
{
    QElapsedTimer t;
    t.start();
    QTemporaryDir program;
    Spelling s(program.path() + QLatin1Char('/'));
    QString error;
    if (!s.open(English, &error))
        return fail(error);
    const QStringList text = lines(file);
    const qint64 load = t.restart();
    qint64 words = 0, wrong = 0;
    for (const QString& line : text)
        for (const WordSpan& w : s.words(line)) {
            ++words;
            wrong += s.check(line.mid(w.start, w.length)) ? 0 : 1;
        }
    std::printf("library loop: dictionary %lld ms, %lld words checked in %lld ms, %lld wrong\n",
                qint64(load), words, qint64(t.elapsed()), wrong);
    return 0;
}

int suggestions(int n, const QString& file)
{
    QTemporaryDir program;
    Spelling s(program.path() + QLatin1Char('/'));
    QString error;
    if (!s.open(English, &error))
        return fail(error);
    QStringList wrong;
    for (const QString& line : lines(file)) {
        for (const WordSpan& w : s.words(line))
            if (!s.check(line.mid(w.start, w.length)))
                wrong << line.mid(w.start, w.length);
        if (wrong.size() >= n)
            break;
    }
    wrong = wrong.mid(0, n);
    QElapsedTimer t;
    t.start();
    for (const QString& w : wrong)
        (void)s.suggest(w, 10);
    std::printf("suggestions: %.1f ms a word on average over %lld wrong words\n",
                wrong.isEmpty() ? 0.0 : double(t.elapsed()) / double(wrong.size()),
                qint64(wrong.size()));
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QStringList args = app.arguments().mid(1);
    if (args.size() == 2 && args[0] == QLatin1String("--library"))
        return library(args[1]);
    if (args.size() == 3 && args[0] == QLatin1String("--suggest"))
        return suggestions(args[1].toInt(), args[2]);
    QString out;
    if (args.size() == 3 && args[0] == QLatin1String("--out")) {
        out = args[1];
        args = args.mid(2);
    }
    if (args.size() != 1)
        return fail(QStringLiteral("usage: bench_spell [--out WORDS] FILE | --library FILE | "
                                   "--suggest N FILE"));
    msg::setHandler([](QWidget*, msg::Kind, const QString&, const QString&, msg::Buttons) {
        return QMessageBox::Ok;
    });

    QElapsedTimer t;
    t.start();
    TvumoRichEdit editor;
    editor.resize(800, 600);
    editor.show();
    QString error;
    if (!editor.loadFromFile(args[0], &error))
        return fail(error);
    const qint64 load = t.restart();

    QTemporaryDir program;
    TSpellDlg dlg(program.path() + QLatin1Char('/'));
    QStringList stops;
    auto* skip = dlg.findChild<QPushButton*>(QStringLiteral("BtnSkip"));
    QObject::connect(
        &dlg, &TSpellDlg::stopShown, skip,
        [&stops, skip](const QString& w) {
            stops << w;
            skip->click();
        },
        Qt::QueuedConnection);
    if (!dlg.checkEditor(&editor, English))
        return fail(QStringLiteral("no English dictionary"));
    const qint64 check = t.elapsed();
    std::printf("load %lld ms, check %lld ms (%lld stops), together %lld ms\n", qint64(load),
                qint64(check), qint64(stops.size()), qint64(load + check));
    if (!out.isEmpty()) {
        QFile f(out);
        if (!f.open(QIODevice::WriteOnly))
            return fail(f.errorString());
        for (const QString& w : stops)
            f.write(w.toUtf8() + '\n');
    }
    return 0;
}
