/*
 * Tests a spelling engine that uses hunspell dictionaries, and the check dialog built on it.
 * Spelling looks for a dictionary pair in the program's Dict folder before the system folder,
 * checks and suggests words, and keeps the user's own words in a .usr list that it reads, appends
 * to and reads again when files change. The first tests drive the engine directly, some against
 * the hunspell program itself. The dialog tests run TSpellDlg::checkEditor on a rich edit: a Stops
 * helper acts at each stop through the dialog's buttons, and a MessageRecorder catches every
 * message box, so nothing waits on a person. The last test goes through the main form's button,
 * language combo box and open documents.
 */
#include "app/mnform.h"
#include "app/startup.h"
#include "core/store.h"
#include "messagerecorder.h"
#include "words/documents.h"
#include "words/spelldlg.h"
#include "words/spelling.h"
#include "words/vumorichedit.h"
#include "words/wordspage.h"

#include <functional>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProcess>
#include <QPushButton>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTextCursor>
#include <QTimer>
#include <QToolButton>

using namespace vumo;
using test::MessageRecorder;

namespace
{

// Language indexes as spellLanguage and the language combo box take them. The languages rows use
// the same numbering for all eight, from 0 (Dutch) to 7 (Swedish).
constexpr int Dutch = 0, English = 1, German = 3, Norwegian = 5;

// Gives empty when the file cannot be opened.
QByteArray readFile(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void writeFile(const QString& path, const QByteArray& bytes)
{
    // Missing folders are made first. A failing QVERIFY here returns from this helper only; the
    // failure is still recorded.
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

QString systemFile(const char* code, const char* ext)
{
    // For example, systemFile("nb_NO", "dic") is the system dictionary folder followed by
    // "/nb_NO.dic".
    return systemDictionaryFolder() + '/' + QLatin1String(code) + '.' + QLatin1String(ext);
}

bool haveSystemDictionaries()
{
    // True only when each of the eight codes has both its .dic and its .aff.
    for (const char* code : {"nl", "en_US", "fr_FR", "de_DE", "it_IT", "nb_NO", "es_ES", "sv_SE"})
        if (!QFile::exists(systemFile(code, "dic")) || !QFile::exists(systemFile(code, "aff")))
            return false;
    return true;
}

// The words of a text, line by line, that the engine finds wrong.
QStringList misspelled(Spelling& s, const QString& text)
{
    // Lines are checked one at a time, so each WordSpan's offsets index into the line it came
    // from.
    QStringList out;
    for (const QString& line : text.split('\n'))
        for (const WordSpan& w : s.words(line))
            if (!s.check(line.mid(w.start, w.length)))
                out << line.mid(w.start, w.length);
    return out;
}

// A small dictionary of our own in a program folder's Dict.
void writeSmallDictionary(const QString& folder, const QByteArray& words)
{
    // The .aff holds only a character-set line. The .dct starts with its word count, taken as the
    // number of line ends: "house\n" writes "1\nhouse\n".
    writeFile(folder + "Dict/english.aff", "SET UTF-8\n");
    writeFile(folder + "Dict/english.dct", QByteArray::number(words.count('\n')) + '\n' + words);
}

// Acts on each stop of a check in turn, once its suggestions are shown, with the next
// action; stops with no action left are closed. A check left hanging is closed too.
class Stops : public QObject
{
public:
    using Action = std::function<void(TSpellDlg*)>;
    explicit Stops(TSpellDlg* d) : m_dlg(d)
    {
        // Each time suggestions are shown, the word is recorded and the next action is taken, or
        // Close once no actions are left.
        connect(d, &TSpellDlg::suggestionsShown, this, [this](const QString& w) {
            words << w;
            const Action a = actions.isEmpty() ? click("BtnClose") : actions.takeFirst();
            // The action runs queued, after the signal handler returns, so no button is clicked
            // from inside the code that sent the signal.
            QMetaObject::invokeMethod(
                this, [this, a] { a(m_dlg); }, Qt::QueuedConnection);
        });
        // A 60-second guard rejects a dialog that stops calling in, so a wrong expectation fails
        // the test instead of hanging it.
        m_guard.setSingleShot(true);
        m_guard.setInterval(60000);
        connect(&m_guard, &QTimer::timeout, this, [this] {
            qWarning("check left hanging");
            m_dlg->reject();
        });
        m_guard.start();
    }
    // Takes no part in later checks.
    void detach()
    {
        // Cuts every connection from the dialog to this object, so that another Stops on the same
        // dialog acts alone.
        m_dlg->disconnect(this);
        m_guard.stop();
    }
    static Action click(const char* button)
    {
        // The button is looked up by object name when the action runs, not when it is made.
        return [button](TSpellDlg* d) { d->findChild<QPushButton*>(button)->click(); };
    }
    // Every word at which a stop was shown, in order.
    QStringList words;
    QList<Action> actions;

private:
    TSpellDlg* m_dlg;
    QTimer m_guard;
};

// A text from the language's sentences, through the hunspell program's -l.
QStringList hunspellProgram(const char* code, const QString& text)
{
    QTemporaryDir dir;
    const QString file = dir.path() + "/text.txt";
    QFile f(file);
    if (!f.open(QIODevice::WriteOnly))
        return {};
    f.write(text.toUtf8());
    f.close();
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // C.UTF-8 makes hunspell read and print UTF-8, to match the file written above and the
    // decoding below.
    env.insert("LC_ALL", "C.UTF-8");
    p.setProcessEnvironment(env);
    // -d takes the dictionary path without its extension. -l prints each misspelled word on its
    // own line, in text order.
    p.start("hunspell", {"-d", systemDictionaryFolder() + '/' + QLatin1String(code), "-l", file});
    // A run longer than two minutes, like a file that cannot be written, gives an empty list.
    if (!p.waitForFinished(120000))
        return {};
    return QString::fromUtf8(p.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
}

} // namespace

// Slots run in their declared order: the first fifteen drive Spelling directly and the last five
// drive the dialog.
class TestSpelling : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void lookup_data();
    void lookup();
    void languages_data();
    void languages();
    void sameWordsAsHunspell_data();
    void sameWordsAsHunspell();
    void dictionaryCharacterSet();
    void userWordLists_data();
    void userWordLists();
    void addWritesTheListAndTheWordPassesNextTime();
    void addKeepsWhatTheListHeld();
    void brokenUserLists_data();
    void brokenUserLists();
    void brokenDictionaries_data();
    void brokenDictionaries();
    void readsAgainOnlyChangedFiles();

    void dialogTakesASuggestion();
    void dialogChangeAllSkipAllAndAdd();
    void dialogCloseRestoresTheSelection();
    void dialogKeepsPaintingThroughACleanText();
    void buttonChecksTheCurrentDocumentInTheChosenLanguage();
};

// -------------------------------------------------------------------------------------------
// Where the dictionary comes from.

void TestSpelling::lookup_data()
{
    QTest::addColumn<int>("language");
    QTest::addColumn<QStringList>("dictFiles"); // in the program's Dict folder
    QTest::addColumn<bool>("system");           // the system folder holds the dictionaries
    QTest::addColumn<QString>("expected");      // "dict", "system" or the message

    // %1 is filled in with the program folder, which ends in '/'.
    const QString englishMessage =
        "Can not find dictionary\r\n\"%1Dict/english.dct\"\r\nInstall hunspell-en-us, or put "
        "english.dct and english.aff in Dict.";
    // When both Dict and the system folder hold a dictionary, Dict wins.
    QTest::newRow("Dict first") << English << QStringList{"english.dct", "english.aff"} << true
                                << "dict";
    QTest::newRow("system next, no Dict folder") << English << QStringList{} << true << "system";
    // A pair needs both files; half a pair in Dict falls through to the system folder.
    QTest::newRow("a .dct without .aff does not count")
        << English << QStringList{"english.dct"} << true << "system";
    QTest::newRow("an .aff without .dct does not count")
        << English << QStringList{"english.aff"} << true << "system";
    QTest::newRow("neither") << English << QStringList{} << false << englishMessage;
    QTest::newRow("neither, .dct without .aff")
        << English << QStringList{"english.dct"} << false << englishMessage;
    // -1, no language chosen, takes English's file names and message.
    QTest::newRow("no language chosen is English")
        << -1 << QStringList{} << false << englishMessage;
    QTest::newRow("Norwegian: norwegia in Dict")
        << Norwegian << QStringList{"norwegia.dct", "norwegia.aff"} << true << "dict";
    // Dict files named "norwegian" do not count (only "norwegia" does), so nb_NO from the system
    // folder is used.
    QTest::newRow("Norwegian: nb_NO")
        << Norwegian << QStringList{"norwegian.dct", "norwegian.aff"} << true << "system";
    QTest::newRow("Norwegian: neither")
        << Norwegian << QStringList{} << false
        << "Can not find dictionary\r\n\"%1Dict/norwegia.dct\"\r\nInstall hunspell-no, or put "
           "norwegia.dct and norwegia.aff in Dict.";
    QTest::newRow("Dutch: neither")
        << Dutch << QStringList{} << false
        << "Can not find dictionary\r\n\"%1Dict/dutch.dct\"\r\nInstall hunspell-nl, or put "
           "dutch.dct and dutch.aff in Dict.";
}

void TestSpelling::lookup()
{
    QFETCH(int, language);
    QFETCH(QStringList, dictFiles);
    QFETCH(bool, system);
    QFETCH(QString, expected);
    QTemporaryDir program, sys;
    const QString folder = program.path() + '/';
    for (const QString& f : dictFiles)
        writeFile(folder + "Dict/" + f, f.endsWith(".dct") ? "1\nzorbly\n" : "SET UTF-8\n");
    const SpellLanguage& l = spellLanguage(language);
    if (system) {
        writeFile(sys.path() + '/' + l.code + ".dic", "1\nsystemword\n");
        writeFile(sys.path() + '/' + l.code + ".aff", "SET UTF-8\n");
    }
    const DictionaryFiles files = findDictionary(folder, language, sys.path());
    // The user list is always Dict/<name>.usr, whichever dictionary is found, or none.
    QCOMPARE(files.user, folder + "Dict/" + l.name + ".usr");
    Spelling s(folder, sys.path());
    QString error;
    const bool opened = s.open(language, &error);
    if (expected == "dict") {
        QCOMPARE(files.dic, folder + "Dict/" + l.name + ".dct");
        QCOMPARE(files.aff, folder + "Dict/" + l.name + ".aff");
        QVERIFY(opened);
        QVERIFY(s.check("zorbly"));
        // Only the Dict dictionary is loaded; it is not merged with the system one.
        QVERIFY(!s.check("systemword"));
    } else if (expected == "system") {
        QCOMPARE(files.dic, sys.path() + '/' + l.code + ".dic");
        QCOMPARE(files.aff, sys.path() + '/' + l.code + ".aff");
        QVERIFY(opened);
        QVERIFY(s.check("systemword"));
    } else {
        QVERIFY(!files.found());
        QVERIFY(!opened);
        // missingDictionaryMessage and open's error give the same text, with the program folder
        // filled in.
        QCOMPARE(missingDictionaryMessage(files, language), expected.arg(folder));
        QCOMPARE(error, expected.arg(folder));
    }
}

// -------------------------------------------------------------------------------------------
// The eight languages with the system's dictionaries.

void TestSpelling::languages_data()
{
    QTest::addColumn<int>("language");
    QTest::addColumn<QString>("clean");
    QTest::addColumn<QString>("wrong");
    QTest::addColumn<QStringList>("expected");
    QTest::newRow("dutch") << 0 << "Het huis staat aan de rivier en de kinderen spelen in de tuin."
                           << "Het huiss staat aan de rivierr en de kinderen spelen."
                           << QStringList{"huiss", "rivierr"};
    QTest::newRow("english") << 1 << "The children play in the garden near the river."
                             << "The chlidren play in the gadren near the river."
                             << QStringList{"chlidren", "gadren"};
    QTest::newRow("french") << 2 << "Les enfants jouent dans le jardin près de la rivière."
                            << "Les enfnats jouent dans le jrdin près de la rivière."
                            << QStringList{"enfnats", "jrdin"};
    QTest::newRow("german") << 3 << "Die Kinder spielen im Garten neben dem Fluss."
                            << "Die Kindr spielen im Gartn neben dem Fluss."
                            << QStringList{"Kindr", "Gartn"};
    QTest::newRow("italian") << 4 << "I bambini giocano nel giardino vicino al fiume."
                             << "I bambnii giocano nel giardnio vicino al fiume."
                             << QStringList{"bambnii", "giardnio"};
    QTest::newRow("norwegian") << 5 << "Barna leker i hagen ved elven, og blåbærene er søte."
                               << "Barna lekerr i hagne ved elven, og blåbærne er søte."
                               << QStringList{"lekerr", "hagne", "blåbærne"};
    QTest::newRow("spanish") << 6 << "Los niños juegan en el jardín cerca del río."
                             << "Los nioñs juegan en el jradín cerca del río."
                             << QStringList{"nioñs", "jradín"};
    QTest::newRow("swedish") << 7 << "Barnen leker i trädgården vid floden."
                             << "Barnen lekr i trädgårdne vid floden."
                             << QStringList{"lekr", "trädgårdne"};
}

void TestSpelling::languages()
{
    if (!haveSystemDictionaries())
        QSKIP("the eight hunspell dictionaries are not installed");
    QFETCH(int, language);
    QFETCH(QString, clean);
    QFETCH(QString, wrong);
    QFETCH(QStringList, expected);
    QTemporaryDir program;
    // An empty program folder has no Dict, so the system dictionaries are used.
    Spelling s(program.path() + '/');
    QString error;
    QVERIFY2(s.open(language, &error), qPrintable(error));
    QCOMPARE(s.files().dic, systemFile(spellLanguage(language).code, "dic"));
    QCOMPARE(misspelled(s, clean), QStringList());
    QCOMPARE(misspelled(s, wrong), expected);
    // The first suggestion for each wrong word is a word the dictionary knows.
    for (const QString& w : expected) {
        const QStringList sug = s.suggest(w);
        // A wrong word gets between one and ten suggestions, and the first of them must pass a
        // check itself.
        QVERIFY2(!sug.isEmpty() && sug.size() <= 10, qPrintable(w));
        QVERIFY2(s.check(sug.first()), qPrintable(sug.first()));
    }
}

void TestSpelling::sameWordsAsHunspell_data()
{
    QTest::addColumn<int>("language");
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("text");
    // The lines mix contractions, curly apostrophes, hyphens, mail addresses, links, paths,
    // numbers and other scripts. Word splitting and checking must therefore give hunspell -l's
    // wrong words exactly, in the same order.
    QTest::newRow("en_US")
        << English << "en_US"
        << "Don't stop: it's the chlidren’s gadren, isn't it? Mother-in-law e-mail U.S. etc.\n"
           "Write to ann@exmaple.org or see http://www.exmaple.org/wrld and /usr/shrae/wrld.\n"
           "abc123 3.5 km 1st 2nd 'quoted' ’tis O’Neil rock'n'roll wrld: tst. x:y wrld!tst\n"
           "Ünïcödé naïve café façade Schrödinger élan ὀδυσσεύς Привет 日本語 wrld\n"
           "\tTabs\tand  double  spaces teh end";
    QTest::newRow("de_DE")
        << German << "de_DE"
        << "Ich habe heute die Haus-Tür und das Donaudampfschiff gesehen, zb. Strasse.\n"
           "Die Straße ist lang; z.B. Bindestrich- und -wort, falsh geschrieben: Kindr.\n"
           "Schreiben Sie an anna@beispeil.de oder https://beispeil.de/Wrot, 3,5 km/h.\n"
           "Äpfel, Öfen, Übermut – „Anführungszeichen“ und ‚einfache‘ Gänsefüßchen.";
    QTest::newRow("nb_NO")
        << Norwegian << "nb_NO"
        << "Jeg heter Ola og bor i Oslo, blåbær og øl er godt, men ordd er feil.\n"
           "Skriv til ola@eksempel.no eller https://eksempel.no/sidee, 3,5 km.\n"
           "Hun sa: «Æ, Ø og Å er bokstaver» – naïve café, det er'kke lett.\n"
           "Barnehagen, fotballkampen og sjokoladekake; lekerr hagne.";
}

void TestSpelling::sameWordsAsHunspell()
{
    if (QStandardPaths::findExecutable("hunspell").isEmpty())
        QSKIP("the hunspell program is not installed");
    QFETCH(int, language);
    QFETCH(QString, code);
    QFETCH(QString, text);
    if (!QFile::exists(systemFile(code.toLatin1().constData(), "dic")))
        QSKIP("the dictionary is not installed");
    QTemporaryDir program;
    Spelling s(program.path() + '/');
    QString error;
    QVERIFY2(s.open(language, &error), qPrintable(error));
    const QStringList ours = misspelled(s, text);
    // At least four findings are required, so two empty lists cannot pass.
    QVERIFY(ours.size() >= 4);
    QCOMPARE(ours, hunspellProgram(code.toLatin1().constData(), text));
}

void TestSpelling::dictionaryCharacterSet()
{
    if (!QFile::exists(systemFile("nb_NO", "dic")))
        QSKIP("hunspell-no is not installed");
    QTemporaryDir program;
    Spelling s(program.path() + '/');
    QString error;
    QVERIFY2(s.open(Norwegian, &error), qPrintable(error));
    // The Norwegian system dictionary declares ISO8859-1, yet "blåbær" passes and is offered as a
    // suggestion.
    QCOMPARE(s.encoding(), "ISO8859-1");
    QVERIFY(s.check("blåbær"));
    QVERIFY(s.suggest("blåbærr").contains("blåbær"));
    // A word the Latin-1 dictionary cannot hold is wrong, not cut short.
    QVERIFY(!s.check("Łódź"));
    // Ł has no Latin-1 form. If it were dropped, "blåbærŁ" would read as "blåbær" and pass.
    QVERIFY(!s.check("blåbærŁ"));
    QCOMPARE(s.suggest("Łódź"), QStringList());
    // Our own words are not bound to the dictionary's character set.
    s.skipAll("Łódź");
    QVERIFY(s.check("Łódź"));
}

// -------------------------------------------------------------------------------------------
// The user's words.

void TestSpelling::userWordLists_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QStringList>("pass");
    QTest::addColumn<QStringList>("fail");
    // Blank lines and surrounding spaces are ignored. A capitalised entry passes in capitals too
    // but not in lower case, and ß is not folded to ss, so "Grüsslix" fails.
    QTest::newRow("UTF-8") << QByteArray("Vumoffice\nGr\xc3\xbc\xc3\x9flix\n\n  Zorbly  \n")
                           << QStringList{"Vumoffice", "Grüßlix", "Zorbly", "VUMOFFICE"}
                           << QStringList{"vumoffice", "Vumofice", "Grüsslix"};
    // These bytes are not valid UTF-8 and are read as Windows-1252, with \xfc as ü and \xdf as ß.
    // CR LF ends and a last line without an end both work, and a lower-case entry passes
    // capitalised and in capitals.
    QTest::newRow("Windows-1252, CR LF")
        << QByteArray("Gr\xfc\xdflix\r\n\x93quotedword\r\nzorbly")
        << QStringList{"Grüßlix", "zorbly", "Zorbly", "ZORBLY"} << QStringList{"Grusslix"};
    // The byte order mark is stripped, so the first word is "zorbly".
    QTest::newRow("UTF-8 with a byte order mark")
        << QByteArray("\xef\xbb\xbfzorbly\n") << QStringList{"zorbly"} << QStringList{};
    QTest::newRow("empty") << QByteArray() << QStringList{} << QStringList{"zorbly"};
}

void TestSpelling::userWordLists()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QStringList, pass);
    QFETCH(QStringList, fail);
    QTemporaryDir program;
    const QString folder = program.path() + '/';
    writeSmallDictionary(folder, "house\n");
    writeFile(folder + "Dict/english.usr", bytes);
    Spelling s(folder);
    QString error;
    QVERIFY2(s.open(English, &error), qPrintable(error));
    // None of these lists gives a warning.
    QCOMPARE(s.userWarning(), QString());
    for (const QString& w : pass)
        QVERIFY2(s.check(w), qPrintable(w));
    for (const QString& w : fail)
        QVERIFY2(!s.check(w), qPrintable(w));
    // User words come on top of the dictionary's own words.
    QVERIFY(s.check("house"));
}

