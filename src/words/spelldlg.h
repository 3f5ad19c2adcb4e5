// The spelling dialog of the word processor: walks the whole text of an editor, stops at each
// word the dictionary of the chosen language does not know, and offers the user's choices.
#pragma once

#include "words/spelling.h"

#include <QDialog>
#include <QList>
#include <QPointer>
#include <QTextCursor>

class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QTextDocument;

namespace vumo
{

class TvumoRichEdit;

class TSpellDlg : public QDialog
{
    Q_OBJECT
public:
    explicit TSpellDlg(const QString& programFolder, QWidget* parent = nullptr);
    ~TSpellDlg() override;

    Spelling* engine() { return &m_engine; }

    // Checks the whole text of the editor with the dictionary of the language box's entry
    // (index; none: English), in this dialog, shown modal while there are words to show.
    // The editor's selection comes back at the end, and a completion message follows a
    // check that reached the end. False when no dictionary could be used (the user was told
    // why and nothing else happened).
    bool checkEditor(TvumoRichEdit* editor, int language);

    // The word the check stops at; empty while it looks for the next one.
    QString currentWord() const { return m_stopLength > 0 ? m_word : QString(); }

    // The buttons.
    void BtnChangeClick();
    void BtnChangeAllClick();
    void BtnSkipClick();
    void BtnSkipAllClick();
    void BtnAddClick();
    void BtnCloseClick();

Q_SIGNALS:
    // A word is shown and selected in the editor; its suggestions follow.
    void stopShown(const QString& word);
    // The suggestions of the word shown are in the list.
    void suggestionsShown(const QString& word);

private:
    void build();
    void applyTexts(int language);
    // Looks for the next wrong word for a while, then lets the windows paint and goes on.
    void scanSlice();
    void showStop(int position, int length, const QString& word);
    void fillSuggestions(int serial);
    void showSearching();
    void continueAfter(int position);
    void finish();
    // Replaces the word of the stop, keeping the format of its first letter.
    void replaceStop(QTextCursor& cursor, const QString& with);
    const QList<WordSpan>& blockWords(int blockNumber, const QString& text);

    Spelling m_engine;
    QLabel* m_lblNotFound = nullptr;
    QLabel* m_lblWord = nullptr;
    QLabel* m_lblChangeTo = nullptr;
    QLineEdit* m_edtChangeTo = nullptr;
    QLabel* m_lblSuggestions = nullptr;
    QListWidget* m_lstSuggestions = nullptr;
    QPushButton *m_btnChange = nullptr, *m_btnChangeAll = nullptr, *m_btnSkip = nullptr,
                *m_btnSkipAll = nullptr, *m_btnAdd = nullptr, *m_btnClose = nullptr;
    int m_language = 1;

    QPointer<TvumoRichEdit> m_editor;
    QTextDocument* m_doc = nullptr;
    QTextCursor m_saved; // the user's selection; moves with the changes
    QTextCursor m_scan;  // where the search goes on
    bool m_running = false, m_finished = false;
    QString m_word;
    int m_stopStart = 0, m_stopLength = 0;
    int m_serial = 0;
    // The words of the paragraph last split, until the text changes.
    int m_wordsBlock = -1, m_wordsEdit = -1, m_edits = 0;
    QList<WordSpan> m_words;
};

} // namespace vumo
