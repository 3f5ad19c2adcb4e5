/*
 * Backs Spelling by finding a language's Hunspell dictionary, first in the program's Dict folder
 * and then in the system folder, and checking its files. It loads the dictionary into a
 * LoadedDictionary and keeps at most two of them, each matched again by path and file stamp. A
 * LoadedDictionary converts words to and from its character set with iconv when that set is not
 * UTF-8, and remembers each word's verdict. open() must succeed before words() and suggest() give
 * anything, and it rereads the user word list when that list's path or stamp changed. check()
 * consults the user and skipped word sets before the dictionary, and addUserWord() merges the list
 * on disk before writing it back.
 */
#include "words/spelling.h"

#include "words/textcodec.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <hunspell.hxx>
#include <iconv.h>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSaveFile>
#include <QStringDecoder>

namespace vumo
{

namespace
{

// Indexed like the language box, and spellLanguageIndex turns any out-of-range index into entry 1.
// The name gives the Dict file names, the code gives the system .dic and .aff names, and the
// package is named in the missing-dictionary message.
constexpr std::array<SpellLanguage, SpellLanguageCount> Languages = {{
    {"dutch", "nl", "hunspell-nl"},
    {"english", "en_US", "hunspell-en-us"},
    {"french", "fr_FR", "hunspell-fr"},
    {"german", "de_DE", "hunspell-de-de"},
    {"italian", "it_IT", "hunspell-it"},
    {"norwegia", "nb_NO", "hunspell-no"},
    {"spanish", "es_ES", "hunspell-es"},
    {"swedish", "sv_SE", "hunspell-sv"},
}};

// The typographic apostrophe: spell() and suggest() turn it into the ASCII one for 8-bit
// dictionaries, and words() lets it join a word only when the dictionary counts the ASCII
// apostrophe as a word character.
constexpr char16_t RightQuote = u'\u2019';

// These free functions have no QObject of their own, so their texts are translated under the
// "Spelling" context.
QString tr(const char* text)
{
    return QCoreApplication::translate("Spelling", text);
}

// A missing file gives a null time and size -1. Two missing files therefore compare equal, and a
// file appearing, vanishing or changing size or time makes the stamps differ.
struct Stamp {
    QDateTime time;
    qint64 size = -1;
    static Stamp of(const QString& path)
    {
        QFileInfo fi(path);
        if (!fi.exists())
            return {};
        return {fi.lastModified(), fi.size()};
    }
    bool operator==(const Stamp&) const = default;
};

// True when the bytes decode as UTF-8 without error; empty bytes count as UTF-8.
bool isUtf8(const QByteArray& bytes)
{
    QStringDecoder d(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = d.decode(bytes);
    return !d.hasError();
}

// Windows-1252 bytes of the text; false when a character has none.
bool toCp1252(const QString& s, QByteArray* out)
{
    // Holds the characters decoded from bytes 0x80 to 0x9F, in byte order, so a character's
    // position i here gives byte 0x80 + i.
    static const QString high = [] {
        QByteArray b;
        for (int i = 0x80; i < 0xA0; ++i)
            b.append(char(i));
        return text::fromCp1252(b);
    }();
    for (QChar c : s) {
        const char16_t u = c.unicode();
        // In these ranges Windows-1252 and Unicode agree, so the byte is the code point: 'é'
        // (U+00E9) becomes byte 0xE9.
        if (u < 0x80 || (u >= 0xA0 && u <= 0xFF)) {
            out->append(char(u));
            continue;
        }
        const auto i = high.indexOf(c);
        // A replacement character in the word is refused even if the table above holds one.
        if (i < 0 || c == QChar::ReplacementCharacter)
            return false;
        out->append(char(0x80 + i));
    }
    return true;
}

// A user word list holds text lines; control bytes mean it is some other file.
bool isWordList(const QByteArray& bytes)
{
    // An empty list passes; any byte below 0x20 other than tab, LF or CR rejects the file.
    return std::none_of(bytes.begin(), bytes.end(), [](char c) {
        const auto b = static_cast<unsigned char>(c);
        return b < 0x20 && b != '\t' && b != '\n' && b != '\r';
    });
}

// Drops a leading byte order mark and splits on any of CRLF, CR or LF. It trims each line and
// leaves out blank ones; duplicates stay here and merge in the QSet they go into.
QStringList wordsOfList(const QByteArray& bytes)
{
    QString all = text::decodeText(bytes);
    if (all.startsWith(QChar(0xFEFF)))
        all.remove(0, 1);
    QStringList out;
    for (const QString& line : all.split(QRegularExpression(QStringLiteral("\r\n|\r|\n")))) {
        const QString w = line.trimmed();
        if (!w.isEmpty())
            out.append(w);
    }
    return out;
}

// What keeps a dictionary file from being used; empty when nothing.
QString fileProblem(const QString& path, bool wordList)
{
    // The checks run in order: the file opens, it reads without error, it is not empty and it
    // holds no NUL byte; only a word list then gets the first-line check.
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return tr("The dictionary file \"%1\" cannot be read:\r\n%2").arg(path, f.errorString());
    const QByteArray bytes = f.readAll();
    if (f.error() != QFileDevice::NoError)
        return tr("The dictionary file \"%1\" cannot be read:\r\n%2").arg(path, f.errorString());
    if (bytes.isEmpty())
        return tr("The dictionary file \"%1\" is empty.").arg(path);
    if (bytes.contains('\0'))
        return tr("The dictionary file \"%1\" is not a Hunspell dictionary.").arg(path);
    if (wordList) {
        // Hunspell takes the first line for the number of words and loads nothing without it.
        QByteArray first = bytes.left(bytes.indexOf('\n'));
        // A UTF-8 byte order mark is stripped before the count is read, and a first line "12345\r"
        // trims to 12345. With no newline, indexOf gives -1 and left() takes the whole file.
        if (first.startsWith("\xEF\xBB\xBF"))
            first.remove(0, 3);
        bool ok = false;
        first.trimmed().toLongLong(&ok);
        if (!ok)
            return tr("The dictionary file \"%1\" is not a Hunspell dictionary: its first line "
                      "must be the number of words.")
                .arg(path);
    }
    return {};
}

// An iconv conversion kept open for the dictionary's life.
class Converter
{
public:
    // iconv_open gives iconv_t(-1) on failure, which valid() tests; the destructor closes only a
    // valid descriptor.
    Converter(const QByteArray& to, const QByteArray& from)
        : m_cd(iconv_open(to.constData(), from.constData()))
    {
    }
    ~Converter()
    {
        if (valid())
            iconv_close(m_cd);
    }
    Converter(const Converter&) = delete;
    Converter& operator=(const Converter&) = delete;
    bool valid() const { return m_cd != iconv_t(-1); }
    // False when a character has no form in the target set.
    bool convert(const QByteArray& in, QByteArray* out) const
    {
        out->clear();
        if (!valid())
            return false;
        // Resets the shift state so nothing from an earlier conversion carries over.
        iconv(m_cd, nullptr, nullptr, nullptr, nullptr);
        // A copy, because iconv moves a non-const input pointer through it.
        QByteArray src = in;
        char* inp = src.data();
        size_t inLeft = size_t(src.size());
        // Sized at four bytes per input byte plus 16, so 10 input bytes give a 56-byte buffer.
        QByteArray buf(int(inLeft) * 4 + 16, Qt::Uninitialized);
        char* outp = buf.data();
        size_t outLeft = size_t(buf.size());
        // Any character iconv cannot convert fails the whole word, and *out stays empty.
        if (iconv(m_cd, &inp, &inLeft, &outp, &outLeft) == size_t(-1))
            return false;
        // The flush call writes any closing shift sequence the target set needs.
        if (iconv(m_cd, nullptr, nullptr, &outp, &outLeft) == size_t(-1))
            return false;
        buf.truncate(int(outp - buf.data()));
        *out = buf;
        return true;
    }

private:
    iconv_t m_cd;
};

// The name iconv knows a Hunspell character set by.
QByteArray iconvName(const QString& hunspellName)
{
    // "microsoft-cp1251" becomes "CP1251" (the part after the 12-character prefix), and
    // "TIS620-2533" becomes "TIS620". Any other name passes through unchanged.
    if (hunspellName.compare(QLatin1String("TIS620-2533"), Qt::CaseInsensitive) == 0)
        return "TIS620";
    if (hunspellName.startsWith(QLatin1String("microsoft-cp"), Qt::CaseInsensitive))
        return "CP" + hunspellName.mid(12).toLatin1();
    return hunspellName.toLatin1();
}

} // namespace

// Holds one Hunspell instance with the paths and stamps it was read from, its character set and
// converters, its extra word characters and its verdict cache. Spelling::m_cache owns it.
class LoadedDictionary
{
public:
    QString dic, aff;
    Stamp dicStamp, affStamp;
    std::unique_ptr<Hunspell> engine;
    QString encoding;
    bool utf8 = true;
    std::unique_ptr<Converter> toDict, fromDict;
    // Kept sorted so isWordChar can use binary_search.
    std::vector<char16_t> wordChars; // sorted
    bool apostropheIsWordChar = false, rightQuoteIsWordChar = false;
    // Holds spell() results for this dictionary; they last while it stays cached, and they are not
    // affected by user or skipped words because check() asks ownWord() first.
    QHash<QString, bool> verdicts;

