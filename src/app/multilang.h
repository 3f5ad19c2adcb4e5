// The main window's translation table and the component that applies it. The table is a flat
// list read in rows of Languages() + 1 strings: a key (a control's objectName, "%Form%" for
// the owner's caption, a ditto key for the next item or title of the control above, a hint
// key for its hint) and one text per language in index order.
#pragma once

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>

class QAbstractItemView;

namespace vumo
{

// Language indexes, the same everywhere in the program.
namespace lang
{
constexpr int Dutch = 0;
constexpr int English = 1;
constexpr int French = 2;
constexpr int German = 3;
constexpr int Italian = 4;
constexpr int Norwegian = 5;
constexpr int Spanish = 6;
constexpr int Swedish = 7;
constexpr int Count = 8;
} // namespace lang

// A translation table read from CSV (UTF-8, RFC 4180): a header line "Key,<language>..."
// then one line per row. Strict reading stops at the first bad line and names it; lenient
// reading skips a malformed row and goes on.
struct LangTable {
    QStringList languages; // from the header
    QStringList words;     // flat: key, then one text per language, row after row
    int rows() const
    {
        return languages.isEmpty() ? 0 : int(words.size()) / int(languages.size() + 1);
    }
};

enum class CsvMode { Strict, Lenient };
// Throws std::runtime_error (strict mode only) naming the line that is wrong.
LangTable readLangTable(const QByteArray& csv, CsvMode mode);
// The main window's table, compiled into the program; read once per run.
const LangTable& mainWindowTable();

class TBaseMultiLang : public QObject
{
    Q_OBJECT
public:
    static inline const QString FormKey = QStringLiteral("%Form%");
    static inline const QString DittoKey = QStringLiteral("\"");
    static inline const QString HintKey = QStringLiteral("\".Hint");

    explicit TBaseMultiLang(QWidget* owner);
    ~TBaseMultiLang() override;

    // Every translation component alive, in the order they were created.
    static const QList<TBaseMultiLang*>& instances();

    int Languages() const { return m_languages; }
    void setLanguages(int n) { m_languages = qMax(1, n); }
    int ActiveLanguage() const { return m_active; }
    // Applies the language: a box when it is not one of the table's, nothing when
    // BeforeLanguageChange refuses; otherwise the table is walked over the owner.
    void setActiveLanguage(int index);
    int DefaultLanguage() const { return m_default; }
    void setDefaultLanguage(int index);
    bool DefaultEnabled() const { return m_defaultEnabled; }
    void setDefaultEnabled(bool on);

    QStringList Words;
    // Names left alone (kept with the table, not used when applying it).
    QStringList DoNot;
    std::function<void(TBaseMultiLang* sender, int index, bool& allow)> BeforeLanguageChange;
    std::function<void(TBaseMultiLang* sender, int index)> AfterLanguageChanged;

    // Walks the table over the controls under root only (a part of the owner built after
    // the language was applied), without the events.
    void applyTo(QObject* root);

    QWidget* owner() const { return m_owner; }

protected:
    int rowCount() const { return int(Words.size()) / (m_languages + 1); }
    QString key(int row) const { return Words.value(row * (m_languages + 1)); }
    // The row's text in the active language, the default language's when empty (and that
    // is enabled).
    QString text(int row) const;
    bool isDitto(int row) const { return row < rowCount() && key(row) == DittoKey; }
    bool isHint(int row) const
    {
        return row < rowCount() && key(row).compare(HintKey, Qt::CaseInsensitive) == 0;
    }
    // Translates one control from the table row at pos, leaving pos past the rows it used.
    virtual void translate(QObject* component, int& pos) = 0;

private:
    void walk(QObject* root);

    QWidget* m_owner;
    int m_languages = 1;
    int m_active = lang::English;
    int m_default = lang::English;
    bool m_defaultEnabled = true;
};

// The translation step for the kinds of control the program has: captions of buttons, check
// boxes and labels; group box titles; tab pages' tab texts; list items; grid titles; hints.
class TMultiLang : public TBaseMultiLang
{
    Q_OBJECT
public:
    using TBaseMultiLang::TBaseMultiLang;

    // The titles a grid shows in this window (its model keeps its own, which other windows
    // show); empty when the grid shows the model's.
    static QStringList viewTitles(QAbstractItemView* grid);

protected:
    void translate(QObject* component, int& pos) override;

private:
    QStringList dittoTexts(int& pos);
};

} // namespace vumo
