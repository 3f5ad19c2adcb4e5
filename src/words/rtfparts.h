// The parts of an RTF document beside its body that the reader and writer keep: header and
// footer groups kept as read, and the footnotes the writer puts back at their references.
// Internal to the RTF codec.
#pragma once

#include <functional>
#include <map>
#include <QByteArray>
#include <QColor>
#include <QString>

class QTextBlock;
class QTextDocument;

namespace vumo::rtf
{

// Dynamic property of a document read from RTF, QVariantMap: what the kept header and
// footer groups' numbers name in the document they came from: "fonts" (QVariantMap, font
// number to name), "colors" (QVariantList of QColor, invalid for "auto") and "deff" (int).
inline constexpr char SectionTablesProperty[] = "vumoRtfSectionTables";

// One control word at p (just after its backslash), read as the reader reads it.
struct ControlWord {
    QByteArray word;
    const char* paramEnd = nullptr; // after the word and its number
    const char* end = nullptr;      // after the blank that ends it, if any
    bool hasParam = false;
    long long param = 0;
};
ControlWord controlWord(const char* p, const char* end);
// The raw bytes a "\binN" word takes after it, as many as there are before end.
qsizetype binLength(const ControlWord& w, const char* end);

// The closing "}" of the group opened by the "{" at open, or end when it never closes.
// Escaped braces and "\binN" data do not count, as the reader reads them.
const char* groupEnd(const char* open, const char* end);

// The first "{\pict" group inside [from, to), or nullptr.
const char* findPicture(const char* from, const char* to);

// "\header", "\footerf" ...: the destinations kept as section parts.
bool isSectionPart(const QByteArray& word);

// The document's kept header and footer groups, their font and colour numbers changed to
// the ones the writer's tables give their names and colours.
QByteArray writeSectionParts(const QTextDocument* doc,
                             const std::function<int(const QString&)>& font,
                             const std::function<int(const QColor&)>& color);

// Gathers what the writer writes for the note blocks at the document's end and puts each
// note back at its reference, where RTF keeps it.
class NoteWriter
{
public:
    // While it lives, a note's block is written into the note's own text, not the body.
    class Scope
    {
    public:
        Scope(NoteWriter& notes, const QTextBlock& block, QByteArray& body);
        ~Scope();
        Scope(const Scope&) = delete;
        Scope& operator=(const Scope&) = delete;

    private:
        QByteArray* m_note = nullptr;
        QByteArray& m_body;
        bool* m_inNote = nullptr;
    };

    // What stands in the body for the reference to note n; mark is "\chftn" for an automatic
    // number, else the escaped text of the note's own mark.
    QByteArray reference(int n, const QByteArray& mark);
    // The body with each reference followed by its note's group. A note whose reference is
    // gone is dropped.
    QByteArray place(const QByteArray& body) const;

private:
    struct Note {
        QByteArray text;
        QByteArray mark = "\\chftn";
        bool endnote = false;
    };
    std::map<int, Note> m_notes;
    bool m_inNote = false;
};

} // namespace vumo::rtf
