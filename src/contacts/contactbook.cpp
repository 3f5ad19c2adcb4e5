/*
 * Drives the Contacts tab over the shared contacts table. ContactBook sets up the caller's views:
 * the names grid bound through the data source, a one-column details view fed by
 * ContactDetailModel, and letter tabs that jump through the list with findNearest. Adding,
 * editing, and adding a mail sender put the shared table into insert or edit mode, run the modal
 * entry window and refresh the table. Deleting asks for confirmation and is refused while notes
 * remain, and printing works on private tables. ContactDetailModel reads the current record on
 * each call to data and reports every row changed when the record moves or the table resets.
 */
#include "contacts/contactbook.h"

#include "contacts/cbentryform.h"
#include "contacts/contprtform.h"
#include "core/celltext.h"
#include "core/dataset.h"
#include "core/datasource.h"
#include "core/messages.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QTabBar>
#include <QTableView>

namespace vumo
{

namespace
{

// Widths in pixels as designed; a title wider than that in the font in use widens its column.
int columnWidth(const QWidget* w, const QString& title, int designed)
{
    // A designed width of 75 and a title 80 pixels wide give max(75, 96) = 96.
    return qMax(designed, w->fontMetrics().horizontalAdvance(title) + 16);
}

} // namespace

// ---- the details column ----------------------------------------------------------

ContactDetailModel::ContactDetailModel(Dataset* contacts, QObject* parent)
    : QAbstractTableModel(parent), m_contacts(contacts)
{
    // The model keeps no copy of values, so both kinds of change just ask the view to read all
    // rows again.
    connect(contacts, &Dataset::currentChanged, this, &ContactDetailModel::recordChanged);
    connect(contacts, &QAbstractItemModel::modelReset, this, &ContactDetailModel::recordChanged);
}

// fields and titles must keep the same length and order: row n shows fields()[n] under
// titles()[n].
QStringList ContactDetailModel::fields()
{
    return {
        QStringLiteral("Address1"),    QStringLiteral("Address2"),  QStringLiteral("Address3"),
        QStringLiteral("PhoneNumber"), QStringLiteral("FaxNumber"), QStringLiteral("EMailAddress"),
        QStringLiteral("PGPIdentity"), QStringLiteral("Category"),  QStringLiteral("Notes")};
}

QStringList ContactDetailModel::titles()
{
    return {QStringLiteral("Address 1"),    QStringLiteral("Address 2"),
            QStringLiteral("Address 3"),    QStringLiteral("Phone Number"),
            QStringLiteral("Fax Number"),   QStringLiteral("Email Address"),
            QStringLiteral("PGP Identity"), QStringLiteral("Category"),
            QStringLiteral("Notes")};
}

int ContactDetailModel::rowCount(const QModelIndex& parent) const
{
    // Nine rows, one per field. A valid parent gives 0, as the table is flat.
    return parent.isValid() ? 0 : int(fields().size());
}

int ContactDetailModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : 1;
}

QVariant ContactDetailModel::data(const QModelIndex& index, int role) const
{
    // m_contacts is a QPointer, so a destroyed table reads as null and the view shows empty cells.
    if (!index.isValid() || !m_contacts || !m_contacts->isOpen())
        return {};
    if (role != Qt::DisplayRole && role != Qt::ToolTipRole && role != Qt::AccessibleTextRole)
        return {};
    // The notes line is longer than the column: the tooltip shows all of it.
    return m_contacts->text(fields().value(index.row()));
}

QVariant ContactDetailModel::headerData(int section, Qt::Orientation o, int role) const
{
    if (role != Qt::DisplayRole)
        return {};
    // Only the vertical header carries titles. attachDetails hides the horizontal one.
    if (o == Qt::Vertical)
        return titles().value(section);
    return {};
}

void ContactDetailModel::recordChanged()
{
    // rowCount() is 9, so this covers index(0, 0) through index(8, 0), the whole column.
    Q_EMIT dataChanged(index(0, 0), index(rowCount() - 1, 0));
}

// ---- the tab ---------------------------------------------------------------------

ContactBook::ContactBook(const Parts& parts, QObject* parent)
    : QObject(parent), m_parts(parts), m_details(new ContactDetailModel(parts.contacts, this))
{
}

void ContactBook::attachGrid(QTableView* grid)
{
    m_grid = grid;
    const QStringList titles = {QStringLiteral("First Name"), QStringLiteral("Last Name"),
                                QStringLiteral("Company Name")};
    m_parts.contacts->setColumns(
        {QStringLiteral("FirstName"), QStringLiteral("LastName"), QStringLiteral("CompanyName")},
        titles);
    m_parts.source->bindView(grid);
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid->setSelectionMode(QAbstractItemView::SingleSelection);
    // A whole row is always selected: bold titles over every column would say nothing.
    grid->horizontalHeader()->setHighlightSections(false);
    // Captures the grid pointer and a copy of titles, so the lambda can still run after attachGrid
    // returns.
    auto widths = [grid, titles] {
        grid->setColumnWidth(0, columnWidth(grid, titles[0], 75));
        grid->setColumnWidth(1, columnWidth(grid, titles[1], 90));
        grid->setColumnWidth(2, columnWidth(grid, titles[2], 120));
    };
    widths();
    // The header forgets its widths whenever the table is read again.
    connect(m_parts.contacts, &QAbstractItemModel::modelReset, grid, widths);
    connect(grid, &QAbstractItemView::doubleClicked, this, [this](const QModelIndex& index) {
        if (index.isValid())
            CbBtnEditClick();
    });
    // Lets eventFilter catch the Delete key on the grid.
    grid->installEventFilter(this);
}