void TestSpelling::addWritesTheListAndTheWordPassesNextTime()
{
    if (!QFile::exists(systemFile("en_US", "dic")))
        QSKIP("hunspell-en-us is not installed");
    QTemporaryDir program;
    const QString folder = program.path() + '/';
    // No Dict folder exists at first, and opening with the system dictionary makes none.
    QVERIFY(!QFileInfo::exists(folder + "Dict"));
    {
        Spelling s(folder);
        QString error;
        QVERIFY(s.open(English, &error));
        QVERIFY(!QFileInfo::exists(folder + "Dict")); // reading makes nothing
        QVERIFY(!s.check("Vumoffice"));
        // With no list yet, adding creates Dict and the list in UTF-8 with \n line ends.
        QVERIFY2(s.addUserWord("Vumoffice", &error), qPrintable(error));
        QVERIFY2(s.addUserWord("Grüßlix", &error), qPrintable(error));
        QVERIFY(s.check("Vumoffice"));
    }
    // Read after the first engine is gone. A second engine that opens the same folder gets both
    // words.
    QCOMPARE(readFile(folder + "Dict/english.usr"),
             QByteArray("Vumoffice\nGr\xc3\xbc\xc3\x9flix\n"));
    Spelling next(folder);
    QString error;
    QVERIFY(next.open(English, &error));
    QVERIFY(next.check("Vumoffice"));
    QVERIFY(next.check("Grüßlix"));
    QVERIFY(!next.check("Vumofice"));
}

