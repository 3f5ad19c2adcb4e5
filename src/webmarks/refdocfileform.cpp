/*
 * Edits a table of reference documents, each a name with a rich-text memo, one record at a time.
 * The form is either browsing, where the fields follow the table's current record and the
 * navigation buttons move it, or changing, after Add or Edit has put the table in insert or edit
 * mode. m_changing holds that mode: setChanging() switches read-only state and buttons, and
 * showRecord() copies the record into the fields. Accept checks the name, writes both fields and
 * posts, then signals an add, a rename or (from Delete) a removal. Cancel, Exit, the Escape key
 * and destruction all cancel any pending change in the table.
 */
#include "webmarks/refdocfileform.h"

#include "core/dataset.h"
#include "core/glyphs.h"
#include "core/messages.h"
#include "core/pagewidgets.h"
#include "webmarks/refdocs.h"
#include "words/vumorichedit.h"

#include <QAction>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QToolButton>
#include <QVBoxLayout>

namespace vumo
{

using namespace widgets;

namespace
{
// Field names of the table: the document name and its memo.
const QString kName = QStringLiteral("RecordName");
const QString kMemo = QStringLiteral("Memo1");
} // namespace

TRefDocFileForm::TRefDocFileForm(Dataset* table, QWidget* parent)
    : TGradientForm(parent), m_table(table)
{
    setObjectName(QStringLiteral("RefDocFileForm"));
    setCaption(windowCaption());
    setWindowFlag(Qt::WindowMaximizeButtonHint, true);
    setSizeGripEnabled(true);
    QWidget* c = clientArea();
    auto* lay = new QVBoxLayout(c);
    lay->setContentsMargins(0, 0, 0, 0);
    lay->setSpacing(0);

    Panel1 = panel(c, "Panel1");
    auto* row = panelRow(Panel1);
    Label1 = label(Panel1, "Label1", QStringLiteral("Name:"));
    DBEdit1 = new QLineEdit(Panel1);
    DBEdit1->setObjectName(QStringLiteral("DBEdit1"));
    // A positive field size caps typing at the field's width; a size of 0 or a missing field
    // leaves the edit unlimited.
    if (const FieldDef* f = table->def().field(kName); f && f->size > 0)
        DBEdit1->setMaxLength(f->size);
    // Wide enough for about 30 characters of this font.
    DBEdit1->setMinimumWidth(DBEdit1->fontMetrics().horizontalAdvance(QLatin1Char('x')) * 30);
    Label1->setBuddy(DBEdit1);
    BtnFirst = speedButton(Panel1, "BtnFirst", QStringLiteral("First record"),
                           standardGlyph(QStyle::SP_MediaSkipBackward));
    BtnPrior = speedButton(Panel1, "BtnPrior", QStringLiteral("Prior record"),
                           standardGlyph(QStyle::SP_MediaSeekBackward));
    BtnNext = speedButton(Panel1, "BtnNext", QStringLiteral("Next record"),
                          standardGlyph(QStyle::SP_MediaSeekForward));
    BtnLast = speedButton(Panel1, "BtnLast", QStringLiteral("Last record"),
                          standardGlyph(QStyle::SP_MediaSkipForward));
    BtnAdd = speedButton(Panel1, "BtnAdd", QStringLiteral("Add new reference document"),
                         glyph(Pic::Note, Mark::Plus));
    BtnDelete = speedButton(Panel1, "BtnDelete", QStringLiteral("Delete this document"),
                            glyph(Pic::Note, Mark::Cross));
    BtnEdit =
        speedButton(Panel1, "BtnEdit", QStringLiteral("Edit this document"), glyph(Pic::Pencil));
    BtnAccept = speedButton(Panel1, "BtnAccept", QStringLiteral("Accept changes"),
                            standardGlyph(QStyle::SP_DialogApplyButton));
    BtnCancel = speedButton(Panel1, "BtnCancel", QStringLiteral("Cancel changes"),
                            standardGlyph(QStyle::SP_DialogCancelButton));
    BtnExit = speedButton(Panel1, "BtnExit", QStringLiteral("Exit"), glyph(Pic::Door));
    row->addWidget(Label1);
    row->addWidget(DBEdit1, 1);
    addSeparator(row, Panel1);
    for (QToolButton* b : {BtnFirst, BtnPrior, BtnNext, BtnLast})
        row->addWidget(b);
    addSeparator(row, Panel1);
    for (QToolButton* b : {BtnAdd, BtnDelete, BtnEdit, BtnAccept, BtnCancel})
        row->addWidget(b);
    addSeparator(row, Panel1);
    row->addWidget(BtnExit);
    lay->addWidget(Panel1);

    DBRichEdit1 = new TvumoRichEdit(c);
    DBRichEdit1->setObjectName(QStringLiteral("DBRichEdit1"));
    // The Tab key inserts a tab into the memo rather than moving focus.
    DBRichEdit1->setTabChangesFocus(false);
    DBRichEdit1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    lay->addWidget(DBRichEdit1, 1);

    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    auto item = [this](const char* name, const char* text) {
        QAction* a = PopupMenu1->addAction(QLatin1String(text));
        a->setObjectName(QLatin1String(name));
        return a;
    };
    Cut1 = item("Cut1", "Cut");
    Copy1 = item("Copy1", "Copy");
    Paste1 = item("Paste1", "Paste");
    SelectAll1 = item("SelectAll1", "Select All");
    connect(Cut1, &QAction::triggered, DBRichEdit1, &QTextEdit::cut);
    connect(Copy1, &QAction::triggered, DBRichEdit1, &QTextEdit::copy);
    connect(Paste1, &QAction::triggered, DBRichEdit1, &QTextEdit::paste);
    connect(SelectAll1, &QAction::triggered, DBRichEdit1, &QTextEdit::selectAll);
    // Cut and paste change the text: only while it may be changed.
    connect(PopupMenu1, &QMenu::aboutToShow, this, [this] {
        Cut1->setEnabled(m_changing);
        Paste1->setEnabled(m_changing);
    });
    DBRichEdit1->setContextMenuPolicy(Qt::CustomContextMenu);
    // The click point is in the edit's coordinates, so it is mapped to the screen for popup().
    connect(DBRichEdit1, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& at) { PopupMenu1->popup(DBRichEdit1->mapToGlobal(at)); });