void ContactBook::attachDetails(QTableView* grid)
{
    grid->setModel(m_details);
    useCellText(grid);
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid->setSelectionMode(QAbstractItemView::NoSelection);
    // Shown, not entered: it never takes the focus from the grid of names.
    grid->setFocusPolicy(Qt::NoFocus);
    grid->horizontalHeader()->hide();
    QHeaderView* titles = grid->verticalHeader();
    titles->show();
    titles->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    titles->setSectionResizeMode(QHeaderView::Fixed);
    // 76 pixels is the designed header width; the widest title in the current font wins if it is
    // wider.
    int width = 76;
    for (const QString& t : ContactDetailModel::titles())
        width = qMax(width, columnWidth(titles, t, 76));
    titles->setFixedWidth(width);
    grid->setColumnWidth(0, 280);
}

void ContactBook::attachLetterTabs(QTabBar* tabs)
{
    m_tabs = tabs;
    connect(tabs, &QTabBar::currentChanged, this, &ContactBook::TabCtlContactsChange);
}

bool ContactBook::eventFilter(QObject* watched, QEvent* event)
{
    // The type first: the grid sends events while it is being destroyed, when it is no
    // longer a table view to compare with.
    if (event->type() == QEvent::KeyPress && watched == m_grid &&
        static_cast<QKeyEvent*>(event)->key() == Qt::Key_Delete) {
        CbBtnDeleteClick();
        // Returning true consumes the key, so the grid does not handle it as well.
        return true;
    }
    return QObject::eventFilter(watched, event);
}

void ContactBook::runEntryForm(Entry mode, const QString& email)
{
    Dataset* contacts = m_parts.contacts;
    // The form lives on the stack and is destroyed when this method returns, including on the
    // early returns.
    TCbEntryForm form(m_parts.source, m_parts.settings, m_parts.window);
    // Without a provider the PGP list stays empty.
    if (m_pgpIdentities)
        form.setPgpIdentities(m_pgpIdentities());
    if (mode == Entry::Add) {
        contacts->append();
        // A record left in edit mode elsewhere that cannot be posted keeps the table busy.
        if (contacts->state() != Dataset::State::Insert) {
            msg::standardError(m_parts.window, contacts->lastError());
            return;
        }
        // Pre-fills the sender address when coming from the mail tab.
        if (!email.isEmpty())
            contacts->setField(QStringLiteral("EMailAddress"), email);
    } else if (!contacts->edit()) {
        return;
    }
    form.exec();
    // The table is refreshed whether the form posted or cancelled.
    contacts->refresh();
}

void ContactBook::CbBtnAddClick()
{
    runEntryForm(Entry::Add);
}

void ContactBook::CbBtnEditClick()
{
    // An empty book has no contact to edit.
    if (!m_parts.contacts->hasCurrent())
        return;
    runEntryForm(Entry::Edit);
}

void ContactBook::CbBtnPrintClick()
{
    // Without a provider of private tables there is nothing to print from.
    if (!m_parts.privateTable)
        return;
    TContPrtForm form(
        m_parts.privateTable(QStringLiteral("contacts"), QStringLiteral("lastname.idx")),
        m_parts.privateTable(QStringLiteral("cbnotes"), QStringLiteral("RecordNumber")),
        m_parts.window);
    form.exec();
}

void ContactBook::CbBtnDeleteClick()
{
    Dataset* contacts = m_parts.contacts;
    // Nothing happens on an empty table or when no contact is current.
    if (contacts->isEmpty() || !contacts->hasCurrent())
        return;
    // notes holds the current contact's notes, so any note at all blocks the delete.
    if (m_parts.notes && !m_parts.notes->isEmpty()) {
        msg::message(m_parts.window, QStringLiteral("Must delete notes for this contact first!"));
        return;
    }
    const QString text = QStringLiteral("Are you sure you want to delete \n") +
                         contacts->text(QStringLiteral("FirstName")) + QLatin1Char(' ') +
                         contacts->text(QStringLiteral("LastName")) + QStringLiteral(" ?");
    // Only an explicit Yes deletes; Cancel or closing the box keeps the contact.
    if (msg::show(m_parts.window, msg::Kind::Confirmation, text,
                  QMessageBox::Yes | QMessageBox::Cancel) != QMessageBox::Yes)
        return;
    if (!contacts->deleteRecord()) {
        msg::standardError(m_parts.window, contacts->lastError());
        return;
    }
    contacts->refresh();
}

void ContactBook::TabCtlContactsChange(int index)
{
    // Ignored before tabs are attached, and for index -1 when no tab is current.
    if (!m_tabs || index < 0)
        return;
    // Moves the contacts table to the nearest match for the tab's caption, e.g. "M".
    m_parts.contacts->findNearest(m_tabs->tabText(index));
}

void ContactBook::MlBtnContBkAddClick(Dataset* mail)
{
    // Nothing happens with no mail table or an empty one.
    if (!mail || mail->isEmpty())
        return;
    runEntryForm(Entry::Add, mail->text(QStringLiteral("SenderAddress")));
}

} // namespace vumo