void TestSpelling::addKeepsWhatTheListHeld()
{
    QTemporaryDir program;
    const QString folder = program.path() + '/';
    writeSmallDictionary(folder, "house\n");
    const QString usr = folder + "Dict/english.usr";
    // Windows-1252 stays Windows-1252 while the word fits, line ends kept.
    writeFile(usr, "Gr\xfc\xdflix\r\nzorbly");
    Spelling s(folder);
    QString error;
    QVERIFY(s.open(English, &error));
    // "café" fits Windows-1252 (é as \xe9). The last line first gets its missing CR LF, then the
    // new word follows in the same style.
    QVERIFY(s.addUserWord("café", &error));
    QCOMPARE(readFile(usr), QByteArray("Gr\xfc\xdflix\r\nzorbly\r\ncaf\xe9\r\n"));
    // A word Windows-1252 cannot hold turns the whole list into UTF-8.
    QVERIFY(s.addUserWord("Łódź", &error));
    QCOMPARE(readFile(usr), QByteArray("Gr\xc3\xbc\xc3\x9flix\r\nzorbly\r\ncaf\xc3\xa9\r\n"
                                       "\xc5\x81\xc3\xb3\x64\xc5\xba\r\n"));
    // Words another program wrote meanwhile stay in the list.
    QFile f(usr);
    QVERIFY(f.open(QIODevice::Append));
    f.write("outsideword\r\n");
    f.close();
    // The list on disk is taken into account when adding, so a word appended by another writer
    // stays in the file and then passes.
    QVERIFY(s.addUserWord("lastword", &error));
    QVERIFY(readFile(usr).endsWith("\xc5\xba\r\noutsideword\r\nlastword\r\n"));
    QVERIFY(s.check("outsideword"));
}

