/*
 * Wires the Webmarks page to the webmark table and a search query. A GridLink shows one of the two
 * datasets in the grid, and the search check box switches between them. The buttons run the entry
 * form, the delete confirmation, the sort and the search. The table is reread after every add,
 * edit or delete, and in search mode the query is reread as well. An event filter turns Delete in
 * the grid, Enter in the search edit and leaving the proxy list into the matching commands.
 */
#include "webmarks/webmarkstab.h"

#include "core/dataset.h"
#include "core/datasource.h"
#include "core/gridlink.h"
#include "core/messages.h"
#include "core/searchquery.h"
#include "core/store.h"
#include "webmarks/webmarkspage.h"
#include "webmarks/webmarkurl.h"
#include "webmarks/wmentryform.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDesktopServices>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QToolButton>

namespace vumo
{

namespace
{

// The address field is what a double click opens. The id field is how a just-written webmark is
// found again in the query.
const QString kUrl = QStringLiteral("URL");
const QString kId = QStringLiteral("WebMarkId");

// True only for a press of one of keys with no modifier. The keypad modifier is masked out, so
// keypad Enter counts, while Shift+Delete does not.
bool isPlainKey(const QEvent* event, std::initializer_list<int> keys)
{
    if (event->type() != QEvent::KeyPress)
        return false;
    const auto* k = static_cast<const QKeyEvent*>(event);
    if ((k->modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier)
        return false;
    for (int key : keys)
        if (k->key() == key)
            return true;
    return false;
}

} // namespace

WebmarksTab::WebmarksTab(const WebmarksContext& context, WebmarksPage* page, QObject* parent)
    : QObject(parent), m_ctx(context), m_page(page)
{
    WebmarksPage& ui = *page;
    const QStringList fields = {QStringLiteral("Name"), kUrl, QStringLiteral("Category"),
                                QStringLiteral("Notes")};
    m_link = new GridLink(ui.WmDBGrid, fields, fields, this);
    const int ch = ui.WmDBGrid->fontMetrics().averageCharWidth();
    // Widths for the first three columns come from the average character width. With 7-pixel
    // characters they are 176, 260 and 120 pixels; the notes column is given no width here.
    m_link->setColumnWidths({ch * 24 + 8, ch * 36 + 8, ch * 16 + 8});
    // The grid starts on the full table; WmCheckBoxSearchClick below switches it if search is
    // already on.
    m_link->setDataset(m_ctx.table);

    connect(ui.WmBtnAdd, &QAbstractButton::clicked, this, &WebmarksTab::WmBtnAddClick);
    connect(ui.WmBtnEdit, &QAbstractButton::clicked, this, &WebmarksTab::WmBtnEditClick);
    connect(ui.WmBtnDelete, &QAbstractButton::clicked, this, &WebmarksTab::WmBtnDeleteClick);
    // The choice, however it is made (mouse, keys, assistive technology).
    connect(ui.WmComboBoxSort, &QComboBox::currentIndexChanged, this,
            &WebmarksTab::WmComboBoxSortChange);
    connect(ui.WmCheckBoxSearch, &QCheckBox::toggled, this, &WebmarksTab::WmCheckBoxSearchClick);
    connect(ui.WmBtnSearch, &QAbstractButton::clicked, this, &WebmarksTab::WmBtnSearchClick);
    // A double click outside any row gives an invalid index and does nothing.
    connect(ui.WmDBGrid, &QAbstractItemView::doubleClicked, this, [this](const QModelIndex& i) {
        if (i.isValid())
            WmDBGridDblClick();
    });
    connect(ui.BtnDelProxy, &QAbstractButton::clicked, this, &WebmarksTab::BtnDelProxyClick);
    // The three filters are handled in eventFilter; events for any other object are not installed
    // here.
    ui.WmDBGrid->installEventFilter(this);
    ui.WmEditSearch->installEventFilter(this);
    ui.CmBxProxy->installEventFilter(this);

    // These four stay enabled in both views, since neither setNormalViewEnabled nor
    // WmCheckBoxSearchClick touches them.
    for (QWidget* w :
         {static_cast<QWidget*>(ui.WmDBGrid), static_cast<QWidget*>(ui.WmCheckBoxSearch),
          static_cast<QWidget*>(ui.CmBxProxy), static_cast<QWidget*>(ui.BtnDelProxy)})
        w->setEnabled(true);
    // The page set its sort index and check box before these connections existed, so their first
    // states are applied here by hand.
    WmComboBoxSortChange(ui.WmComboBoxSort->currentIndex());
    WmCheckBoxSearchClick();
}

Dataset* WebmarksTab::shownWebmarks() const
{
    // This is the query in search mode and the table otherwise, whichever the link was last given.
    return m_link->dataset();
}

bool WebmarksTab::searchMode() const
{
    return m_page && m_page->WmCheckBoxSearch->isChecked();
}

bool WebmarksTab::eventFilter(QObject* watched, QEvent* event)
{
    // Without a page, every event passes through unchanged.
    if (!m_page)
        return QObject::eventFilter(watched, event);
    // The key does only what the button would: in the search view the grid shows found
    // webmarks, which are not the table's current record.
    if (watched == m_page->WmDBGrid && isPlainKey(event, {Qt::Key_Delete}) &&
        m_page->WmBtnDelete->isEnabled()) {
        WmBtnDeleteClick();
        // Returning true consumes the key. In search mode the delete button is disabled, so Delete
        // goes on to the grid as usual.
        return true;
    }
    // Enter in the search edit searches and goes no further.
    if (watched == m_page->WmEditSearch && isPlainKey(event, {Qt::Key_Return, Qt::Key_Enter})) {
        WmBtnSearchClick();
        return true;
    }
    // Leaving the box for another control; not its own list opening, not another window
    // taking the focus, not the page going away.
    if (event->type() == QEvent::FocusOut && watched == m_page->CmBxProxy) {
        const Qt::FocusReason why = static_cast<QFocusEvent*>(event)->reason();
        if (why != Qt::PopupFocusReason && why != Qt::ActiveWindowFocusReason &&
            m_page->CmBxProxy->isVisible())
            CmBxProxyExit();
    }
    // A proxy focus-out still reaches the default handling after CmBxProxyExit, so the box loses
    // focus normally.
    return QObject::eventFilter(watched, event);
}

// ---- adding, editing, deleting -----------------------------------------------------

void WebmarksTab::runEntryForm(Entry mode)
{
    // Adding and editing both work on the table, never on the query, even when the grid shows
    // found webmarks.
    Dataset* table = m_ctx.table;
    TWmEntryForm form(m_ctx.source, m_ctx.window);
    if (mode == Entry::Add) {
        table->append();
        // A record left in edit mode elsewhere that cannot be posted keeps the table busy.
        if (table->state() != Dataset::State::Insert) {
            msg::standardError(m_ctx.window, table->lastError());
            return;
        }
    } else if (!table->edit()) {
        return;
    }
    // Only Accepted counts as posted; closing or cancelling the form does not.
    const bool posted = form.exec() == QDialog::Accepted;
    // The id is read before refresh, so it names the record the form worked on.
    const QVariant id = table->field(kId);
    table->refresh();
    if (searchMode()) {
        // The search runs again, and shows the webmark just written where it is found.
        Dataset* query = m_ctx.query;
        // The query is reread even after a cancel, so the found list matches the table.
        query->refresh();
        // A cancelled entry, or a query that is not open, leaves the query wherever refresh left
        // it.
        if (posted && query->isOpen())
            query->locate(kId, id);
    }
}

void WebmarksTab::WmBtnAddClick()
{
    runEntryForm(Entry::Add);
}

void WebmarksTab::WmBtnEditClick()
{
    // Editing an empty table adds its first webmark.
    runEntryForm(m_ctx.table->hasCurrent() ? Entry::Edit : Entry::Add);
}

void WebmarksTab::WmBtnDeleteClick()
{
    Dataset* table = m_ctx.table;
    // An empty table, or one with no current record, gets a notice instead of a confirmation.
    if (table->isEmpty() || !table->hasCurrent()) {
        msg::show(m_ctx.window, msg::Kind::Information, QStringLiteral("No entry to delete!"));
        return;
    }
    const QString text = QStringLiteral("Are you sure you want to delete\n") +
                         table->text(QStringLiteral("Name")) + QStringLiteral(" ?");
    if (msg::show(m_ctx.window, msg::Kind::Confirmation, text,
                  QMessageBox::Yes | QMessageBox::No) != QMessageBox::Yes)
        return;
    // A failed delete is reported, and the table is reread either way.
    if (!table->deleteRecord())
        msg::standardError(m_ctx.window, table->lastError());
    table->refresh();
}

// ---- order and search --------------------------------------------------------------

void WebmarksTab::WmComboBoxSortChange(int index)
{
    // Index names in the order of the sort list's items: Name, Address, Category.
    static const char* const indexes[] = {"wmname", "wmaddress", "wmcategory"};
    // An index of -1, as from an emptied list, or one past the end leaves the order unchanged.
    if (index < 0 || index >= int(std::size(indexes)))
        return;
    const QString name = QLatin1String(indexes[index]);
    m_ctx.table->setIndexName(name);
    // Found webmarks are listed in the same order.
    m_ctx.query->setIndexName(name);
}

// These controls act on the table, so they are turned off while the grid shows the query.
void WebmarksTab::setNormalViewEnabled(bool on)
{
    WebmarksPage& ui = *m_page;
    for (QWidget* w : {static_cast<QWidget*>(ui.WmBtnAdd), static_cast<QWidget*>(ui.WmBtnDelete),
                       static_cast<QWidget*>(ui.WmBtnEdit), static_cast<QWidget*>(ui.WmBtnPrint),
                       static_cast<QWidget*>(ui.WmBtnImport), static_cast<QWidget*>(ui.WmBtnExport),
                       static_cast<QWidget*>(ui.WmComboBoxSort)})
        w->setEnabled(on);
}

void WebmarksTab::WmCheckBoxSearchClick()
{
    if (!m_page)
        return;
    WebmarksPage& ui = *m_page;
    // Reads the check box itself instead of taking the toggled value, so the constructor can call
    // it with no argument.
    const bool on = searchMode();
    setNormalViewEnabled(!on);
    ui.WmEditSearch->setEnabled(on);
    ui.WmBtnSearch->setEnabled(on);
    if (on) {
        m_link->setDataset(m_ctx.query);
        // Focus moves to the search edit so typing can start at once.
        ui.WmEditSearch->setFocus();
    } else {
        // The edit is cleared on leaving, so the next search starts blank.
        ui.WmEditSearch->clear();
        m_link->setDataset(m_ctx.table);
    }
}

void WebmarksTab::WmBtnSearchClick()
{
    if (m_page)
        runSearchQuery(m_ctx.window, m_page->WmEditSearch, m_ctx.query);
}

// ---- opening -----------------------------------------------------------------------

void WebmarksTab::WmDBGridDblClick()
{
    Dataset* shown = shownWebmarks();
    // Works on whichever dataset the grid shows, so a found webmark opens too.
    if (!m_page || !shown || !shown->hasCurrent())
        return;
    // The proxy is the list's current text, whether typed or chosen.
    openAddress(m_ctx.window, shown->text(kUrl), m_page->CmBxProxy->currentText());
}

bool WebmarksTab::openAddress(QWidget* parent, const QString& address, const QString& proxy)
{
    // webmarkTarget judges the address and proxy together. A refusal carries the text shown as the
    // warning.
    const WebmarkTarget target = webmarkTarget(address, proxy);
    if (!target.ok()) {
        msg::show(parent, msg::Kind::Warning, target.refusal);
        return false;
    }
    // Handed to the desktop as one address, never through a shell.
    if (!QDesktopServices::openUrl(target.url)) {
        msg::standardError(
            parent, QStringLiteral("No program is set up to show %1").arg(target.url.toString()));
        return false;
    }
    // True only when the desktop accepted the URL.
    return true;
}

// ---- the proxy list ----------------------------------------------------------------

void WebmarksTab::CmBxProxyExit()
{
    if (!m_page)
        return;
    QComboBox* box = m_page->CmBxProxy;
    const QString text = box->currentText();
    // Blank or whitespace-only text is not added; any other text is kept as typed, spaces
    // included.
    if (text.trimmed().isEmpty())
        return;
    // The match is exact and case-sensitive, so "Proxy:80" and "proxy:80" become separate entries.
    int i = box->findText(text, Qt::MatchExactly | Qt::MatchCaseSensitive);
    if (i < 0) {
        box->addItem(text);
        i = box->count() - 1;
    }
    box->setCurrentIndex(i);
}

void WebmarksTab::BtnDelProxyClick()
{
    if (!m_page)
        return;
    QComboBox* box = m_page->CmBxProxy;
    // Removes the entry matching the shown text. Typed text that was never added matches nothing,
    // and nothing is removed.
    const int i = box->findText(box->currentText(), Qt::MatchExactly | Qt::MatchCaseSensitive);
    if (i >= 0)
        box->removeItem(i);
}

} // namespace vumo
