// Searching and replacing in a document editor: the work behind the find and replace window,
// without the window. The whole document text is searched, so a match may lie anywhere and be
// of any length.
//
// Text comparison (the search, and the test whether the selection is the search text): with
// Match Case every character must be equal; without it each character is compared by its
// simple case folding, one character for one, so "ÉCOLE" finds "école" and positions in the
// text are document positions.
//
// Whole Word: the character before a match is a blank, a paragraph or line break, or the match
// starts the document; the character after it is a blank, a break, or the match ends the
// document. Tabs and punctuation do not end a word, and neither does the caret.
#pragma once

#include <QString>

class QTextCursor;
class QTextEdit;
class QWidget;

namespace vumo
{

struct FindOptions {
    bool matchCase = false;
    bool wholeWord = false;
    bool searchUp = false;
    // One-shot: the next step starts at the top of the document and clears this.
    bool startAtTop = false;
};

// One find step on the editor (the dialog's Find Next, or Replace when a replacement is
// given, even an empty one).
//  - With a replacement: when the selected text is the search text, it is replaced.
//  - Down: the first occurrence starting at or after the caret; a selection that is the
//    search text is stepped over, any other selection is searched from its start.
//  - Up: the last occurrence ending at or before the start of the selection (after a
//    replacement: where the replaced text started).
// So a replacement just made is never searched. A match found is selected and the editor gets
// the focus; true. Nothing found: the not-found box is shown (parent `messageParent`, or the
// editor when null); false. An empty search text does nothing; false.
bool findStep(QTextEdit* editor, const QString& findText, const QString* replacement,
              FindOptions& options, QWidget* messageParent = nullptr);

inline bool findNext(QTextEdit* editor, const QString& findText, FindOptions& options,
                     QWidget* messageParent = nullptr)
{
    return findStep(editor, findText, nullptr, options, messageParent);
}

inline bool replaceNext(QTextEdit* editor, const QString& findText, const QString& replaceText,
                        FindOptions& options, QWidget* messageParent = nullptr)
{
    return findStep(editor, findText, &replaceText, options, messageParent);
}

// Replaces as find steps with the replacement repeated until none finds anything would, then
// shows the not-found box; all replacements are one undo step and one change of the document.
// Returns the number of replacements. An empty search text does nothing; 0.
int replaceAll(QTextEdit* editor, const QString& findText, const QString& replaceText,
               FindOptions& options, QWidget* messageParent = nullptr);

// The not-found text of a step in the given direction: the search text as searched (lower
// case without Match Case) in double quotes.
QString notFoundText(const QString& findText, const FindOptions& options);

// True when the two texts are equal by the comparison of the options.
bool sameFindText(const QString& a, const QString& b, const FindOptions& options);

} // namespace vumo