void TestSpelling::brokenUserLists_data()
{
    QTest::addColumn<QString>("kind");
    QTest::newRow("not a word list") << "junk";
    QTest::newRow("unreadable (a folder)") << "folder";
}

void TestSpelling::brokenUserLists()
{
    QFETCH(QString, kind);
    QTemporaryDir program;
    const QString folder = program.path() + '/';
    writeSmallDictionary(folder, "house\n");
    const QString usr = folder + "Dict/english.usr";
    // The length is given as 10 because the bytes hold NULs.
    const QByteArray junk("\x00\x01\x02zorbly\x00\xff\xfe", 10);
    if (kind == "junk")
        writeFile(usr, junk);
    else
        QVERIFY(QDir().mkpath(usr));
    Spelling s(folder);
    QString error;
    QVERIFY(s.open(English, &error));
    // Opening still succeeds, and the warning names the list's path.
    QVERIFY(s.userWarning().contains(usr));
    QVERIFY(!s.check("zorbly"));
    // Adding keeps the word for this run and leaves the file as it was.
    QVERIFY(!s.addUserWord("Vumoffice", &error));
    QVERIFY(error.contains(usr));
    QVERIFY(s.check("Vumoffice"));
    if (kind == "junk")
        QCOMPARE(readFile(usr), junk);
    else
        QVERIFY(QFileInfo(usr).isDir());
    // The dialog says so and still checks.
    MessageRecorder boxes;
    TvumoRichEdit editor;
    editor.setPlainText("house");
    TSpellDlg dlg(folder);
    // The check still succeeds. "house" is in the dictionary, so there is no stop, only the
    // warning box and then the completion box.
    QVERIFY(dlg.checkEditor(&editor, English));
    QCOMPARE(boxes.texts().size(), 2);
    QCOMPARE(boxes.texts().first(), s.userWarning());
    QCOMPARE(boxes.texts().last(), "The spelling check is complete.");
}

