#include "contacts/contactnotes.h"

#include "contacts/cbnotesform.h"
#include "contacts/cophonecodes.h"
#include "contacts/dialer.h"
#include "core/dataset.h"
#include "core/datasource.h"
#include "core/messages.h"
#include "core/settings.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QTableView>

namespace vumo
{

namespace
{

// Field names of the contacts table, used both for the note form and for the delete confirmation
// text.
const QString kFirstName = QStringLiteral("FirstName");
const QString kLastName = QStringLiteral("LastName");

// A choice line of the settings: an empty line or an index outside the list takes the first
// item; text that is no number throws ConversionError.
int choice(const Settings* s, int line, int count)
{
    // A null settings object or a blank line counts as the first choice, so integer() is never
    // asked to read an empty line.
    if (!s || s->line(line).trimmed().isEmpty())
        return 0;
    const int v = s->integer(line);
    // Example: with count 2, a stored 1 gives 1, while 5 or -1 fall back to 0.
    return v >= 0 && v < count ? v : 0;
}

} // namespace

// The Dialer is parented to this object, so it lives exactly as long as ContactNotes; the
// context's pointers stay owned by the caller.
ContactNotes::ContactNotes(const ContactNotesContext& context, QObject* parent)
    : QObject(parent), m_ctx(context), m_dialer(new Dialer(this))
{
    m_dialer->setObjectName(QStringLiteral("Dialer1"));
}

bool ContactNotes::hasContact() const
{
    // True only when the contacts table has rows and is positioned on one; every note command that
    // calls this does nothing otherwise.
    return m_ctx.contacts->recordCount() > 0 && m_ctx.contacts->hasCurrent();
}

void ContactNotes::bindGrid(QTableView* grid)
{
    m_grid = grid;
    m_ctx.notes->setColumns({QStringLiteral("NoteDate"), QStringLiteral("Notes")},
                            {QStringLiteral("Date"), QStringLiteral("Notes")});
    m_ctx.notesSource->bindView(grid);
    // The date column is sized to a sample date in the grid's own font, plus 16 pixels of padding.
    grid->setColumnWidth(0,
                         grid->fontMetrics().horizontalAdvance(QStringLiteral("00/00/0000")) + 16);
    connect(grid, &QAbstractItemView::doubleClicked, this, &ContactNotes::BtnNoteEditClick);
    // Lets eventFilter see the grid's key presses before the grid does.
    grid->installEventFilter(this);
}

bool ContactNotes::eventFilter(QObject* watched, QEvent* event)
{
    // Only a bare Delete on the bound grid is taken; Shift+Delete, other keys and events on other
    // watched objects pass on to the base class.
    if (watched == m_grid && event->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent*>(event)->key() == Qt::Key_Delete &&
        static_cast<QKeyEvent*>(event)->modifiers() == Qt::NoModifier) {
        CbBtnNoteDeleteClick();
        // Returning true consumes the key so the grid does not also act on it.
        return true;
    }
    return QObject::eventFilter(watched, event);
}

void ContactNotes::runNoteForm(const QString& caption, bool add)
{
    Dataset* notes = m_ctx.notes;
    // The form gets the notes dataset itself, so it works on the same record put into append or
    // edit state below.
    TCbNotesForm form(notes, m_ctx.contacts->text(kFirstName), m_ctx.contacts->text(kLastName),
                      m_ctx.window);
    form.setCaption(caption);
    // The dataset state is set before exec so the form opens on the pending record; a new note
    // starts dated today.
    if (add) {
        notes->append(); // takes the current contact's RecordNumber
        notes->setField(QStringLiteral("NoteDate"), QDate::currentDate());
    } else {
        notes->edit();
    }
    form.exec();
    // The refresh runs after the form closes, whatever its result, so the grid matches the table.
    notes->refresh();
}

void ContactNotes::CbBtnAddNoteClick()
{
    if (!hasContact())
        return;
    runNoteForm(QStringLiteral("  Add a new Note"), true);
}

void ContactNotes::BtnNoteEditClick()
{
    if (!hasContact())
        return;
    // With no current note the add path is taken instead, which checks hasContact again before
    // appending.
    if (!m_ctx.notes->hasCurrent()) {
        CbBtnAddNoteClick();
        return;
    }
    runNoteForm(QStringLiteral("  Edit this Note"), false);
}

void ContactNotes::CbBtnNoteDeleteClick()
{
    Dataset* notes = m_ctx.notes;
    // Whether a note exists, not whether its date reads as text: a note without a date
    // must still be deletable, or its contact never could be.
    if (!notes->hasCurrent()) {
        msg::show(m_ctx.window, msg::Kind::Information,
                  QStringLiteral("Must select a Note to delete!"));
        return;
    }
    // The confirmation names the current contact, since a note has no title of its own.
    const QString text = QStringLiteral("Are you sure you want to delete this Note for\n") +
                         m_ctx.contacts->text(kFirstName) + QLatin1Char(' ') +
                         m_ctx.contacts->text(kLastName) + QStringLiteral(" ?");
    // Any answer but Yes leaves the note in place.
    if (msg::show(m_ctx.window, msg::Kind::Confirmation, text,
                  QMessageBox::Yes | QMessageBox::Cancel) != QMessageBox::Yes)
        return;
    // A failed delete shows the dataset's own error text; the refresh below runs in either case.
    if (!notes->deleteRecord())
        msg::standardError(m_ctx.window, notes->lastError());
    notes->refresh();
}

void ContactNotes::CbBtnPhoneClick()
{
    // A dial already in progress makes the click do nothing rather than start a second call.
    if (m_dialer->isBusy())
        return;
    const QString number = m_ctx.contacts->text(QStringLiteral("PhoneNumber"));
    if (number.isEmpty()) {
        msg::show(m_ctx.window, msg::Kind::Information,
                  QStringLiteral("No Phone number for this Contact"));
        return;
    }
    int port = 0;
    int type = 0;
    // Both lines are read before anything is set on the dialer, so a bad setting leaves it
    // untouched.
    try {
        port = choice(m_ctx.settings, 6, Dialer::PortCount);
        // The dial type has two choices: 1 selects pulse dialing (ATDP), anything else tone
        // dialing (ATDT).
        type = choice(m_ctx.settings, 7, 2);
    } catch (const ConversionError& e) {
        msg::standardError(m_ctx.window, e.text());
        return;
    }
    m_dialer->setNumber(number);
    // Without a language callback the dialer gets index 1.
    m_dialer->setLanguage(m_ctx.language ? m_ctx.language() : 1);
    m_dialer->setPort(port);
    m_dialer->setDialCommand(type == 1 ? QStringLiteral("ATDP") : QStringLiteral("ATDT"));
    m_dialer->dial(m_ctx.window);
}

void ContactNotes::BtnCoPhoneCodesClick()
{
    TCoPhoneCodesForm form(m_ctx.window);
    // The form is placed beside the main window only when one was given.
    if (m_ctx.window)
        form.placeBeside(m_ctx.window);
    form.exec();
}

} // namespace vumo