    // The buttons only move the table; the currentChanged handler below then refreshes the fields.
    connect(BtnFirst, &QToolButton::clicked, this, [this] { m_table->first(); });
    connect(BtnPrior, &QToolButton::clicked, this, [this] { m_table->prior(); });
    connect(BtnNext, &QToolButton::clicked, this, [this] { m_table->next(); });
    connect(BtnLast, &QToolButton::clicked, this, [this] { m_table->last(); });
    connect(BtnAdd, &QToolButton::clicked, this, &TRefDocFileForm::BtnAddClick);
    connect(BtnDelete, &QToolButton::clicked, this, &TRefDocFileForm::BtnDeleteClick);
    connect(BtnEdit, &QToolButton::clicked, this, &TRefDocFileForm::BtnEditClick);
    connect(BtnAccept, &QToolButton::clicked, this, &TRefDocFileForm::BtnAcceptClick);
    connect(BtnCancel, &QToolButton::clicked, this, &TRefDocFileForm::BtnCancelClick);
    // Exit goes through the overridden reject(), so any pending change is cancelled first.
    connect(BtnExit, &QToolButton::clicked, this, &TRefDocFileForm::reject);
    // The record shown follows the table while browsing; while changing, the fields hold
    // what is being typed.
    connect(m_table, &Dataset::currentChanged, this, [this] {
        if (!m_changing)
            showRecord();
    });

    // Starts out browsing, showing whatever record the table is on.
    setChanging(false);
    showRecord();
    resize(680, 480);
}

TRefDocFileForm::~TRefDocFileForm()
{
    // Leaves the table out of insert or edit mode if the form closes in the middle of a change.
    if (m_changing)
        m_table->cancel();
}

// Switching into changing mode before showRecord() keeps currentChanged from overwriting the
// fields during an edit.
void TRefDocFileForm::setChanging(bool on)
{
    m_changing = on;
    DBEdit1->setReadOnly(!on);
    DBRichEdit1->setReadOnly(!on);
    // Lets a read-only memo still be selected, by mouse or keys, for Copy.
    if (!on)
        DBRichEdit1->setTextInteractionFlags(Qt::TextSelectableByMouse |
                                             Qt::TextSelectableByKeyboard);
    updateButtons();
}