void TestSpelling::brokenDictionaries_data()
{
    QTest::addColumn<QByteArray>("dct");
    QTest::addColumn<QByteArray>("aff");
    QTest::addColumn<QString>("problem"); // empty: it loads
    QTest::newRow("empty word list") << QByteArray() << QByteArray("SET UTF-8\n") << "is empty";
    QTest::newRow("empty affix file") << QByteArray("1\nhouse\n") << QByteArray() << "is empty";
    // The length is given as 12 because the bytes hold NULs.
    QTest::newRow("binary word list")
        << QByteArray("\x7f"
                      "ELF\x02\x01\x00\x00junk",
                      12)
        << QByteArray("SET UTF-8\n") << "is not a Hunspell dictionary";
    QTest::newRow("binary affix file")
        << QByteArray("1\nhouse\n") << QByteArray("SET\x00\x01\xff", 6)
        << "is not a Hunspell dictionary";
    QTest::newRow("no word count") << QByteArray("house\nmouse\n") << QByteArray("SET UTF-8\n")
                                   << "first line must be the number of words";
    // "folder" tells the test to make a folder at the .dct path instead of writing a file.
    QTest::newRow("unreadable (a folder)")
        << QByteArray("folder") << QByteArray("SET UTF-8\n") << "cannot be read";
    // Bad lines are passed over in both of these rows: the files load, "house" passes and "mouse"
    // does not.
    QTest::newRow("text junk in the affix file")
        << QByteArray("1\nhouse\n")
        << QByteArray("SFX A Y 1\nSFX A 0 s [^\nPFX\nREP x\nSET UTF-8\nTRY \xff\xfe\nMAP 9\n")
        << "";
    QTest::newRow("text junk in the word list") << QByteArray("3\nhouse\n/////\nab/\xff\xfe/"
                                                              "9999999999\n")
                                                << QByteArray("SET UTF-8\n") << "";
    // A character set that cannot be converted here.
    QTest::newRow("unknown character set")
        << QByteArray("1\nhouse\n") << QByteArray("SET NO-SUCH-SET-9\n") << "cannot be read here";
}

