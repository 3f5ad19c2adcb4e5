/*
 * The note window edits the Notes and NoteDate fields of the notes table's current record, which
 * the caller has already put into insert or edit mode. It shows the contact's name and loads the
 * text and date from the record each time it is shown, keeping the date in m_noteDate. OK refuses
 * an empty note, writes the text and the kept date back, and posts. Cancel, Escape and the close
 * box cancel through reject.
 */
#include "contacts/cbnotesform.h"

#include "core/dataset.h"
#include "core/formats.h"
#include "core/messages.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace vumo
{

TCbNotesForm::TCbNotesForm(Dataset* notes, const QString& firstName, const QString& lastName,
                           QWidget* parent)
    : TGradientForm(parent), m_notes(notes)
{
    setObjectName(QStringLiteral("CbNotesForm"));
    auto* lay = new QVBoxLayout(clientArea());

    m_noteFor = new QLabel(QStringLiteral("Enter new note for:"), clientArea());
    m_noteFor->setObjectName(QStringLiteral("LblNoteFor"));
    // Replaces the placeholder text at once with the contact's name, e.g. "Note for :  First
    // Last:".
    m_noteFor->setText(QStringLiteral("Note for :  ") + firstName + QLatin1Char(' ') + lastName +
                       QLatin1Char(':'));
    lay->addWidget(m_noteFor);

    m_text = new QPlainTextEdit(clientArea());
    m_text->setObjectName(QStringLiteral("NoteText"));
    // Tab leaves the text instead of inserting a tab character, so the keyboard can reach OK.
    m_text->setTabChangesFocus(true);
    m_noteFor->setBuddy(m_text);
    // Stretch factor 1: the text takes all extra height when the window grows.
    lay->addWidget(m_text, 1);

    auto* row = new QHBoxLayout;
    m_date = new QLineEdit(clientArea());
    m_date->setObjectName(QStringLiteral("NoteDate"));
    m_date->setReadOnly(true);
    // Shown, not entered: Tab passes it by, a click can still select the text.
    m_date->setFocusPolicy(Qt::ClickFocus);
    QPalette pal = m_date->palette();
    pal.setColor(QPalette::Base, QColor(0xff, 0xff, 0xe1)); // clInfoBk
    m_date->setPalette(pal);
    // The width of a sample date plus 24 pixels for the frame and margins.
    m_date->setMaximumWidth(m_date->fontMetrics().horizontalAdvance(QStringLiteral("00/00/0000")) +
                            24);
    row->addWidget(m_date);
    row->addStretch(1);
    m_ok = new QPushButton(QStringLiteral("OK"), clientArea());
    m_ok->setObjectName(QStringLiteral("BtnOK"));
    m_ok->setDefault(true);
    m_cancel = new QPushButton(QStringLiteral("Cancel"), clientArea());
    m_cancel->setObjectName(QStringLiteral("BtnCancel"));
    row->addWidget(m_ok);
    row->addWidget(m_cancel);
    lay->addLayout(row);

    connect(m_ok, &QPushButton::clicked, this, &TCbNotesForm::OKBtnClick);
    connect(m_cancel, &QPushButton::clicked, this, &TCbNotesForm::reject);
    // Tab order is text, OK, Cancel. The date field is left out, as its focus policy also ensures.
    setTabOrder(m_text, m_ok);
    setTabOrder(m_ok, m_cancel);

    // 400 by 240 is both the starting size and the smallest allowed.
    resize(400, 240);
    setMinimumSize(size());
}

void TCbNotesForm::showEvent(QShowEvent* e)
{
    TGradientForm::showEvent(e);
    // The record as the caller prepared it: a fresh note dated today, or the note to edit.
    m_text->setPlainText(m_notes->text(QStringLiteral("Notes")));
    // The date is read once on each show and written back unchanged on OK.
    m_noteDate = m_notes->field(QStringLiteral("NoteDate")).toDate();
    m_date->setText(shortDate(m_noteDate));
    m_text->setFocus();
}

void TCbNotesForm::OKBtnClick()
{
    const QString text = m_text->toPlainText();
    // Only a completely empty text is refused; whitespace alone passes.
    if (text.isEmpty()) {
        msg::show(this, msg::Kind::Information, QStringLiteral("Nothing was entered!"));
        m_text->setFocus();
        return;
    }
    m_notes->setField(QStringLiteral("Notes"), text);
    // The date the field shows, as a date: its text depends on the locale of the moment.
    m_notes->setField(QStringLiteral("NoteDate"), m_noteDate);
    // On a failed post the window stays open with the note still unposted.
    if (!m_notes->post()) {
        msg::standardError(this, m_notes->lastError());
        return;
    }
    accept();
}

void TCbNotesForm::reject()
{
    // The insert or edit is cancelled before the window closes.
    m_notes->cancel();
    TGradientForm::reject();
}

} // namespace vumo