void TRefDocFileForm::updateButtons()
{
    // Example: with 3 rows on row 0, First and Prior are off and Next and Last on; on row 2 it is
    // the other way round. When there is no row, all four are off.
    const bool browsing = !m_changing;
    const int row = m_table->recNo();
    const int rows = m_table->rowCount();
    BtnFirst->setEnabled(browsing && row > 0);
    BtnPrior->setEnabled(browsing && row > 0);
    BtnNext->setEnabled(browsing && row >= 0 && row < rows - 1);
    BtnLast->setEnabled(browsing && row >= 0 && row < rows - 1);
    BtnAdd->setEnabled(browsing);
    // Edit on no document at all adds one, as the table's edit does.
    BtnEdit->setEnabled(browsing);
    BtnDelete->setEnabled(browsing && m_table->hasCurrent());
    BtnAccept->setEnabled(m_changing);
    BtnCancel->setEnabled(m_changing);
    BtnExit->setEnabled(true);
}

void TRefDocFileForm::showRecord()
{
    // An insert has no current stored record yet, but its new row's fields are shown.
    const bool any = m_table->hasCurrent() || m_table->state() == Dataset::State::Insert;
    DBEdit1->setText(any ? m_table->text(kName) : QString());
    if (any)
        RefDocs::loadMemo(DBRichEdit1, m_table->text(kMemo));
    else
        DBRichEdit1->clear();
    // Marks the freshly loaded memo as unmodified, so only typing counts as a change.
    DBRichEdit1->setModified(false);
    updateButtons();
}

void TRefDocFileForm::BtnAddClick()
{
    // The table goes into insert mode before the fields are filled, so showRecord() shows the new
    // row's empty fields.
    m_table->insert();
    setChanging(true);
    showRecord();
    DBEdit1->setFocus();
}

void TRefDocFileForm::BtnEditClick()
{
    // If the table cannot edit, the record is added instead.
    if (!m_table->edit())
        m_table->insert();
    setChanging(true);
    showRecord();
    DBRichEdit1->setFocus();
}

void TRefDocFileForm::BtnAcceptClick()
{
    if (!m_changing)
        return;
    const QString name = DBEdit1->text();
    // Blanks alone name nothing.
    if (name.trimmed().isEmpty()) {
        msg::show(this, msg::Kind::Information, QStringLiteral("Must enter a Document Name"));
        DBEdit1->setFocus();
        return;
    }
    // The old name has to be read from the stored field before setField replaces it, or a rename
    // could not be detected.
    const bool adding = m_table->state() == Dataset::State::Insert;
    const QString oldName = adding ? QString() : m_table->storedField(kName).toString();
    m_table->setField(kName, name);
    m_table->setField(kMemo, RefDocs::memoOf(DBRichEdit1));
    // When posting fails the form stays in changing mode with the typed text kept, so the user can
    // correct the name and accept again.
    if (!m_table->post()) {
        if (m_table->lastErrorIsDuplicate())
            msg::show(this, msg::Kind::Information,
                      QStringLiteral("There is already a document with the name ") +
                          QLatin1Char('"') + name + QLatin1Char('"'));
        else
            msg::standardError(this, m_table->lastError());
        DBEdit1->setFocus();
        return;
    }
    setChanging(false);
    showRecord();
    // Example: renaming "Specs" to "Specs 2" emits documentRenamed("Specs", "Specs 2"); saving
    // with the name unchanged emits nothing.
    if (adding)
        Q_EMIT documentAdded(name);
    else if (oldName != name)
        Q_EMIT documentRenamed(oldName, name);
}

void TRefDocFileForm::BtnCancelClick()
{
    m_table->cancel();
    setChanging(false);
    showRecord();
}

void TRefDocFileForm::BtnDeleteClick()
{
    // Deleting is possible only while browsing and only when a record exists.
    if (m_changing || !m_table->hasCurrent())
        return;
    // The name is read before the delete, for the question and for the signal.
    const QString name = m_table->storedField(kName).toString();
    if (msg::show(this, msg::Kind::Confirmation,
                  QStringLiteral("Are you sure you want to delete ") + QLatin1Char('\n') + name +
                      QStringLiteral(" ?"),
                  QMessageBox::Yes | QMessageBox::Cancel) != QMessageBox::Yes)
        return;
    // On failure the record stays and no signal is emitted.
    if (!m_table->deleteRecord()) {
        msg::standardError(this, m_table->lastError());
        return;
    }
    showRecord();
    Q_EMIT documentDeleted(name);
}

// The Escape key and the window's close also end up here, so closing never leaves a pending insert
// or edit in the table.
void TRefDocFileForm::reject()
{
    if (m_changing) {
        m_table->cancel();
        setChanging(false);
    }
    TGradientForm::reject();
}

} // namespace vumo