void TestSpelling::brokenDictionaries()
{
    QFETCH(QByteArray, dct);
    QFETCH(QByteArray, aff);
    QFETCH(QString, problem);
    QTemporaryDir program;
    const QString folder = program.path() + '/';
    const QString dctPath = folder + "Dict/english.dct";
    if (dct == "folder")
        QVERIFY(QDir().mkpath(dctPath));
    else
        writeFile(dctPath, dct);
    writeFile(folder + "Dict/english.aff", aff);
    Spelling s(folder);
    QString error;
    const bool opened = s.open(English, &error);
    if (problem.isEmpty()) {
        QVERIFY2(opened, qPrintable(error));
        QVERIFY(s.check("house"));
        QVERIFY(!s.check("mouse"));
        return;
    }
    QVERIFY(!opened);
    QVERIFY2(error.contains(problem), qPrintable(error));
    // The error names which file failed, under Dict/english..
    QVERIFY(error.contains(folder + "Dict/english."));
    // The dialog shows the message, and the document stays as it was.
    MessageRecorder boxes;
    TvumoRichEdit editor;
    editor.setPlainText("house mouse");
    TSpellDlg dlg(folder);
    QVERIFY(!dlg.checkEditor(&editor, English));
    // The dialog shows only the open error and returns false, without changing the text or adding
    // an undo step.
    QCOMPARE(boxes.texts(), QStringList{error});
    QCOMPARE(editor.toPlainText(), "house mouse");
    QVERIFY(!editor.document()->isUndoAvailable());
}

void TestSpelling::readsAgainOnlyChangedFiles()
{
    QTemporaryDir program;
    const QString folder = program.path() + '/';
    writeSmallDictionary(folder, "house\n");
    Spelling s(folder);
    QString error;
    QVERIFY(s.open(English, &error));
    QVERIFY(!s.check("mouse"));
    // A changed word list is read again at the next open.
    writeSmallDictionary(folder, "house\nmouse\n");
    QFile dct(folder + "Dict/english.dct");
    QVERIFY(dct.open(QIODevice::ReadWrite));
    // The time is moved 5 seconds ahead so the rewritten file's modification time differs from the
    // one read, even when both writes fall within one second.
    QVERIFY(dct.setFileTime(QDateTime::currentDateTime().addSecs(5),
                            QFileDevice::FileModificationTime));
    dct.close();
    QVERIFY(s.open(English, &error));
    QVERIFY(s.check("mouse"));
    // So is the user's list; skipped words last until the next open.
    s.skipAll("skipped");
    QVERIFY(s.check("skipped"));
    // A list that appears after the last open counts as a change too.
    writeFile(folder + "Dict/english.usr", "fromoutside\n");
    QVERIFY(s.open(English, &error));
    QVERIFY(s.check("fromoutside"));
    // Words from skipAll do not survive the reopen.
    QVERIFY(!s.check("skipped"));
    // Another language between two checks gives its own dictionary.
    if (QFile::exists(systemFile("de_DE", "dic"))) {
        QVERIFY(s.open(German, &error));
        QVERIFY(s.check("Straße"));
        QVERIFY(!s.check("mouse"));
        QVERIFY(s.open(English, &error));
        QVERIFY(s.check("mouse"));
        QVERIFY(!s.check("Straße"));
    }
}

// -------------------------------------------------------------------------------------------
// The dialog.

void TestSpelling::dialogTakesASuggestion()
{
    if (!QFile::exists(systemFile("en_US", "dic")))
        QSKIP("hunspell-en-us is not installed");
    QTemporaryDir program;
    MessageRecorder boxes;
    TvumoRichEdit editor;
    editor.setPlainText("The chlidren play in the garden.");
    // The undo stack starts empty, so the undo checks below see only the dialog's edits.
    editor.document()->clearUndoRedoStacks();
    TSpellDlg dlg(program.path() + '/');
    Stops stops(&dlg);
    QStringList shown;
    int selectedAt = -1;
    // At the first stop: collect the suggestions shown, check that the word is selected in the
    // editor, then pick "children", which fills Change To.
    stops.actions << [&](TSpellDlg* d) {
        auto* list = d->findChild<QListWidget*>("LstSuggestions");
        for (int i = 0; i < list->count(); ++i)
            shown << list->item(i)->text();
        QCOMPARE(d->findChild<QLabel*>("LblWord")->text(), "chlidren");
        QCOMPARE(editor.textCursor().selectedText(), "chlidren");
        selectedAt = editor.textCursor().selectionStart();
        list->setCurrentRow(int(shown.indexOf("children")));
        QCOMPARE(d->findChild<QLineEdit*>("EdtChangeTo")->text(), "children");
        d->findChild<QPushButton*>("BtnChange")->click();
    };
    QVERIFY(dlg.checkEditor(&editor, English));
    QCOMPARE(stops.words, QStringList{"chlidren"});
    QVERIFY(shown.contains("children"));
    QVERIFY(shown.size() <= 10);
    // "The " is four characters long, so the word starts at 4.
    QCOMPARE(selectedAt, 4);
    QCOMPARE(editor.toPlainText(), "The children play in the garden.");
    QCOMPARE(boxes.texts(), QStringList{"The spelling check is complete."});
    QCOMPARE(dlg.windowTitle(), "Spell Check");
    QCOMPARE(dlg.findChild<QPushButton*>("BtnChangeAll")->text(), "Change A&ll");
    // One undo takes the change back.
    editor.undo();
    QCOMPARE(editor.toPlainText(), "The chlidren play in the garden.");
    QVERIFY(!editor.document()->isUndoAvailable());
}

