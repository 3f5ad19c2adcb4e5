// Spelling: the Hunspell dictionary of an interface language, the user's own word list, and
// the words of a text as the hunspell program splits them. No windows here; the dialog that
// walks a document is TSpellDlg.
#pragma once

#include <memory>
#include <QByteArray>
#include <QDateTime>
#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>
#include <vector>

namespace vumo
{

// A language of the main window's language box and its dictionary.
struct SpellLanguage {
    const char* name;    // "dutch": Dict/<name>.dct, .aff and .usr beside the program
    const char* code;    // "nl": the system dictionary <code>.dic and .aff
    const char* package; // "hunspell-nl": the Debian package of the system dictionary
};

constexpr int SpellLanguageCount = 8;
// The language at an index of the language box; English when the box has no entry chosen
// (or any index out of range).
const SpellLanguage& spellLanguage(int index);
int spellLanguageIndex(int index);

// Where the Debian dictionaries are installed.
QString systemDictionaryFolder();

// The files of a language's dictionary: the program's Dict folder first, then the system
// folder. A .dct without its .aff (or a .dic without its .aff) does not count.
struct DictionaryFiles {
    QString dic;    // the word list: Dict/<name>.dct or <system>/<code>.dic; empty: none
    QString aff;    // its affix file
    QString user;   // Dict/<name>.usr, whether it exists or not
    QString wanted; // Dict/<name>.dct, named by the message when nothing is found
    bool found() const { return !dic.isEmpty(); }
};
DictionaryFiles findDictionary(const QString& programFolder, int language,
                               const QString& systemFolder = systemDictionaryFolder());

// "Can not find dictionary\r\n"<wanted>"\r\nInstall hunspell-nl, or put dutch.dct and
// dutch.aff in Dict."
QString missingDictionaryMessage(const DictionaryFiles& files, int language);

// A word of a paragraph: its first UTF-16 offset and its length.
struct WordSpan {
    int start = 0;
    int length = 0;
    bool operator==(const WordSpan&) const = default;
};

// One loaded dictionary (defined in spelling.cpp).
class LoadedDictionary;

class Spelling
{
public:
    explicit Spelling(const QString& programFolder,
                      const QString& systemFolder = systemDictionaryFolder());
    ~Spelling();
    Spelling(const Spelling&) = delete;
    Spelling& operator=(const Spelling&) = delete;

    QString programFolder() const { return m_folder; }
    void setSystemFolder(const QString& folder) { m_system = folder; }

    // Makes the dictionary of a language current, reading its files only when they changed
    // since they were last read. False with the message to show in *error when there is no
    // usable dictionary. Words skipped with skipAll() are forgotten.
    bool open(int language, QString* error);
    bool isOpen() const { return m_current != nullptr; }
    int language() const { return m_language; }
    const DictionaryFiles& files() const { return m_files; }
    // The dictionary's own character set ("UTF-8", "ISO8859-1"...).
    QString encoding() const;
    // What is wrong with the user word list as it was read (unreadable, not a word list);
    // empty when nothing is. Words added then pass during this run but are not written.
    QString userWarning() const { return m_userWarning; }

    // The words of one line or paragraph, as "hunspell -l" splits a line: letters and the
    // dictionary's own word characters, an apostrophe between two of them, no words inside
    // web or mail addresses and paths, a final colon dropped.
    QList<WordSpan> words(const QString& text) const;
    // True when the word is spelled right: the user's words and the skipped ones first, then
    // the dictionary. A word the dictionary's character set cannot hold is wrong.
    bool check(const QString& word);
    // At most max suggestions, best first.
    QStringList suggest(const QString& word, int max = 10);

    // The word passes until the next open().
    void skipAll(const QString& word);
    // Adds the word to the user word list and writes the list file (Dict made when
    // missing). False with the reason in *error when it was not written; the word passes
    // during this run anyway.
    bool addUserWord(const QString& word, QString* error);
    QStringList userWords() const;

private:
    bool ownWord(const QString& word) const;
    void readUserWords();

    QString m_folder;
    QString m_system;
    int m_language = -1;
    DictionaryFiles m_files;
    // The dictionaries used last, most recent first: checking again, or switching between
    // two languages, reads no file that has not changed (the Norwegian one takes a second).
    std::vector<std::unique_ptr<LoadedDictionary>> m_cache;
    LoadedDictionary* m_current = nullptr;
    QSet<QString> m_user;
    QSet<QString> m_skipped;
    // The user list file as it was read: its stamp and whether it may be written.
    QString m_userPath;
    QDateTime m_userTime;
    qint64 m_userSize = -1;
    bool m_userWritable = true;
    QString m_userWarning;
};

} // namespace vumo