    bool isWordChar(QChar c) const
    {
        // Hunspell's letter table holds the letters and combining marks of the basic plane
        // but not the Han ideographs (its source lists them as ranges, which it skips).
        const char16_t u = c.unicode();
        // The dictionary's word characters come first, so a Han ideograph it lists still counts.
        // Unlisted Han ideographs in the two blocks below never count, and anything else counts
        // when Qt calls it a letter or combining mark.
        if (std::binary_search(wordChars.begin(), wordChars.end(), u))
            return true;
        if ((u >= 0x3400 && u <= 0x4DBF) || (u >= 0x4E00 && u <= 0x9FFF))
            return false;
        return c.isLetter() || c.isMark();
    }
    // Stamps the files again on every call, so editing either file after it was loaded makes
    // open() load it anew.
    bool sameFiles(const DictionaryFiles& f) const
    {
        return f.dic == dic && f.aff == aff && Stamp::of(dic) == dicStamp &&
               Stamp::of(aff) == affStamp;
    }
    // The word in the dictionary's character set; false when the set cannot hold it.
    bool encode(const QString& word, QByteArray* out) const
    {
        // Non-UTF-8 sets go through UTF-8 and then iconv, failing when a character has no form
        // there.
        if (utf8) {
            *out = word.toUtf8();
            return true;
        }
        return toDict->convert(word.toUtf8(), out);
    }
    QString decode(const std::string& s) const
    {
        const QByteArray b = QByteArray::fromStdString(s);
        if (utf8)
            return QString::fromUtf8(b);
        QByteArray u;
        // A failed conversion gives an empty string, which suggest() leaves out.
        return fromDict->convert(b, &u) ? QString::fromUtf8(u) : QString();
    }
    // As the hunspell program checks a word: 8-bit dictionaries take the ASCII apostrophe,
    // UTF-8 ones are asked again with it.
    bool spell(const QString& word) const
    {
        QByteArray b;
        // For example, "don’t" is asked of an 8-bit dictionary only as "don't", and it is wrong
        // when the set cannot hold another of its characters.
        if (!utf8) {
            QString w = word;
            w.replace(QChar(RightQuote), QLatin1Char('\''));
            return encode(w, &b) && engine->spell(b.toStdString());
        }
        b = word.toUtf8();
        // A UTF-8 dictionary is asked about "don’t" first as written and, only when that fails,
        // again as "don't".
        if (engine->spell(b.toStdString()))
            return true;
        if (!word.contains(QChar(RightQuote)))
            return false;
        QString w = word;
        w.replace(QChar(RightQuote), QLatin1Char('\''));
        return engine->spell(w.toUtf8().toStdString());
    }
};

const SpellLanguage& spellLanguage(int index)
{
    return Languages[size_t(spellLanguageIndex(index))];
}

int spellLanguageIndex(int index)
{
    // -1, the box with no entry chosen, gives 1, English.
    return index >= 0 && index < SpellLanguageCount ? index : 1;
}

QString systemDictionaryFolder()
{
    return QStringLiteral("/usr/share/hunspell");
}

// For language 0 it uses Dict/dutch.dct with Dict/dutch.aff when both exist, otherwise nl.dic with
// nl.aff from the system folder. user and wanted are filled in every case, even when nothing is
// found.
DictionaryFiles findDictionary(const QString& programFolder, int language,
                               const QString& systemFolder)
{
    const SpellLanguage& l = spellLanguage(language);
    const QDir dict(QDir(programFolder).absoluteFilePath(QStringLiteral("Dict")));
    const QString name = QString::fromLatin1(l.name);
    DictionaryFiles f;
    f.wanted = QDir::cleanPath(dict.absoluteFilePath(name + QStringLiteral(".dct")));
    f.user = QDir::cleanPath(dict.absoluteFilePath(name + QStringLiteral(".usr")));
    const QString aff = QDir::cleanPath(dict.absoluteFilePath(name + QStringLiteral(".aff")));
    // Whatever stands at those names is the user's dictionary; one that cannot be read is
    // reported, not passed over.
    if (QFileInfo::exists(f.wanted) && QFileInfo::exists(aff)) {
        f.dic = f.wanted;
        f.aff = aff;
        return f;
    }
    const QDir sys(systemFolder);
    const QString code = QString::fromLatin1(l.code);
    const QString sysDic = QDir::cleanPath(sys.absoluteFilePath(code + QStringLiteral(".dic")));
    const QString sysAff = QDir::cleanPath(sys.absoluteFilePath(code + QStringLiteral(".aff")));
    // An empty folder would resolve to the current directory, so it is refused before the files
    // are looked at.
    if (!systemFolder.isEmpty() && QFileInfo(sysDic).isFile() && QFileInfo(sysAff).isFile()) {
        f.dic = sysDic;
        f.aff = sysAff;
    }
    return f;
}

QString missingDictionaryMessage(const DictionaryFiles& files, int language)
{
    const SpellLanguage& l = spellLanguage(language);
    const QString name = QString::fromLatin1(l.name);
    // The first line stays untranslated; only the install hint goes through tr().
    return QStringLiteral("Can not find dictionary\r\n\"") + files.wanted +
           QStringLiteral("\"\r\n") +
           tr("Install %1, or put %2.dct and %2.aff in Dict.")
               .arg(QString::fromLatin1(l.package), name);
}

Spelling::Spelling(const QString& programFolder, const QString& systemFolder)
    : m_folder(programFolder), m_system(systemFolder)
{
}

Spelling::~Spelling() = default;

QString Spelling::encoding() const
{
    return m_current ? m_current->encoding : QString();
}

bool Spelling::open(int language, QString* error)
{
    // The skipped words and the current dictionary are dropped before anything can fail, so a
    // failed open leaves nothing open.
    m_skipped.clear();
    m_current = nullptr;
    m_language = spellLanguageIndex(language);
    m_files = findDictionary(m_folder, m_language, m_system);
    if (!m_files.found()) {
        *error = missingDictionaryMessage(m_files, m_language);
        return false;
    }
    auto cached = std::find_if(m_cache.begin(), m_cache.end(),
                               [this](const auto& d) { return d->sameFiles(m_files); });
    if (cached != m_cache.end()) {
        // Moves the hit to the front and keeps the rest in order, so switching between two
        // languages just swaps the two entries.
        std::rotate(m_cache.begin(), cached, cached + 1);
    } else {
        // The affix file is checked before the word list, only the word list gets the count check,
        // and the first problem found is returned.
        for (const auto& [path, list] : {std::pair{m_files.aff, false}, {m_files.dic, true}}) {
            const QString problem = fileProblem(path, list);
            if (!problem.isEmpty()) {
                *error = problem;
                return false;
            }
        }
        auto d = std::make_unique<LoadedDictionary>();
        d->dic = m_files.dic;
        d->aff = m_files.aff;
        d->dicStamp = Stamp::of(d->dic);
        d->affStamp = Stamp::of(d->aff);
        // Hunspell takes the affix path first; both paths go through the file system's name
        // encoding.
        d->engine = std::make_unique<Hunspell>(QFile::encodeName(d->aff).constData(),
                                               QFile::encodeName(d->dic).constData());
        d->encoding = QString::fromStdString(d->engine->get_dict_encoding());
        d->utf8 = d->encoding.compare(QLatin1String("UTF-8"), Qt::CaseInsensitive) == 0;
        if (d->utf8) {
            // Each w_char's high and low bytes make one UTF-16 unit.
            for (const w_char& w : d->engine->get_wordchars_utf16())
                d->wordChars.push_back(char16_t((w.h << 8) | w.l));
        } else {
            // Two converters are needed, one for checking and one for reading suggestions back. A
            // set iconv cannot open, or word characters it cannot convert, discard the new
            // dictionary before it is cached.
            const QByteArray name = iconvName(d->encoding);
            d->toDict = std::make_unique<Converter>(name, "UTF-8");
            d->fromDict = std::make_unique<Converter>("UTF-8", name);
            QByteArray chars;
            if (!d->toDict->valid() || !d->fromDict->valid() ||
                !d->fromDict->convert(QByteArray::fromStdString(d->engine->get_wordchars_cpp()),
                                      &chars)) {
                *error = tr("The dictionary \"%1\" is written in the character set \"%2\", "
                            "which cannot be read here.")
                             .arg(d->dic, d->encoding);
                return false;
            }
            for (QChar c : QString::fromUtf8(chars))
                d->wordChars.push_back(c.unicode());
        }
        std::sort(d->wordChars.begin(), d->wordChars.end());
        // Both flags are computed after the sort, because isWordChar binary-searches wordChars.
        d->apostropheIsWordChar = d->isWordChar(QLatin1Char('\''));
        d->rightQuoteIsWordChar = d->isWordChar(QChar(RightQuote));
        // A new entry goes in front and a third is dropped from the back, so at most two stay
        // loaded.
        m_cache.insert(m_cache.begin(), std::move(d));
        if (m_cache.size() > 2)
            m_cache.pop_back();
    }
    m_current = m_cache.front().get();
    // addUserWord() records the stamp of what it wrote, so the program's own write does not cause
    // a reread here.
    if (m_userPath != m_files.user || Stamp::of(m_files.user) != Stamp{m_userTime, m_userSize})
        readUserWords();
    return true;
}

// A missing file, with size -1, leaves an empty list that may be written, with no warning. An
// unreadable file or one that is not a list also leaves the list empty, but marks it unwritable
// and sets the warning.
void Spelling::readUserWords()
{
    m_userPath = m_files.user;
    m_user.clear();
    m_userWarning.clear();
    m_userWritable = true;
    const Stamp stamp = Stamp::of(m_userPath);
    m_userTime = stamp.time;
    m_userSize = stamp.size;
    if (stamp.size < 0)
        return;
    QFile f(m_userPath);
    QByteArray bytes;
    if (f.open(QIODevice::ReadOnly))
        bytes = f.readAll();
    // isOpen() is false when open() failed, and error() catches a failed read.
    if (!f.isOpen() || f.error() != QFileDevice::NoError) {
        m_userWritable = false;
        m_userWarning = tr("The user word list \"%1\" cannot be read:\r\n%2\r\nWords you add "
                           "now are not saved.")
                            .arg(m_userPath, f.errorString());
        return;
    }
    if (!isWordList(bytes)) {
        m_userWritable = false;
        m_userWarning = tr("The user word list \"%1\" is not a list of words; it is left as it "
                           "is and not used.\r\nWords you add now are not saved.")
                            .arg(m_userPath);
        return;
    }
    for (const QString& w : wordsOfList(bytes))
        m_user.insert(w);
}

QStringList Spelling::userWords() const
{
    // Copied out of the set and sorted, because a QSet has no order.
    QStringList out(m_user.begin(), m_user.end());
    out.sort();
    return out;
}

QList<WordSpan> Spelling::words(const QString& text) const
{
    QList<WordSpan> out;
    if (!m_current)
        return out;
    const LoadedDictionary& d = *m_current;
    const int n = int(text.size());
    const QChar* s = text.constData();
    // Bounds-checked, so word(n) is false and the scans below can look one past the end.
    auto word = [&](int i) { return i < n && d.isWordChar(s[i]); };

    // Addresses and paths: runs of word characters and address punctuation holding "@",
    // ":\" or "://", or starting with "/". Their words are not checked.
    std::vector<char> address;
    // This pass runs only when the text holds '@', '/' or ':', since without them no run can be an
    // address. address gets n + 1 flags, one per character, set for the characters of address
    // runs.
    if (text.contains(QLatin1Char('@')) || text.contains(QLatin1Char('/')) ||
        text.contains(QLatin1Char(':'))) {
        address.assign(size_t(n) + 1, 0);
        static const QString runChars = QStringLiteral("-_\\.:/~%*$[]?!0123456789");
        bool inRun = false, isAddress = false;
        int runStart = 0;
        for (int i = 0; i <= n; ++i) {
            const QChar c = i < n ? s[i] : QChar();
            if (!inRun) {
                if (word(i)) {
                    inRun = true;
                    runStart = i;
                } else if (c == QLatin1Char('/')) {
                    inRun = true;
                    runStart = i;
                    isAddress = true;
                }
                continue;
            }
            // '@' is not in runChars, but this branch keeps the run going through it.
            if (c == QLatin1Char('@') || QStringView(text).mid(i).startsWith(u":\\") ||
                QStringView(text).mid(i).startsWith(u"://")) {
                isAddress = true;
            } else if (!(word(i) || (i < n && runChars.contains(c)))) {
                inRun = false;
                if (isAddress)
                    std::fill(address.begin() + runStart, address.begin() + i, 1);
                isAddress = false;
            }
        }
    }

    // An ASCII apostrophe joins when either apostrophe is a word character; the typographic one
    // joins only when the ASCII one is. Either must be followed by a word character, and i += 2
    // steps over both, so "it's" is one span.
    const bool apostrophe = d.apostropheIsWordChar || d.rightQuoteIsWordChar;
    int i = 0;
    while (i < n) {
        if (!word(i)) {
            ++i;
            continue;
        }
        const int start = i++;
        while (i < n) {
            const QChar c = s[i];
            if (c == QLatin1Char('\'') && apostrophe && word(i + 1))
                i += 2;
            else if (c == QChar(RightQuote) && d.apostropheIsWordChar && word(i + 1))
                i += 2;
            else if (word(i))
                ++i;
            else
                break;
        }
        // Only a word's first character is tested against the address flags.
        if (!address.empty() && address[size_t(start)])
            continue;
        int len = i - start;
        // A colon ends a word in Swedish and Finnish dictionaries, and is not part of it.
        if (s[i - 1] == QLatin1Char(':') && --len == 0)
            continue;
        out.append({start, len});
    }
    return out;
}

// An all-lowercase word passes only as listed, and an empty word passes only if an empty string is
// listed. An all-capitals or capitalised word also passes when its lowercase form is listed, and
// all capitals also when the capitalised form is. "PARIS" passes with "paris" or "Paris" listed,
// but "Paris" does not pass with only "PARIS".
bool Spelling::ownWord(const QString& word) const
{
    auto listed = [this](const QString& w) { return m_user.contains(w) || m_skipped.contains(w); };
    if (listed(word))
        return true;
    // Like dictionary words, listed words pass capitalised and in capitals.
    const QString lower = word.toLower();
    if (lower == word)
        return false;
    const bool capitals = word == word.toUpper();
    const bool capitalised = word.at(0).isUpper() && word.mid(1) == lower.mid(1);
    if (!capitals && !capitalised)
        return false;
    if (listed(lower))
        return true;
    if (capitals) {
        QString cap = lower;
        cap[0] = cap[0].toUpper();
        return listed(cap);
    }
    return false;
}

bool Spelling::check(const QString& word)
{
    // Own words are never put in the verdict cache, so skipAll() and addUserWord() take effect at
    // once.
    if (ownWord(word))
        return true;
    if (!m_current)
        return false;
    auto it = m_current->verdicts.constFind(word);
    if (it != m_current->verdicts.constEnd())
        return *it;
    const bool ok = m_current->spell(word);
    m_current->verdicts.insert(word, ok);
    return ok;
}

QStringList Spelling::suggest(const QString& word, int max)
{
    QStringList out;
    if (!m_current)
        return out;
    QString w = word;
    // The same apostrophe rule as spell(), so an 8-bit dictionary is asked about the word it would
    // check.
    if (!m_current->utf8)
        w.replace(QChar(RightQuote), QLatin1Char('\''));
    QByteArray b;
    if (!m_current->encode(w, &b))
        return out;
    for (const std::string& s : m_current->engine->suggest(b.toStdString())) {
        const QString q = m_current->decode(s);
        // Suggestions that failed to decode come back empty and are dropped with duplicates, so
        // fewer than max may come back.
        if (!q.isEmpty() && !out.contains(q))
            out.append(q);
        if (out.size() >= max)
            break;
    }
    return out;
}

void Spelling::skipAll(const QString& word)
{
    // Cleared by open(), even when the same language is opened again.
    m_skipped.insert(word);
}

bool Spelling::addUserWord(const QString& word, QString* error)
{
    // Inserted first, so the word passes during this run whatever happens to the file.
    m_user.insert(word);
    // Before any open() m_files.user is empty, and the path last read or written is used.
    const QString path = m_files.user.isEmpty() ? m_userPath : m_files.user;
    if (!m_userWritable) {
        *error = tr("\"%1\" passes until Vumo Office ends but is not saved: the user word list "
                    "\"%2\" could not be read.")
                     .arg(word, path);
        return false;
    }
    // The list as it is now, so words written meanwhile by another program stay.
    QByteArray old;
    // The file is reread to pick up words another program wrote since, and the same checks as
    // readUserWords() apply.
    if (QFileInfo::exists(path)) {
        QFile f(path);
        if (f.open(QIODevice::ReadOnly))
            old = f.readAll();
        if (!f.isOpen() || f.error() != QFileDevice::NoError) {
            *error = tr("\"%1\" passes until Vumo Office ends but is not saved: the user word "
                        "list \"%2\" cannot be read:\r\n%3")
                         .arg(word, path, f.errorString());
            return false;
        }
        if (!isWordList(old)) {
            *error = tr("\"%1\" passes until Vumo Office ends but is not saved: \"%2\" is not "
                        "a list of words.")
                         .arg(word, path);
            return false;
        }
        for (const QString& w : wordsOfList(old))
            m_user.insert(w);
    }
    QByteArray added;
    // An empty or valid UTF-8 list takes the word as UTF-8. Otherwise the word must have
    // Windows-1252 bytes, or the whole list is re-encoded as UTF-8, unless its decoded text holds
    // a replacement character.
    if (!isUtf8(old) && !toCp1252(word, &added)) {
        // A Windows-1252 list cannot hold the word: the whole list becomes UTF-8.
        const QString all = text::decodeText(old);
        if (all.contains(QChar::ReplacementCharacter)) {
            *error = tr("\"%1\" passes until Vumo Office ends but is not saved: the user word "
                        "list \"%2\" cannot hold it.")
                         .arg(word, path);
            return false;
        }
        old = all.toUtf8();
    }
    if (added.isEmpty())
        added = word.toUtf8();
    // The line end follows the file: any CRLF means CRLF, otherwise LF. A last line without a line
    // end gets one first.
    const QByteArray eol = old.contains("\r\n") ? QByteArray("\r\n") : QByteArray("\n");
    QByteArray bytes = old;
    if (!bytes.isEmpty() && !bytes.endsWith('\n'))
        bytes += eol;
    bytes += added + eol;

    const QString folder = QFileInfo(path).absolutePath();
    // QSaveFile writes to a temporary file and replaces the list only on commit(), so a failed
    // write leaves the old list. mkpath creates a missing Dict folder.
    QSaveFile out(path);
    if (!QDir().mkpath(folder) || !out.open(QIODevice::WriteOnly) ||
        out.write(bytes) != bytes.size() || !out.commit()) {
        *error = tr("\"%1\" passes until Vumo Office ends but is not saved: the user word list "
                    "\"%2\" cannot be written:\r\n%3")
                     .arg(word, path,
                          out.errorString().isEmpty() ? tr("the folder cannot be made")
                                                      : out.errorString());
        return false;
    }
    // The stamp of the file just written is kept so open() does not reread it.
    const Stamp stamp = Stamp::of(path);
    m_userPath = path;
    m_userTime = stamp.time;
    m_userSize = stamp.size;
    return true;
}

} // namespace vumo