void TestSpelling::dialogChangeAllSkipAllAndAdd()
{
    if (!QFile::exists(systemFile("de_DE", "dic")))
        QSKIP("hunspell-de-de is not installed");
    QTemporaryDir program;
    const QString folder = program.path() + '/';
    // Yes is the answer until the second action changes it for one box.
    MessageRecorder boxes(QMessageBox::Yes);
    TvumoRichEdit editor;
    // "Hauss" appears three times over two lines. Change All fixes every one, so the check stops
    // at it only once.
    editor.setPlainText("Das Hauss und das Hauss hier.\nVumoffice ist gut, Blubbx und Blubbx "
                        "hier.\nNoch ein Hauss hier, Zorbel bleibt.");
    editor.document()->clearUndoRedoStacks();
    TSpellDlg dlg(folder);
    Stops stops(&dlg);
    QString title, changeText;
    stops.actions << [&](TSpellDlg* d) {
        title = d->windowTitle();
        changeText = d->findChild<QPushButton*>("BtnChange")->text();
        auto* to = d->findChild<QLineEdit*>("EdtChangeTo");
        to->clear();
        QTest::keyClicks(to, "Haus");
        d->findChild<QPushButton*>("BtnChangeAll")->click();
    };
    stops.actions << [&](TSpellDlg* d) {
        // Asked first, answered No: the dialog stays on the word.
        boxes.setAnswer(QMessageBox::No);
        // With the answer No, nothing is added and the dialog stays on the same word.
        d->findChild<QPushButton*>("BtnAdd")->click();
        QCOMPARE(d->currentWord(), "Vumoffice");
        boxes.setAnswer(QMessageBox::Yes);
        d->findChild<QPushButton*>("BtnAdd")->click();
    };
    // Skip All at "Blubbx" lets its second occurrence pass.
    stops.actions << Stops::click("BtnSkipAll");
    stops.actions << Stops::click("BtnSkip");
    QVERIFY(dlg.checkEditor(&editor, German));
    // "Vumoffice" appears once: after the No answer the suggestions were not shown again.
    QCOMPARE(stops.words, (QStringList{"Hauss", "Vumoffice", "Blubbx", "Zorbel"}));
    QCOMPARE(title, "Rechtschreibprüfung");
    QCOMPARE(changeText, "Ä&ndern");
    QCOMPARE(editor.toPlainText(), "Das Haus und das Haus hier.\nVumoffice ist gut, Blubbx und "
                                   "Blubbx hier.\nNoch ein Haus hier, Zorbel bleibt.");
    QCOMPARE(boxes.texts(), (QStringList{"„Vumoffice“ zum Benutzerwörterbuch hinzufügen?",
                                         "„Vumoffice“ zum Benutzerwörterbuch hinzufügen?",
                                         "Die Rechtschreibprüfung ist abgeschlossen."}));
    QCOMPARE(boxes.boxes().first().kind, msg::Kind::Confirmation);
    // Only the Yes answer wrote the word to the German list.
    QCOMPARE(readFile(folder + "Dict/german.usr"), QByteArray("Vumoffice\n"));
    // Change All is one step to undo.
    editor.undo();
    QCOMPARE(editor.toPlainText(), "Das Hauss und das Hauss hier.\nVumoffice ist gut, Blubbx und "
                                   "Blubbx hier.\nNoch ein Hauss hier, Zorbel bleibt.");
    QVERIFY(!editor.document()->isUndoAvailable());
    // Next time the added word passes and skipped words are asked again.
    Stops again(&dlg);
    again.actions << Stops::click("BtnSkip") << Stops::click("BtnSkip") << Stops::click("BtnSkip")
                  << Stops::click("BtnSkip") << Stops::click("BtnSkip") << Stops::click("BtnSkip");
    stops.detach();
    QVERIFY(dlg.checkEditor(&editor, German));
    // The undo brought back all three "Hauss", Skip All lasted only one check, and the added
    // "Vumoffice" now passes.
    QCOMPARE(again.words, (QStringList{"Hauss", "Hauss", "Blubbx", "Blubbx", "Hauss", "Zorbel"}));
}

void TestSpelling::dialogCloseRestoresTheSelection()
{
    if (!QFile::exists(systemFile("en_US", "dic")))
        QSKIP("hunspell-en-us is not installed");
    QTemporaryDir program;
    MessageRecorder boxes;
    TvumoRichEdit editor;
    editor.setPlainText("One teh two wrld three tset.");
    QTextCursor c(editor.document());
    c.setPosition(0);
    c.setPosition(3, QTextCursor::KeepAnchor);
    // "One" is selected before the check starts.
    editor.setTextCursor(c);
    editor.document()->clearUndoRedoStacks();
    TSpellDlg dlg(program.path() + '/');
    Stops stops(&dlg);
    stops.actions << [](TSpellDlg* d) {
        d->findChild<QLineEdit*>("EdtChangeTo")->setText("the");
        d->findChild<QPushButton*>("BtnChange")->click();
    };
    // Change to the word itself changes nothing.
    stops.actions << [](TSpellDlg* d) {
        d->findChild<QLineEdit*>("EdtChangeTo")->setText("wrld");
        d->findChild<QPushButton*>("BtnChange")->click();
    };
    // The third stop, "tset", closes the dialog before the check ends.
    stops.actions << Stops::click("BtnClose");
    QVERIFY(dlg.checkEditor(&editor, English));
    QCOMPARE(stops.words, (QStringList{"teh", "wrld", "tset"}));
    QCOMPARE(editor.toPlainText(), "One the two wrld three tset.");
    // Closing puts back the selection held before the check, anchor included.
    QCOMPARE(editor.textCursor().selectedText(), "One");
    QCOMPARE(editor.textCursor().anchor(), 0);
    QVERIFY(!dlg.isVisible());
    // Closed before the end: no completion message.
    QCOMPARE(boxes.texts(), QStringList());
    // One undo reverses "teh" to "the". None is left afterwards, so changing "wrld" to itself
    // added no step.
    editor.undo();
    QCOMPARE(editor.toPlainText(), "One teh two wrld three tset.");
    QVERIFY(!editor.document()->isUndoAvailable());
}

