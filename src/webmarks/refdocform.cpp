/*
 * Builds a modal window that shows one reference document. A panel row holds the copy and exit
 * buttons and a bold, centred name label, and a read-only rich editor fills the rest. The
 * constructor reads the name and the memo from the table's current record, and nothing after the
 * constructor reads the table again. The copy command selects everything, copies it, passes the
 * document to onCopy and then accepts.
 */
#include "webmarks/refdocform.h"

#include "core/dataset.h"
#include "core/glyphs.h"
#include "core/pagewidgets.h"
#include "webmarks/refdocs.h"
#include "words/vumorichedit.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>
#include <QVBoxLayout>

namespace vumo
{

using namespace widgets;

TRefDocForm::TRefDocForm(Dataset* table, QWidget* parent) : TGradientForm(parent)
{
    setObjectName(QStringLiteral("RefDocForm"));
    setCaption(windowCaption());
    setWindowFlag(Qt::WindowMaximizeButtonHint, true);
    setSizeGripEnabled(true);
    QWidget* c = clientArea();
    auto* lay = new QVBoxLayout(c);
    lay->setContentsMargins(0, 0, 0, 0);
    lay->setSpacing(0);

    Panel1 = panel(c, "Panel1");
    auto* row = panelRow(Panel1);
    BtnCopy = speedButton(Panel1, "BtnCopy", QStringLiteral("Copy to a new document"),
                          glyph(Pic::Clipboard, Mark::Right));
    BtnExit = speedButton(Panel1, "BtnExit", QStringLiteral("Exit"), glyph(Pic::Door));
    BtnCopy->setEnabled(true);
    BtnExit->setEnabled(true);
    LblDocName = label(Panel1, "LblDocName", QString());
    LblDocName->setAlignment(Qt::AlignCenter);
    LblDocName->setAutoFillBackground(true);
    QPalette pal = LblDocName->palette();
    // The label's background takes the palette's highlighted-text colour. It is painted only
    // because setAutoFillBackground was turned on above.
    pal.setColor(QPalette::Window, pal.color(QPalette::HighlightedText));
    LblDocName->setPalette(pal);
    QFont bold = LblDocName->font();
    bold.setBold(true);
    LblDocName->setFont(bold);
    // Plain text, so a document name that looks like markup is shown exactly as stored.
    LblDocName->setTextFormat(Qt::PlainText);
    row->addWidget(BtnCopy);
    row->addWidget(BtnExit);
    row->addSpacing(8);
    row->addWidget(LblDocName, 1);
    lay->addWidget(Panel1);

    RichEdit1 = new TvumoRichEdit(c);
    RichEdit1->setObjectName(QStringLiteral("RichEdit1"));
    RichEdit1->setReadOnly(true);
    RichEdit1->setTabChangesFocus(false);
    RichEdit1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // Read only, but the text can still be selected and copied from the keyboard.
    RichEdit1->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    lay->addWidget(RichEdit1, 1);

    // A null table, or one with no current record, leaves the name empty and the editor blank.
    if (table && table->hasCurrent()) {
        LblDocName->setText(table->text(QStringLiteral("RecordName")));
        RefDocs::loadMemo(RichEdit1, table->text(QStringLiteral("Memo1")));
    }
    // Marks the loaded text as unmodified, whatever loading did to the flag.
    RichEdit1->setModified(false);

    connect(BtnCopy, &QToolButton::clicked, this, &TRefDocForm::BtnCopyClick);
    connect(BtnExit, &QToolButton::clicked, this, &TRefDocForm::reject);
    resize(620, 460);
}

void TRefDocForm::BtnCopyClick()
{
    // Selecting all first puts the whole text on the clipboard, not just the user's selection.
    // onCopy then receives the document itself rather than the clipboard's contents.
    RichEdit1->selectAll();
    RichEdit1->copy();
    if (onCopy)
        onCopy(*RichEdit1->document());
    // accept ends exec with Accepted, and only after onCopy has returned.
    accept();
}

} // namespace vumo
