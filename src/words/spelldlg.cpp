/*
 * Runs a modal spell-check dialog over a rich-text editor's document, walking it block by block
 * and stopping at each word the engine rejects. checkEditor opens the engine, starts the scan with
 * scanSlice, and runs exec only if the scan has not already reached the end. scanSlice works in
 * slices of SliceMs and requeues itself so the windows keep painting. At a stop, showStop selects
 * the word and queues its suggestions, and the buttons resume the scan through continueAfter,
 * editing the document first where needed. A non-zero m_stopLength marks a stop being shown,
 * m_serial drops stale suggestion requests, and m_edits invalidates the cached word spans of a
 * block.
 */
#include "words/spelldlg.h"

#include "core/messages.h"
#include "words/vumorichedit.h"

#include <array>
#include <QElapsedTimer>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTextBlock>
#include <QTextDocument>
#include <QVBoxLayout>

namespace vumo
{

namespace
{

// The dialog's words in each language of the language box.
struct SpellTexts {
    const char16_t* title;
    const char16_t* notFound;
    const char16_t* changeTo;
    const char16_t* suggestions;
    const char16_t* change;
    const char16_t* changeAll;
    const char16_t* skip;
    const char16_t* skipAll;
    const char16_t* add;
    const char16_t* close;
    const char16_t* searching;
    const char16_t* done;
    // Holds %1, which BtnAddClick fills with the word through QString::arg.
    const char16_t* addQuestion;
};

// Indexed by the result of spellLanguageIndex; each row gives its strings in the field order of
// SpellTexts, and an & marks the mnemonic letter of a label or button.
constexpr std::array<SpellTexts, SpellLanguageCount> Texts = {{
    {u"Spellingcontrole", u"Niet in woordenboek:", u"&Wijzigen in:", u"&Suggesties:", u"&Wijzigen",
     u"Alles w&ijzigen", u"&Overslaan", u"Alles o&verslaan", u"&Toevoegen", u"Sluiten",
     u"Bezig met controleren…", u"De spellingcontrole is voltooid.",
     u"\"%1\" aan het gebruikerswoordenboek toevoegen?"},
    {u"Spell Check", u"Not in dictionary:", u"Change &To:", u"S&uggestions:", u"&Change",
     u"Change A&ll", u"&Skip", u"Skip &All", u"A&dd", u"Close", u"Checking…",
     u"The spelling check is complete.", u"Add \"%1\" to the user dictionary?"},
    {u"Orthographe", u"Absent du dictionnaire :", u"Remplacer &par :", u"&Suggestions :",
     u"&Remplacer", u"Remplacer &tout", u"&Ignorer", u"I&gnorer tout", u"A&jouter", u"Fermer",
     u"Vérification en cours…", u"La vérification orthographique est terminée.",
     u"Ajouter « %1 » au dictionnaire personnel ?"},
    {u"Rechtschreibprüfung", u"Nicht im Wörterbuch:", u"Ändern &in:", u"&Vorschläge:", u"Ä&ndern",
     u"&Alle ändern", u"Ü&berspringen", u"Alle ü&berspringen", u"&Hinzufügen", u"Schließen",
     u"Prüfung läuft…", u"Die Rechtschreibprüfung ist abgeschlossen.",
     u"„%1“ zum Benutzerwörterbuch hinzufügen?"},
    {u"Controllo ortografico", u"Non nel dizionario:", u"Cambia &in:", u"&Suggerimenti:",
     u"&Cambia", u"Cambia &tutto", u"&Salta", u"Salta t&utto", u"&Aggiungi", u"Chiudi",
     u"Controllo in corso…", u"Il controllo ortografico è terminato.",
     u"Aggiungere \"%1\" al dizionario utente?"},
    {u"Stavekontroll", u"Ikke i ordlisten:", u"Endre &til:", u"&Forslag:", u"&Endre",
     u"Endre &alle", u"&Hopp over", u"Hopp &over alle", u"&Legg til", u"Lukk", u"Kontrollerer…",
     u"Stavekontrollen er fullført.", u"Legge til «%1» i brukerordlisten?"},
    {u"Ortografía", u"No está en el diccionario:", u"Cambiar &a:", u"&Sugerencias:", u"&Cambiar",
     u"Cambiar &todo", u"&Omitir", u"Omitir t&odo", u"A&gregar", u"Cerrar", u"Revisando…",
     u"La revisión ortográfica ha finalizado.", u"¿Agregar \"%1\" al diccionario del usuario?"},
    {u"Stavningskontroll", u"Finns inte i ordlistan:", u"Ändra &till:", u"&Förslag:", u"&Ändra",
     u"Ändra a&lla", u"&Hoppa över", u"Hoppa över &alla", u"Lägg t&ill", u"Stäng", u"Kontrollerar…",
     u"Stavningskontrollen är klar.", u"Lägga till ”%1” i användarordlistan?"},
}};

// Reads a null-terminated UTF-16 literal into a QString; every entry of Texts is shown through it.
QString str(const char16_t* s)
{
    return QString::fromUtf16(s);
}

// How long one pass of the search may keep the windows from painting.
constexpr int SliceMs = 30;

} // namespace

// The engine is built from the program folder, and the dialog starts with the texts for language 1
// until checkEditor applies the language asked for.
TSpellDlg::TSpellDlg(const QString& programFolder, QWidget* parent)
    : QDialog(parent), m_engine(programFolder)
{
    setObjectName(QStringLiteral("SpellDlg1"));
    setModal(true);
    build();
    applyTexts(1);
}

TSpellDlg::~TSpellDlg() = default;

void TSpellDlg::build()
{
    QFont f = font();
    // The current family follows as a fallback for systems without MS Sans Serif.
    f.setFamilies({QStringLiteral("MS Sans Serif"), f.family()});
    f.setBold(true);
    setFont(f);

    m_lblNotFound = new QLabel(this);
    m_lblNotFound->setObjectName(QStringLiteral("LblNotFound"));
    m_lblWord = new QLabel(this);
    m_lblWord->setObjectName(QStringLiteral("LblWord"));
    m_lblWord->setTextFormat(Qt::PlainText);
    m_lblWord->setStyleSheet(QStringLiteral("color: #b00000"));
    // Long words must not resize the dialog at every stop.
    m_lblWord->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    m_lblChangeTo = new QLabel(this);
    m_lblChangeTo->setObjectName(QStringLiteral("LblChangeTo"));
    m_edtChangeTo = new QLineEdit(this);
    m_edtChangeTo->setObjectName(QStringLiteral("EdtChangeTo"));
    m_lblChangeTo->setBuddy(m_edtChangeTo);
    m_lblSuggestions = new QLabel(this);
    m_lblSuggestions->setObjectName(QStringLiteral("LblSuggestions"));
    m_lstSuggestions = new QListWidget(this);
    m_lstSuggestions->setObjectName(QStringLiteral("LstSuggestions"));
    m_lblSuggestions->setBuddy(m_lstSuggestions);

    // Buttons are made with autoDefault off, so that only Change, made default below, reacts to
    // Enter while the Change To edit has focus.
    auto button = [this](const char* name) {
        auto* b = new QPushButton(this);
        b->setObjectName(QLatin1String(name));
        b->setAutoDefault(false);
        return b;
    };
    m_btnChange = button("BtnChange");
    m_btnChange->setDefault(true);
    m_btnChangeAll = button("BtnChangeAll");
    m_btnSkip = button("BtnSkip");
    m_btnSkipAll = button("BtnSkipAll");
    m_btnAdd = button("BtnAdd");
    m_btnClose = button("BtnClose");
    const QStyle* st = style();
    m_btnChange->setIcon(st->standardIcon(QStyle::SP_DialogApplyButton));
    m_btnChangeAll->setIcon(st->standardIcon(QStyle::SP_DialogYesToAllButton));
    m_btnSkip->setIcon(st->standardIcon(QStyle::SP_ArrowRight));
    m_btnSkipAll->setIcon(st->standardIcon(QStyle::SP_MediaSeekForward));
    m_btnAdd->setIcon(st->standardIcon(QStyle::SP_FileDialogNewFolder));
    m_btnClose->setIcon(st->standardIcon(QStyle::SP_DialogCloseButton));

    auto* word = new QHBoxLayout;
    word->addWidget(m_lblNotFound);
    word->addWidget(m_lblWord, 1);
    auto* left = new QVBoxLayout;
    left->addLayout(word);
    left->addWidget(m_lblChangeTo);
    left->addWidget(m_edtChangeTo);
    left->addWidget(m_lblSuggestions);
    left->addWidget(m_lstSuggestions, 1);
    auto* right = new QVBoxLayout;
    for (QPushButton* b :
         {m_btnChange, m_btnChangeAll, m_btnSkip, m_btnSkipAll, m_btnAdd, m_btnClose})
        right->addWidget(b);
    right->addStretch(1);
    auto* all = new QHBoxLayout(this);
    all->addLayout(left, 1);
    all->addLayout(right);
    resize(440, 300);

    connect(m_btnChange, &QPushButton::clicked, this, &TSpellDlg::BtnChangeClick);
    connect(m_btnChangeAll, &QPushButton::clicked, this, &TSpellDlg::BtnChangeAllClick);
    connect(m_btnSkip, &QPushButton::clicked, this, &TSpellDlg::BtnSkipClick);
    connect(m_btnSkipAll, &QPushButton::clicked, this, &TSpellDlg::BtnSkipAllClick);
    connect(m_btnAdd, &QPushButton::clicked, this, &TSpellDlg::BtnAddClick);
    connect(m_btnClose, &QPushButton::clicked, this, &TSpellDlg::BtnCloseClick);
    // Picking a suggestion copies it into the Change To edit; the empty text that clearing the
    // list yields is ignored, so clearing does not wipe the edit.
    connect(m_lstSuggestions, &QListWidget::currentTextChanged, this, [this](const QString& s) {
        if (!s.isEmpty())
            m_edtChangeTo->setText(s);
    });
    // A double-click acts as Change with the clicked suggestion, which the first click has already
    // copied into the edit as the current item.
    connect(m_lstSuggestions, &QListWidget::itemDoubleClicked, this, &TSpellDlg::BtnChangeClick);
}

void TSpellDlg::applyTexts(int language)
{
    // The index is kept so that later messages, such as the completion and add prompts, use the
    // same row of Texts.
    m_language = spellLanguageIndex(language);
    const SpellTexts& t = Texts[size_t(m_language)];
    setWindowTitle(str(t.title));
    m_lblNotFound->setText(str(t.notFound));
    m_lblChangeTo->setText(str(t.changeTo));
    m_lblSuggestions->setText(str(t.suggestions));
    m_btnChange->setText(str(t.change));
    m_btnChangeAll->setText(str(t.changeAll));
    m_btnSkip->setText(str(t.skip));
    m_btnSkipAll->setText(str(t.skipAll));
    m_btnAdd->setText(str(t.add));
    m_btnClose->setText(str(t.close));
}

// Returns false without opening the dialog for a null editor, a check already running, or an
// engine that cannot open; otherwise it returns true, whether the scan finished or the user closed
// the dialog.
bool TSpellDlg::checkEditor(TvumoRichEdit* editor, int language)
{
    if (!editor || m_running)
        return false;
    // Messages go to the dialog's parent, or to the editor's window when the dialog has none.
    QWidget* owner = parentWidget() ? parentWidget() : editor->window();
    QString error;
    if (!m_engine.open(language, &error)) {
        msg::message(owner, error);
        return false;
    }
    if (!m_engine.userWarning().isEmpty())
        msg::message(owner, m_engine.userWarning());
    applyTexts(language);

    // m_saved keeps the user's cursor to restore at the end, and m_scan starts at position 0 of
    // the document.
    m_editor = editor;
    m_doc = editor->document();
    m_saved = editor->textCursor();
    m_scan = QTextCursor(m_doc);
    m_running = true;
    m_finished = false;
    m_stopLength = 0;
    // A block number of -1 matches no block, so blockWords splits the first block afresh.
    m_wordsBlock = -1;
    showSearching();
    // The first slice runs before exec. If it reaches the end without a stop, finish has cleared
    // m_running and the dialog is never shown; otherwise exec's loop carries the queued slices and
    // button handlers until finish accepts or Close rejects.
    scanSlice();
    if (m_running)
        exec();
    m_running = false;
    m_stopLength = 0;
    // A QTextCursor follows edits to its document, so the restored position has shifted with any
    // replacements made before it.
    if (m_editor) {
        m_editor->setTextCursor(m_saved);
        m_editor->ensureCursorVisible();
    }
    m_editor = nullptr;
    m_doc = nullptr;
    m_scan = QTextCursor();
    m_saved = QTextCursor();
    // Only a scan that reached the end reports completion; closing the dialog early shows nothing.
    if (m_finished)
        msg::message(owner, str(Texts[size_t(m_language)].done));
    return true;
}

// Recomputes the spans only when another block is asked for or m_edits has grown since. Skipping
// within a block therefore reuses the spans, while a replacement forces a fresh split.
const QList<WordSpan>& TSpellDlg::blockWords(int blockNumber, const QString& text)
{
    if (blockNumber != m_wordsBlock || m_wordsEdit != m_edits) {
        m_words = m_engine.words(text);
        m_wordsBlock = blockNumber;
        m_wordsEdit = m_edits;
    }
    return m_words;
}

void TSpellDlg::scanSlice()
{
    // Also drops a queued slice that arrives while a stop waits for the user or after the run has
    // ended.
    if (!m_running || m_stopLength > 0 || !m_doc)
        return;
    QElapsedTimer clock;
    clock.start();
    for (;;) {
        const int pos = m_scan.position();
        const QTextBlock block = m_doc->findBlock(pos);
        if (!block.isValid()) {
            finish();
            return;
        }
        const QString text = block.text();
        // Words starting before the scan offset were already passed. For example, after skipping a
        // word at offset 10 of length 5, the scan resumes at offset 15 and only spans from 15 on
        // are checked.
        const int offset = pos - block.position();
        for (const WordSpan& w : blockWords(block.blockNumber(), text)) {
            if (w.start < offset)
                continue;
            const QString word = text.mid(w.start, w.length);
            // The first rejected word ends the slice, and m_scan stays on it until a button moves
            // it on.
            if (!m_engine.check(word)) {
                showStop(block.position() + w.start, w.length, word);
                return;
            }
        }
        const QTextBlock next = block.next();
        if (!next.isValid()) {
            finish();
            return;
        }
        m_scan.setPosition(next.position());
        // Time is only checked between blocks, so one long block can run past SliceMs.
        if (clock.elapsed() >= SliceMs) {
            // A long search: say so, and let the windows paint before going on.
            showSearching();
            // The queued call lets the event loop handle other events, such as painting, first; if
            // the first slice yields before exec, the call runs inside exec's loop.
            QMetaObject::invokeMethod(this, &TSpellDlg::scanSlice, Qt::QueuedConnection);
            return;
        }
    }
}

void TSpellDlg::showSearching()
{
    // Clearing the stop makes every action handler return at once; only Close stays enabled while
    // searching.
    m_stopLength = 0;
    m_word.clear();
    m_lblWord->setText(str(Texts[size_t(m_language)].searching));
    m_edtChangeTo->clear();
    m_lstSuggestions->clear();
    for (QPushButton* b : {m_btnChange, m_btnChangeAll, m_btnSkip, m_btnSkipAll, m_btnAdd})
        b->setEnabled(false);
}

void TSpellDlg::showStop(int position, int length, const QString& word)
{
    m_stopStart = position;
    m_stopLength = length;
    m_word = word;
    m_scan.setPosition(position);
    QTextCursor c(m_doc);
    c.setPosition(position);
    c.setPosition(position + length, QTextCursor::KeepAnchor);
    m_editor->setTextCursor(c);
    m_editor->ensureCursorVisible();
    m_lblWord->setText(word);
    m_lstSuggestions->clear();
    // The edit starts with the word itself. QLineEdit::setText also resets its modified flag,
    // which fillSuggestions reads to tell whether the user has typed since.
    m_edtChangeTo->setText(word);
    for (QPushButton* b : {m_btnChange, m_btnChangeAll, m_btnSkip, m_btnSkipAll, m_btnAdd})
        b->setEnabled(true);
    m_edtChangeTo->setFocus();
    // The queued suggestion call carries this serial and is dropped if another stop or a
    // continueAfter has bumped it meanwhile.
    const int serial = ++m_serial;
    Q_EMIT stopShown(word);
    // The word shows at once; its suggestions, which can take a moment, come next unless
    // the user has moved on already.
    QMetaObject::invokeMethod(
        this, [this, serial] { fillSuggestions(serial); }, Qt::QueuedConnection);
}

void TSpellDlg::fillSuggestions(int serial)
{
    if (serial != m_serial || m_stopLength == 0)
        return;
    const QStringList list = m_engine.suggest(m_word, 10);
    const bool typed = m_edtChangeTo->isModified();
    m_lstSuggestions->addItems(list);
    // If the user has already typed in the edit, the suggestions are listed but neither selected
    // nor copied over the typed text.
    if (!list.isEmpty() && !typed) {
        m_lstSuggestions->setCurrentRow(0);
        // Selecting row 0 already copies the suggestion; setting it again and selecting all lets
        // typing replace it at once.
        m_edtChangeTo->setText(list.first());
        m_edtChangeTo->selectAll();
    }
    Q_EMIT suggestionsShown(m_word);
}

// Moves the scan on, clears the stop so scanSlice will run, and bumps the serial so any pending
// suggestions for the old stop are dropped.
void TSpellDlg::continueAfter(int position)
{
    m_scan.setPosition(position);
    m_stopLength = 0;
    ++m_serial;
    scanSlice();
}

void TSpellDlg::finish()
{
    m_finished = true;
    m_running = false;
    // accept ends exec while the dialog is shown. A finish during the first slice, before exec,
    // only clears m_running, so checkEditor skips exec.
    if (isVisible())
        accept();
}

void TSpellDlg::replaceStop(QTextCursor& cursor, const QString& with)
{
    QTextCursor first(m_doc);
    // charFormat gives the format of the character before the cursor, so one past the stop start
    // yields the format of the word's first character, which the replacement takes.
    first.setPosition(m_stopStart + 1);
    const QTextCharFormat format = first.charFormat();
    cursor.setPosition(m_stopStart);
    cursor.setPosition(m_stopStart + m_stopLength, QTextCursor::KeepAnchor);
    cursor.insertText(with, format);
}

void TSpellDlg::BtnChangeClick()
{
    if (m_stopLength == 0)
        return;
    const QString with = m_edtChangeTo->text();
    if (with == m_word) { // nothing to change: the document stays unmodified
        continueAfter(m_stopStart + m_stopLength);
        return;
    }
    QTextCursor c(m_doc);
    replaceStop(c, with);
    // Counts the edit so that blockWords splits the changed block again.
    ++m_edits;
    // The scan resumes after the inserted text, so the replacement itself is not checked. For
    // example, a stop at 100 of length 4 changed to a 6-letter word resumes at 106.
    continueAfter(m_stopStart + int(with.size()));
}

void TSpellDlg::BtnChangeAllClick()
{
    if (m_stopLength == 0)
        return;
    const QString with = m_edtChangeTo->text();
    const QString word = m_word;
    // Changing a word into itself works the same as Skip All.
    if (with == word) {
        BtnSkipAllClick();
        return;
    }
    QTextCursor c(m_doc);
    // All replacements form one edit block, so one undo reverts them together.
    c.beginEditBlock();
    // The later paragraphs first, each from its end, so the positions still to visit hold.
    const QTextBlock here = m_doc->findBlock(m_stopStart);
    QList<QTextBlock> blocks;
    // Only blocks after the stop's block are visited, and contains is a quick filter on them;
    // words before the stop are left as they are.
    for (QTextBlock b = here.next(); b.isValid(); b = b.next())
        if (b.text().contains(word))
            blocks.append(b);
    for (auto it = blocks.crbegin(); it != blocks.crend(); ++it) {
        const QString text = it->text();
        const int base = it->position();
        const QList<WordSpan> spans = m_engine.words(text);
        for (auto w = spans.crbegin(); w != spans.crend(); ++w) {
            // Only spans whose text equals the word exactly are replaced, so a longer word
            // containing it is kept.
            if (QStringView(text).mid(w->start, w->length) != word)
                continue;
            QTextCursor f(m_doc);
            f.setPosition(base + w->start + 1);
            // Takes the first character's format in the same way as replaceStop.
            const QTextCharFormat format = f.charFormat();
            c.setPosition(base + w->start);
            c.setPosition(base + w->start + w->length, QTextCursor::KeepAnchor);
            c.insertText(with, format);
        }
    }
    {
        const QString text = here.text();
        const int base = here.position();
        const QList<WordSpan> spans = m_engine.words(text);
        for (auto w = spans.crbegin(); w != spans.crend(); ++w) {
            // In the stop's own block, only words starting after the stop are replaced, from the
            // end backwards. The stop itself is left for replaceStop, and no replacement made so
            // far has moved its position.
            if (base + w->start <= m_stopStart ||
                QStringView(text).mid(w->start, w->length) != word)
                continue;
            QTextCursor f(m_doc);
            f.setPosition(base + w->start + 1);
            const QTextCharFormat format = f.charFormat();
            c.setPosition(base + w->start);
            c.setPosition(base + w->start + w->length, QTextCursor::KeepAnchor);
            c.insertText(with, format);
        }
    }
    replaceStop(c, with);
    c.endEditBlock();
    ++m_edits;
    // As in BtnChangeClick, the scan resumes right after the new text; later occurrences now hold
    // the replacement and are checked as such.
    continueAfter(m_stopStart + int(with.size()));
}

void TSpellDlg::BtnSkipClick()
{
    if (m_stopLength == 0)
        return;
    continueAfter(m_stopStart + m_stopLength);
}

void TSpellDlg::BtnSkipAllClick()
{
    if (m_stopLength == 0)
        return;
    // The text is unchanged, so the cached spans stay valid as the scan moves past this
    // occurrence.
    m_engine.skipAll(m_word);
    continueAfter(m_stopStart + m_stopLength);
}

void TSpellDlg::BtnAddClick()
{
    if (m_stopLength == 0)
        return;
    const QString word = m_word;
    // Answering No keeps the stop shown and the scan where it is.
    if (msg::show(this, msg::Kind::Confirmation,
                  str(Texts[size_t(m_language)].addQuestion).arg(word),
                  QMessageBox::Yes | QMessageBox::No) != QMessageBox::Yes)
        return;
    QString error;
    // A failure to add the word is reported, but the scan still moves on past it.
    if (!m_engine.addUserWord(word, &error))
        msg::message(this, error);
    continueAfter(m_stopStart + m_stopLength);
}

void TSpellDlg::BtnCloseClick()
{
    // reject ends exec; checkEditor then restores the cursor, and because m_finished stays false,
    // no completion message follows.
    reject();
}

} // namespace vumo