void TestSpelling::dialogKeepsPaintingThroughACleanText()
{
    if (!QFile::exists(systemFile("en_US", "dic")))
        QSKIP("hunspell-en-us is not installed");
    QTemporaryDir program;
    MessageRecorder boxes;
    TvumoRichEdit editor;
    QString text;
    // 30000 clean lines put the one wrong word far from the start.
    for (int i = 0; i < 30000; ++i)
        text += QString("Paragraph %1 holds the same plain words again and again for a while, "
                        "without a single mistake in any of them.\n")
                    .arg(i);
    editor.setPlainText(text + "The lsat one.");
    TSpellDlg dlg(program.path() + '/');
    // Seen from the event loop while the clean paragraphs are searched: the dialog is up and
    // says it is checking.
    bool sawSearching = false;
    QTimer tick;
    // A 1 ms timer fires only while the event loop is served during the search. It then sees the
    // dialog up, with no current word and "Checking…" shown.
    QObject::connect(&tick, &QTimer::timeout, [&] {
        if (dlg.isVisible() && dlg.currentWord().isEmpty() &&
            dlg.findChild<QLabel*>("LblWord")->text() == "Checking…")
            sawSearching = true;
    });
    tick.start(1);
    Stops stops(&dlg);
    stops.actions << Stops::click("BtnSkip");
    QVERIFY(dlg.checkEditor(&editor, English));
    QCOMPARE(stops.words, QStringList{"lsat"});
    QVERIFY(sawSearching);
    QCOMPARE(boxes.texts(), QStringList{"The spelling check is complete."});
}

void TestSpelling::buttonChecksTheCurrentDocumentInTheChosenLanguage()
{
    if (!haveSystemDictionaries())
        QSKIP("the eight hunspell dictionaries are not installed");
    QTemporaryDir dir;
    const QString folder = dir.path() + '/';
    // A fresh data store in the temporary folder gives the session something to start from.
    Store::createFresh(folder + "Data");
    VumoSession session(folder);
    QVERIFY(session.start());
    session.form->show();
    Documents* docs = session.form->documents;
    QVERIFY(docs);
    auto* button = session.form->findChild<QToolButton*>("WpBtnSpellCk");
    QVERIFY(button->isEnabled());
    QCOMPARE(button->toolTip(), "Spell Check");
    // The first document gets text, then a new document becomes current; only the new one must be
    // checked.
    QTest::keyClicks(docs->current(), "first document");
    docs->WpBtnFileNewClick();
    QTest::keyClicks(docs->current(), "Die Kindr spielen.");
    // The combo box index is the language index, here German.
    session.form->ui.MnComboBoxLang->setCurrentIndex(German);

    MessageRecorder boxes;
    QStringList words;
    QString dictionary;
    // A zero timer is queued before the click, so it fires from the event loop that runs during
    // the check, once the dialog exists. It attaches a Stops, and when the dialog finishes it
    // copies the words and the dictionary used before the Stops is deleted.
    auto run = [&](QList<Stops::Action> actions) {
        words.clear();
        QTimer::singleShot(0, [&, actions] {
            auto* dlg = session.form->findChild<TSpellDlg*>("SpellDlg1");
            // With no dialog yet, nothing is attached and words stays empty.
            if (!dlg)
                return;
            auto* stops = new Stops(dlg);
            stops->actions = actions;
            QObject::connect(dlg, &QDialog::finished, stops, [stops, &words, &dictionary, dlg] {
                words = stops->words;
                dictionary = dlg->engine()->files().dic;
                stops->deleteLater();
            });
        });
        button->click();
    };
    run({Stops::click("BtnSkip")});
    auto* dlg = session.form->findChild<TSpellDlg*>("SpellDlg1");
    QVERIFY(dlg);
    // The dialog is found by the name "SpellDlg1" as a child of the main form, and shares the
    // session's program folder.
    QCOMPARE(dlg->parent(), session.form);
    QCOMPARE(dlg->engine()->programFolder(), folder);
    QCOMPARE(words, QStringList{"Kindr"});
    QCOMPARE(dictionary, systemFile("de_DE", "dic"));
    QCOMPARE(dlg->windowTitle(), "Rechtschreibprüfung");
    QCOMPARE(docs->current()->toPlainText(), "Die Kindr spielen.");
    QCOMPARE(boxes.texts(), QStringList{"Die Rechtschreibprüfung ist abgeschlossen."});

    // Norwegian: Dict/norwegia.* when present, else nb_NO, else the message.
    session.form->ui.MnComboBoxLang->setCurrentIndex(Norwegian);
    // The first stop under nb_NO is "Kindr" again. Close ends the check there.
    run({Stops::click("BtnClose")});
    QCOMPARE(words, QStringList{"Kindr"});
    QCOMPARE(dictionary, systemFile("nb_NO", "dic"));
    QCOMPARE(dlg->windowTitle(), "Stavekontroll");
    // A Norwegian pair in Dict that knows only "Die" and "spielen" is now found before nb_NO.
    writeFile(folder + "Dict/norwegia.aff", "SET UTF-8\n");
    writeFile(folder + "Dict/norwegia.dct", "2\nDie\nspielen\n");
    run({Stops::click("BtnSkip")});
    QCOMPARE(words, QStringList{"Kindr"});
    QCOMPARE(dictionary, folder + "Dict/norwegia.dct");
    // Without the .aff the Dict pair no longer counts, and with an empty system folder neither
    // dictionary is found.
    QFile::remove(folder + "Dict/norwegia.aff");
    QTemporaryDir noSystem;
    // The next click uses this same dialog, so the engine changed here is the one it opens.
    dlg->engine()->setSystemFolder(noSystem.path());
    boxes.clear();
    button->click();
    QCOMPARE(boxes.texts(),
             QStringList{"Can not find dictionary\r\n\"" + folder +
                         "Dict/norwegia.dct\"\r\nInstall hunspell-no, or put norwegia.dct and "
                         "norwegia.aff in Dict."});
    // Only the message is shown; the dialog never appears.
    QVERIFY(!dlg->isVisible());
}

QTEST_MAIN(TestSpelling)
#include "tst_spelling.moc"
