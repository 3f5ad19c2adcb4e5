/*
 * Drives the mail page: a folder tree filters the email table, a list shows the filtered messages,
 * and the current message is loaded from its file into a plain-text viewer with a strip of
 * attachments that can be saved. The widgets come in through the parts held in m_p. The
 * constructor wires their signals and installs this object as event filter on the list, the tree
 * and their viewports, so Delete keys, drag starts and drops all arrive in eventFilter. Moving a
 * message to another folder or to the Trash rewrites its record's MailCategory, then makes a
 * neighbouring record current and shows it. Emptying the Trash removes each message file before
 * its record, and a scope guard resets the page however that loop ends.
 */
#include "mail/mailpage.h"

#include "core/celltext.h"
#include "core/dataset.h"
#include "core/datasource.h"
#include "core/formats.h"
#include "core/messages.h"
#include "core/settings.h"
#include "mail/mailstore.h"
#include "mail/mlbigviewform.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QDir>
#include <QDrag>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QHeaderView>
#include <QInputDialog>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QSaveFile>
#include <QStyle>
#include <QTextEdit>
#include <QTreeView>
#include <QTreeWidget>

#include <optional>

namespace vumo
{

namespace
{

// The payload under this MIME type is dragToken, a space, then the message's RecordNum.
const QString kDragFormat = QStringLiteral("application/x-vumo-mail-record");
const QString kFolderField = QStringLiteral("MailCategory");
const QString kNumField = QStringLiteral("RecordNum");

// Column widths of the message list as designed: Address, Subject, Date, Time.
constexpr int kWidths[] = {150, 180, 60, 60};

// The list's cells as every grid shows them; the Date and Time columns centred.
class MailListDelegate : public CellTextDelegate
{
public:
    using CellTextDelegate::CellTextDelegate;

protected:
    // Columns 2 and 3 (Date and Time) are centred; columns 0 and 1 keep the base delegate's
    // alignment.
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override
    {
        CellTextDelegate::initStyleOption(option, index);
        if (index.column() >= 2)
            option->displayAlignment = Qt::AlignCenter;
    }
};

// The hourglass for the length of a scope.
struct WaitCursor {
    // Each instance pushes one override cursor and pops it when destroyed; copying is deleted so
    // that no copy can pop the cursor a second time.
    WaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~WaitCursor() { QApplication::restoreOverrideCursor(); }
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;
};

// A sheet of paper with a folded corner; the kind of file drawn on it.
QPixmap paintAttachment(int image)
{
    // image picks the drawing: 1 gives lines of text, 2 gives a zipper, and anything else gives a
    // plain circle. The sheet and its folded corner are drawn for every kind.
    QPixmap pm(32, 32);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath sheet;
    sheet.moveTo(6, 2);
    sheet.lineTo(20, 2);
    sheet.lineTo(27, 9);
    sheet.lineTo(27, 30);
    sheet.lineTo(6, 30);
    sheet.closeSubpath();
    p.setPen(QPen(QColor(70, 70, 70), 1.2));
    p.setBrush(Qt::white);
    p.drawPath(sheet);
    p.setBrush(QColor(220, 220, 220));
    p.drawPolygon(QPolygonF({QPointF(20, 2), QPointF(20, 9), QPointF(27, 9)}));
    if (image == 1) {
        // Lines of text.
        p.setPen(QPen(QColor(40, 80, 170), 1.6));
        for (int y = 12; y <= 26; y += 4)
            p.drawLine(QPointF(9, y), QPointF(y == 26 ? 18 : 24, y));
    } else if (image == 2) {
        // A zipper down the middle and a clasp.
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(60, 60, 60));
        // Teeth at y 3, 6, …, 21 alternate between x 14 (odd y) and x 16 (even y), giving a
        // zigzag.
        for (int y = 3; y < 22; y += 3)
            p.drawRect(QRectF(y % 2 ? 14 : 16, y, 3, 2));
        p.setBrush(QColor(200, 160, 30));
        p.drawRoundedRect(QRectF(12, 21, 9, 7), 1.5, 1.5);
    } else {
        p.setPen(QPen(QColor(150, 150, 150), 1.2));
        p.drawEllipse(QRectF(11, 14, 11, 11));
    }
    return pm;
}

QString dragToken(const MailPage* page)
{
    // The process id and the page's address together mark drags that started on this page. For
    // example, pid 4120 and a page at 0x5f00 give "4120/5f00", so data from another process or
    // page does not match.
    return QString::number(QCoreApplication::applicationPid()) + QLatin1Char('/') +
           QString::number(quintptr(page), 16);
}

} // namespace

MailPage::MailPage(const Parts& parts, QObject* parent) : QObject(parent), m_p(parts)
{
    setObjectName(QStringLiteral("MailPage"));

    // The message list: the email table through its data source.
    m_p.email->setColumns({QStringLiteral("SenderAddress"), QStringLiteral("Subject"),
                           QStringLiteral("MailDate"), QStringLiteral("MailTime")},
                          {QStringLiteral("Address"), QStringLiteral("Subject"),
                           QStringLiteral("Date"), QStringLiteral("Time")});
    // The list is the delegate's parent, so the delegate is deleted with the list.
    m_p.list->setItemDelegate(new MailListDelegate(m_p.list));
    m_p.emailSource->bindView(m_p.list);
    m_p.list->setAllColumnsShowFocus(true);
    QHeaderView* header = m_p.list->header();
    header->setStretchLastSection(false);
    header->setSectionsClickable(true);
    header->setSectionsMovable(false);
    header->setSortIndicatorShown(true);
    header->setSortIndicator(m_sortColumn, Qt::SortOrder(m_sortOrder));
    applyColumnWidths();
    // The header forgets its widths whenever the table is read again.
    connect(m_p.email, &QAbstractItemModel::modelReset, this, &MailPage::applyColumnWidths);
    connect(header, &QHeaderView::sectionClicked, this, &MailPage::MlDBListViewColumnClick);
    // Only clicks on an item show a message; a click on empty space gives an invalid index and is
    // ignored.
    connect(m_p.list, &QAbstractItemView::clicked, this, [this](const QModelIndex& index) {
        if (index.isValid())
            MlDBListViewClick();
    });
    // Key presses arrive at the view itself and mouse events at its viewport, so both must be
    // filtered.
    m_p.list->installEventFilter(this);
    m_p.list->viewport()->installEventFilter(this);

    // The folder tree: a drop target for messages.
    connect(m_p.tree, &QTreeWidget::currentItemChanged, this, &MailPage::MlTreeViewChange);
    m_p.tree->installEventFilter(this);
    m_p.tree->setAcceptDrops(true);
    // Drops are delivered to the viewport, which must accept them as well; eventFilter handles
    // them there.
    m_p.tree->viewport()->setAcceptDrops(true);
    m_p.tree->viewport()->installEventFilter(this);

    // The attachment strip.
    m_p.attachments->setIconSize(QSize(32, 32));
    m_p.attachments->setSelectionMode(QAbstractItemView::SingleSelection);
    m_p.attachments->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Mouse tracking reports moves with no button held, so eventFilter can show the hand cursor
    // over attachments.
    m_p.attachments->viewport()->setMouseTracking(true);
    m_p.attachments->viewport()->installEventFilter(this);
    connect(m_p.attachments, &QListWidget::itemClicked, this,
            [this](QListWidgetItem* item) { MlListView2Click(m_p.attachments->row(item)); });

    m_p.viewer->setAcceptRichText(false);
    m_p.viewer->setUndoRedoEnabled(false);
    setSummaryTabs(m_p.viewer);

    connect(m_p.newFolder, &QAbstractButton::clicked, this, &MailPage::MlBtnNewFolderClick);
    connect(m_p.emptyTrash, &QAbstractButton::clicked, this, &MailPage::BtnEmptyTrashClick);
    connect(m_p.print, &QAbstractButton::clicked, this, &MailPage::MlBtnPrintClick);
    connect(m_p.contactAdd, &QAbstractButton::clicked, this, &MailPage::MlBtnContBkAddClick);

    // The viewer's actions are connected only when a menu was given.
    if (m_p.menu) {
        connect(m_p.menu, &QMenu::aboutToShow, this,
                [this] { MlMenuPopup(QApplication::activeWindow()); });
        connect(m_p.bigView, &QAction::triggered, this, &MailPage::MlMiBigViewClick);
        connect(m_p.copy, &QAction::triggered, this, &MailPage::MlMiCopyClick);
        connect(m_p.close, &QAction::triggered, this, &MailPage::Close1Click);
        connect(m_p.selectAllCopy, &QAction::triggered, this,
                &MailPage::DataModuleFormSelectAllandCopy1Click);
    }

    for (QWidget* w : {static_cast<QWidget*>(m_p.tree), static_cast<QWidget*>(m_p.list),
                       static_cast<QWidget*>(m_p.viewer), static_cast<QWidget*>(m_p.attachments),
                       static_cast<QWidget*>(m_p.newFolder)})
        w->setEnabled(true);
    // The other widgets start enabled, but Empty Trash and the message buttons stay off until a
    // folder with messages is shown.
    m_p.emptyTrash->setEnabled(false);
    setMessageButtons(false);
}

void MailPage::applyColumnWidths()
{
    // The designed widths, unless the font in use needs more for a whole date or time (the
    // address and the subject are cut with an ellipsis instead).
    const QFontMetrics fm(m_p.list->font());
    const int pad = 2 * m_p.list->style()->pixelMetric(QStyle::PM_FocusFrameHMargin) + 10;
    int date = 0;
    // Takes the widest short date over all twelve months; day 28 exists in each, and month names
    // or digits differ in width.
    for (int month = 1; month <= 12; ++month)
        date = qMax(date, fm.horizontalAdvance(shortDate(QDate(2000, month, 28))));
    // Both 12:59 and 00:00 are measured, since either may be the wider one in a 12-hour format.
    const int time = qMax(fm.horizontalAdvance(timeAmPm(QTime(12, 59))),
                          fm.horizontalAdvance(timeAmPm(QTime(0, 0))));
    // Address and Subject need 0, so they always keep their designed width. For example, a date 70
    // pixels wide with a pad of 14 gives column 2 a width of 84 instead of 60.
    const int needed[] = {0, 0, date + pad, time + pad};
    for (int c = 0; c < 4; ++c)
        m_p.list->setColumnWidth(c, qMax(kWidths[c], needed[c]));
}

// ---- folders ---------------------------------------------------------------------

void MailPage::fillTree()
{
    QTreeWidget* tree = m_p.tree;
    // Signals are blocked so that clearing and refilling the tree does not run MlTreeViewChange
    // for each item.
    const QSignalBlocker block(tree);
    tree->clear();
    QTreeWidgetItem* inbox = nullptr;
    QStyle* style = tree->style();
    for (int row = 0; row < m_p.folders->rowCount(); ++row) {
        const QString name = m_p.folders->valueAt(row, QStringLiteral("CategoryName")).toString();
        auto* item = new QTreeWidgetItem(tree, {name});
        item->setIcon(0, style->standardIcon(name == trashFolder() ? QStyle::SP_TrashIcon
                                                                   : QStyle::SP_DirIcon));
        if (name == inBoxFolder())
            inbox = item;
    }
    // The list is filtered to the inbox name even when the tree holds no inbox item.
    m_p.email->setFilter(QStringLiteral("MailCategory = ?"), {inBoxFolder()});
    m_p.email->setFiltered(true);
    if (inbox) {
        tree->setCurrentItem(inbox);
        // Called directly, because the blocked tree emits no currentItemChanged.
        MlTreeViewChange();
    }
    refreshCount();
    clearViewer();
}

QString MailPage::currentFolder() const
{
    const QTreeWidgetItem* node = m_p.tree->currentItem();
    return node ? node->text(0) : QString();
}

bool MailPage::showFolder(const QString& name)
{
    for (int i = 0; i < m_p.tree->topLevelItemCount(); ++i) {
        QTreeWidgetItem* node = m_p.tree->topLevelItem(i);
        if (node->text(0) != name)
            continue;
        // Selecting the item that is already current emits nothing, so the change handler is
        // called by hand to refilter and show the folder.
        if (m_p.tree->currentItem() == node)
            MlTreeViewChange();
        else
            m_p.tree->setCurrentItem(node);
        return true;
    }
    return false;
}

void MailPage::MlTreeViewChange()
{
    const QTreeWidgetItem* node = m_p.tree->currentItem();
    if (!node)
        return;
    clearViewer();
    // The folder name is a bound value: a name with an apostrophe is only a name.
    m_p.email->setFilter(QStringLiteral("MailCategory = ?"), {node->text(0)});
    m_p.email->setFiltered(true);
    refreshCount();
    updateTrashButton();
    // An empty folder leaves the viewer cleared and the message buttons off.
    if (!m_p.email->hasCurrent()) {
        setMessageButtons(false);
        return;
    }
    setMessageButtons(true);
    MlDBListViewClick();
}

void MailPage::refresh()
{
    m_p.email->refresh();
    refreshCount();
    updateTrashButton();
    // When the reread table still has a current record, the viewer keeps what it shows.
    if (!m_p.email->hasCurrent()) {
        setMessageButtons(false);
        clearViewer();
    }
}

void MailPage::refreshCount()
{
    m_p.count->setText(QString::number(m_p.email->recordCount()));
}

void MailPage::updateTrashButton()
{
    // On only while the Trash is shown and holds at least one message.
    m_p.emptyTrash->setEnabled(currentFolder() == trashFolder() && m_p.email->recordCount() > 0);
}

void MailPage::setMessageButtons(bool on)
{
    // Any of these buttons may be absent from the parts; null ones are skipped.
    for (QAbstractButton* b :
         {m_p.print, m_p.reply, m_p.forward, m_p.contactAdd, m_p.decrypt, m_p.pgpKey})
        if (b)
            b->setEnabled(on);
}

void MailPage::clearViewer()
{
    m_p.viewer->clear();
    m_p.attachments->clear();
    m_p.attachments->hide();
    // Keeps m_shownAttachments in step with the emptied strip, whose row numbers index into it.
    m_shownAttachments.clear();
}

void MailPage::MlBtnNewFolderClick()
{
    QInputDialog dlg(m_p.window);
    dlg.setObjectName(QStringLiteral("MailCategoryDialog"));
    dlg.setInputMode(QInputDialog::TextInput);
    dlg.setWindowTitle(QStringLiteral("Mail Category"));
    dlg.setLabelText(QStringLiteral("Enter new mail category"));
    if (auto* edit = dlg.findChild<QLineEdit*>())
        edit->setMaxLength(255);
    if (dlg.exec() != QDialog::Accepted)
        return;
    const QString name = dlg.textValue();
    if (name.isEmpty())
        return;
    QString error;
    // The store refuses names it cannot add and says why; the tree is then left unchanged.
    if (!m_p.store->addFolder(name, &error)) {
        msg::message(m_p.window, error);
        return;
    }
    // The new folder is appended to the tree without rereading the folders table.
    auto* item = new QTreeWidgetItem(m_p.tree, {name});
    item->setIcon(0, m_p.tree->style()->standardIcon(QStyle::SP_DirIcon));
}

void MailPage::MlTreeViewKeyDown(int key)
{
    if (key != Qt::Key_Delete)
        return;
    QTreeWidgetItem* node = m_p.tree->currentItem();
    if (!node)
        return;
    const QString name = node->text(0);
    QString error;
    switch (m_p.store->deleteFolder(name, &error)) {
    case MailStore::FolderDelete::Fixed:
        msg::show(m_p.window, msg::Kind::Information,
                  QStringLiteral("The folder ") + name +
                      QStringLiteral(" is required by Vumo Mail.\n  Can not delete ..."));
        return;
    case MailStore::FolderDelete::NotEmpty:
        msg::show(m_p.window, msg::Kind::Information, name + QStringLiteral("\nis not empty!"));
        return;
    case MailStore::FolderDelete::Failed:
        msg::standardError(m_p.window, error);
        return;
    case MailStore::FolderDelete::Missing:
    // Both outcomes remove the tree item.
    case MailStore::FolderDelete::Deleted:
        // The tree selects a neighbour, which then shows.
        delete node;
        return;
    }
}

QMimeData* MailPage::dragData() const
{
    auto* data = new QMimeData;
    // Without a current record the data carries no mail format, so no tree item accepts it.
    if (m_p.email->hasCurrent())
        data->setData(kDragFormat, (dragToken(this) + QLatin1Char(' ') +
                                    QString::number(m_p.email->field(kNumField).toLongLong()))
                                       .toUtf8());
    return data;
}

bool MailPage::MlTreeViewDragOver(const QMimeData* data, QTreeWidgetItem* node) const
{
    if (!data || !node || !data->hasFormat(kDragFormat))
        return false;
    const QString text = QString::fromUtf8(data->data(kDragFormat));
    // Only the token before the first space is compared, so drags from another page or process are
    // refused.
    return text.section(QLatin1Char(' '), 0, 0) == dragToken(this);
}

bool MailPage::MlTreeViewDragDrop(const QMimeData* data, QTreeWidgetItem* node)
{
    if (!MlTreeViewDragOver(data, node))
        return false;
    bool ok = false;
    // section(' ', 1) takes everything after the first space: "4120/5f00 57" gives 57. A text that
    // is not a number leaves ok false, and the drop fails.
    const qint64 num =
        QString::fromUtf8(data->data(kDragFormat)).section(QLatin1Char(' '), 1).toLongLong(&ok);
    Dataset* email = m_p.email;
    if (!ok)
        return false;
    // The dragged record, also when something moved the current record meanwhile.
    if ((!email->hasCurrent() || email->field(kNumField).toLongLong() != num) &&
        !email->locate(kNumField, num))
        return false;
    // The row is remembered so that a record near the old place can become current once this one
    // leaves the filter.
    const int row = email->recNo();
    if (!email->edit())
        return false;
    email->setField(kFolderField, node->text(0));
    // A failed post is cancelled so the dataset leaves edit mode before the error is shown.
    if (!email->post()) {
        const QString error = email->lastError();
        email->cancel();
        msg::standardError(m_p.window, error);
        return false;
    }
    // The record left the view: the one that took its place becomes current.
    const int n = email->recordCount();
    // If the moved record is still current it stays; otherwise the record now at the old row
    // becomes current, or the last one. For example, moving the last of 5 records leaves 4, and
    // qMin picks n - 1.
    if (n > 0 && email->field(kNumField).toLongLong() != num)
        email->moveTo(qMin(row, n - 1));
    refreshCount();
    clearViewer();
    m_p.tree->viewport()->update();
    updateTrashButton();
    if (email->hasCurrent())
        MlDBListViewClick();
    else
        setMessageButtons(false);
    return true;
}

void MailPage::startDrag()
{
    // The press is used up, so later moves of the same press start no second drag.
    m_pressed = false;
    if (!m_p.email->hasCurrent())
        return;
    // exec blocks until the drag ends; a drop on the tree reaches MlTreeViewDragDrop through
    // eventFilter.
    auto* drag = new QDrag(m_p.list);
    drag->setMimeData(dragData());
    drag->setPixmap(m_p.list->style()->standardIcon(QStyle::SP_FileIcon).pixmap(24, 24));
    drag->exec(Qt::MoveAction);
}

// ---- the list and the viewer -------------------------------------------------------

QString MailPage::missingFileText(const QString& path)
{
    return QStringLiteral("Can not find mail file \n") + QDir::toNativeSeparators(path);
}

QString MailPage::viewerText(const TmsMessage& message, bool fullHeaders)
{
    QStringList lines;
    if (fullHeaders) {
        // Full headers show every header line; otherwise four summary lines are built, and the To
        // line names only the first recipient.
        lines = message.headerLines();
    } else {
        lines << QStringLiteral("From:  \t\t") + message.from.address;
        lines << (message.to.isEmpty() ? QStringLiteral("To:  \t\tNo Recipient Listed")
                                       : QStringLiteral("To:  \t\t") + message.to.first().address);
        lines << QStringLiteral("Date:  \t\t") + message.date;
        lines << QStringLiteral("Subject:\t\t") + message.subject;
    }
    // A blank line separates the headers from the body.
    lines << QString();
    lines << message.body;
    return lines.join(QLatin1Char('\n'));
}

void MailPage::setSummaryTabs(QTextEdit* edit)
{
    // Tab stops just wider than the longest label: the two tabs after each label of the
    // summary lines then end in one column.
    const QFontMetrics fm(edit->font());
    // The width of "Subject:" plus three spaces. For example, 50 and 4 pixels give tab stops every
    // 62 pixels.
    edit->setTabStopDistance(fm.horizontalAdvance(QStringLiteral("Subject:")) +
                             fm.horizontalAdvance(QLatin1Char(' ')) * 3);
}

int MailPage::attachmentImage(const QString& fileName)
{
    const qsizetype dot = fileName.lastIndexOf(QLatin1Char('.'));
    const qsizetype sep =
        qMax(fileName.lastIndexOf(QLatin1Char('/')), fileName.lastIndexOf(QLatin1Char('\\')));
    // A dot before the last slash or backslash belongs to a folder, so "a.b/file" has no
    // extension.
    if (dot < 0 || dot < sep)
        return 0;
    // Only the three characters after the dot are compared, so "docx" maps to 1 and "zipx" to 2.
    // The match is case-sensitive, so "TXT" gives 0.
    const QString ext = fileName.mid(dot + 1, 3);
    if (ext == QLatin1String("doc") || ext == QLatin1String("txt"))
        return 1;
    if (ext == QLatin1String("zip"))
        return 2;
    return 0;
}

QString MailPage::safeFileName(const QString& stored)
{
    // Only the part after the last slash or backslash is kept, and characters below 0x20 and 0x7f
    // are dropped. For example, "../x\ty.txt" becomes "xy.txt".
    const qsizetype sep =
        qMax(stored.lastIndexOf(QLatin1Char('/')), stored.lastIndexOf(QLatin1Char('\\')));
    QString name;
    for (QChar c : stored.mid(sep + 1))
        if (c.unicode() >= 0x20 && c.unicode() != 0x7f)
            name += c;
    // Names that are blank, or that would name the folder itself or its parent, become
    // "attachment".
    if (name.trimmed().isEmpty() || name == QLatin1String(".") || name == QLatin1String(".."))
        return QStringLiteral("attachment");
    return name;
}

QIcon MailPage::attachmentIcon(int image)
{
    // The three icons are painted once, on first use, and shared afterwards; an image outside 0 to
    // 2 gets the plain one.
    static const QIcon icons[] = {QIcon(paintAttachment(0)), QIcon(paintAttachment(1)),
                                  QIcon(paintAttachment(2))};
    return icons[image >= 0 && image <= 2 ? image : 0];
}

void MailPage::MlDBListViewClick()
{
    Dataset* email = m_p.email;
    if (!email->hasCurrent())
        return;
    WaitCursor wait;
    const QString path = m_p.store->messagePath(email->field(kNumField).toLongLong());
    // A missing file is reported inside the viewer rather than in a message box.
    if (!QFileInfo(path).isFile()) {
        clearViewer();
        m_p.viewer->setPlainText(missingFileText(path));
        return;
    }
    QString error;
    // m_p.message is reused for every message; a failed load clears the viewer so nothing of the
    // earlier message remains shown.
    if (!m_p.message->loadFromFile(path, &error)) {
        clearViewer();
        msg::standardError(m_p.window, error);
        return;
    }
    m_p.viewer->clear();
    // Only these four buttons are switched on here; decrypt and pgpKey keep their state.
    for (QAbstractButton* b : {m_p.print, m_p.reply, m_p.forward, m_p.contactAdd})
        if (b)
            b->setEnabled(true);
    m_p.attachments->clear();
    m_shownAttachments.clear();
    m_p.viewer->setPlainText(viewerText(*m_p.message, m_p.settings->yes(FullHeadersLine)));
    if (m_p.message->attachments.isEmpty()) {
        m_p.attachments->hide();
        return;
    }
    // The copy keeps the attachments in the strip's row order, so MlListView2Click maps a clicked
    // row to its data.
    m_shownAttachments = m_p.message->attachments;
    for (const MailAttachment& a : std::as_const(m_shownAttachments)) {
        const QString name = safeFileName(a.fileName);
        const int image = attachmentImage(name);
        auto* item = new QListWidgetItem(attachmentIcon(image), name, m_p.attachments);
        // The chosen image is stored under Qt::UserRole.
        item->setData(Qt::UserRole, image);
        item->setToolTip(name);
    }
    m_p.attachments->show();
}

void MailPage::MlDBListViewColumnClick(int column)
{
    // Indexes 0 to 2 match the list's first three columns; the order direction is never changed
    // here, only the column.
    static const QStringList fields = {QStringLiteral("SenderAddress"), QStringLiteral("Subject"),
                                       QStringLiteral("MailDate")};
    QHeaderView* header = m_p.list->header();
    if (column < 0 || column >= fields.size()) {
        // "Time" orders nothing; the header's own flip of the mark is undone.
        header->setSortIndicator(m_sortColumn, Qt::SortOrder(m_sortOrder));
        return;
    }
    // The table is reordered by the chosen field.
    m_p.email->setIndexFieldNames(fields[column]);
    // The mark shows which column orders the list.
    m_sortColumn = column;
    header->setSortIndicator(m_sortColumn, Qt::SortOrder(m_sortOrder));
}

void MailPage::MlDBListViewKeyDown(int key)
{
    Dataset* email = m_p.email;
    // Delete does nothing in the Trash; elsewhere it moves the message into the Trash instead of
    // erasing it.
    if (key != Qt::Key_Delete || currentFolder() == trashFolder() || !email->hasCurrent())
        return;
    const int row = email->recNo();
    if (!email->edit())
        return;
    email->setField(kFolderField, trashFolder());
    if (!email->post()) {
        const QString error = email->lastError();
        email->cancel();
        msg::standardError(m_p.window, error);
        return;
    }
    const int n = email->recordCount();
    // The record at the old row becomes current, or the last one: moving the last of 3 records
    // leaves 2, and qMin picks row n - 1.
    if (n > 0)
        email->moveTo(qMin(row, n - 1));
    refreshCount();
    clearViewer();
    if (email->hasCurrent())
        MlDBListViewClick();
    else
        setMessageButtons(false);
}

// ---- attachments -------------------------------------------------------------------

void MailPage::MlListView2Click(int index)
{
    // Ignores rows that m_shownAttachments does not hold.
    if (index < 0 || index >= m_shownAttachments.size())
        return;
    // Copied, so the data stays valid whatever happens to m_shownAttachments while the dialog
    // runs.
    const MailAttachment attachment = m_shownAttachments[index];
    QFileDialog dlg(m_p.window, QStringLiteral("Save EMail Attachment"));
    dlg.setObjectName(QStringLiteral("SaveAttachmentDialog"));
    dlg.setAcceptMode(QFileDialog::AcceptSave);
    dlg.setFileMode(QFileDialog::AnyFile);
    // Offers the folder of the last save again; before the first save, the dialog's own default
    // folder is used.
    if (!m_saveFolder.isEmpty())
        dlg.setDirectory(m_saveFolder);
    dlg.selectFile(safeFileName(attachment.fileName));
    if (dlg.exec() != QDialog::Accepted || dlg.selectedFiles().isEmpty())
        return;
    const QString chosen = dlg.selectedFiles().first();
    // Only the folder is remembered and used; the file name typed in the dialog is not used for
    // writing.
    m_saveFolder = QFileInfo(chosen).absolutePath();
    saveAttachment(attachment, m_saveFolder, chosen);
}

bool MailPage::saveAttachment(const MailAttachment& a, const QString& folder, const QString& chosen)
{
    // Only the folder of the chosen path counts; the name is the attachment's own, cut to
    // its last part, so nothing lands outside that folder.
    const QDir dir(folder);
    const QString target = dir.filePath(safeFileName(a.fileName));
    // Any name that would still resolve outside the folder is refused without a message.
    if (QFileInfo(target).absolutePath() != dir.absolutePath())
        return false;
    if (QFileInfo(target).isDir()) {
        msg::standardError(m_p.window, QStringLiteral("Cannot write %1: it is a folder")
                                           .arg(QDir::toNativeSeparators(target)));
        return false;
    }
    // The dialog asked about the name typed, not about this one.
    if (QFileInfo::exists(target) &&
        QFileInfo(target).absoluteFilePath() != QFileInfo(chosen).absoluteFilePath() &&
        msg::show(m_p.window, msg::Kind::Confirmation,
                  QDir::toNativeSeparators(target) +
                      QStringLiteral(" already exists.\nDo you want to replace it?"),
                  QMessageBox::Yes | QMessageBox::No) != QMessageBox::Yes)
        return false;
    // QSaveFile writes to a temporary file and replaces the target only on commit, so a failed or
    // short write leaves an earlier file in place.
    QSaveFile out(target);
    // A write shorter than the data counts as a failure, and the file is then never committed.
    if (!out.open(QIODevice::WriteOnly) || out.write(a.data) != a.data.size() || !out.commit()) {
        msg::standardError(m_p.window,
                           QStringLiteral("Cannot write %1: %2")
                               .arg(QDir::toNativeSeparators(target), out.errorString()));
        return false;
    }
    return true;
}

// ---- Trash, printing, contacts -------------------------------------------------------

void MailPage::BtnEmptyTrashClick()
{
    Dataset* email = m_p.email;
    // Does nothing when the Trash is not shown or holds no message.
    if (currentFolder() != trashFolder() || !email->hasCurrent())
        return;
    if (msg::show(m_p.window, msg::Kind::Confirmation,
                  QStringLiteral("Are you SURE you want to delete email\n   in the Trash folder?"),
                  QMessageBox::Ok | QMessageBox::Cancel) != QMessageBox::Ok)
        return;
    clearViewer();
    // Whatever happens below, the page ends in a state that matches the table.
    struct Finally {
        MailPage* page;
        ~Finally()
        {
            // Runs on every return below and after the loop: it rereads the table so the list
            // matches what was deleted, and turns the message buttons off since no message is
            // shown.
            page->m_p.status->clear();
            page->m_p.email->refresh();
            page->refreshCount();
            page->updateTrashButton();
            page->setMessageButtons(false);
        }
    } finally{this};

    // The loop relies on deleteRecord leaving the following record current, until none is left.
    email->first();
    while (email->hasCurrent()) {
        m_p.status->setText(QStringLiteral("Deleting email from:  ") +
                            email->text(QStringLiteral("SenderAddress")));
        // repaint draws the status at once, because the loop never returns to the event loop.
        m_p.status->repaint();
        const QString path = m_p.store->messagePath(email->field(kNumField).toLongLong());
        const QFileInfo fi(path);
        // isSymLink catches a dangling link, for which exists reports false; the link itself is
        // then removed.
        if (fi.exists() || fi.isSymLink()) {
            QFile file(path);
            if (!file.remove()) {
                // The record stays, so the message is not lost from the list.
                msg::standardError(m_p.window,
                                   QStringLiteral("Cannot delete %1: %2")
                                       .arg(QDir::toNativeSeparators(path), file.errorString()));
                return;
            }
        }
        // A record whose file was already gone is still deleted.
        if (!email->deleteRecord()) {
            msg::standardError(m_p.window, email->lastError());
            return;
        }
    }
}

void MailPage::MlBtnPrintClick()
{
    // Printing goes through the callback set from outside; without one, the button does nothing.
    if (m_printer)
        m_printer(m_p.window, *m_p.viewer->document(), QStringLiteral("Email"), 0.8);
}

void MailPage::MlBtnContBkAddClick()
{
    if (!m_p.email->hasCurrent() || m_p.email->isEmpty())
        return;
    if (m_contactAdder)
        m_contactAdder(m_p.email);
}

// ---- the viewer's menu and the Big View ----------------------------------------------

void MailPage::MlMenuPopup(QWidget* activeWindow)
{
    // The menu serves both the page and the Big View, and the active window decides which items
    // show; inside the Big View only Close is visible.
    const bool big = qobject_cast<TMlBigViewForm*>(activeWindow) != nullptr;
    m_p.bigView->setVisible(!big);
    m_p.copy->setVisible(!big);
    m_p.selectAllCopy->setVisible(!big);
    m_p.close->setVisible(big);
    m_p.copy->setEnabled(m_p.viewer->textCursor().hasSelection());
}

void MailPage::MlMiBigViewClick()
{
    // Held in an optional so that the hourglass ends once the form is filled, before exec waits
    // for the user.
    std::optional<WaitCursor> wait(std::in_place);
    TMlBigViewForm form(m_p.menu, m_p.window);
    setSummaryTabs(form.MlBvRichEdit);
    form.setText(m_p.viewer->toPlainText());
    wait.reset();
    m_bigView = &form;
    form.exec();
}

void MailPage::MlMiCopyClick()
{
    m_p.viewer->copy();
}

void MailPage::Close1Click()
{
    // A Big View that is the active window is closed first; otherwise m_bigView is used.
    QWidget* active = QApplication::activeWindow();
    if (auto* big = qobject_cast<TMlBigViewForm*>(active))
        big->close();
    else if (m_bigView)
        m_bigView->close();
}

void MailPage::DataModuleFormSelectAllandCopy1Click()
{
    m_p.viewer->selectAll();
    m_p.viewer->copy();
}

// ---- events ------------------------------------------------------------------------

bool MailPage::eventFilter(QObject* watched, QEvent* event)
{
    const QEvent::Type type = event->type();
    // Only the events handled below: the views send others while they are being destroyed,
    // when their viewports can no longer be asked for.
    switch (type) {
    case QEvent::KeyPress:
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseMove:
    case QEvent::DragEnter:
    case QEvent::DragMove:
    case QEvent::Drop:
        break;
    default:
        return QObject::eventFilter(watched, event);
    }
    if (type == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        // Delete is handled here and consumed; other keys reach the views as usual.
        if (watched == m_p.list && key == Qt::Key_Delete) {
            MlDBListViewKeyDown(key);
            return true;
        }
        if (watched == m_p.tree && key == Qt::Key_Delete) {
            MlTreeViewKeyDown(key);
            return true;
        }
    } else if (watched == m_p.list->viewport() &&
               (type == QEvent::MouseButtonPress || type == QEvent::MouseButtonRelease ||
                type == QEvent::MouseMove)) {
        auto* me = static_cast<QMouseEvent*>(event);
        // Only a left press arms a drag, and its position is the origin for the distance test.
        if (type == QEvent::MouseButtonPress && me->button() == Qt::LeftButton) {
            m_pressed = true;
            m_pressPos = me->position().toPoint();
        } else if (type == QEvent::MouseButtonRelease) {
            m_pressed = false;
        } else if (type == QEvent::MouseMove && m_pressed && (me->buttons() & Qt::LeftButton) &&
                   (me->position().toPoint() - m_pressPos).manhattanLength() >=
                       QApplication::startDragDistance()) {
            // A move of at least the platform's drag distance, with the left button still down,
            // starts the drag and is consumed.
            startDrag();
            return true;
        }
    } else if (watched == m_p.tree->viewport()) {
        if (type == QEvent::DragEnter || type == QEvent::DragMove) {
            auto* de = static_cast<QDragMoveEvent*>(event);
            QTreeWidgetItem* node = m_p.tree->itemAt(de->position().toPoint());
            // On enter only the format is checked, so the drag is accepted even over empty space.
            // Each move then checks both the item under the cursor and the token.
            if (type == QEvent::DragEnter ? de->mimeData()->hasFormat(kDragFormat)
                                          : MlTreeViewDragOver(de->mimeData(), node))
                de->acceptProposedAction();
            else
                de->ignore();
            // Drag events on the tree viewport are consumed, so the tree's own drop handling never
            // sees them.
            return true;
        }
        if (type == QEvent::Drop) {
            auto* de = static_cast<QDropEvent*>(event);
            QTreeWidgetItem* node = m_p.tree->itemAt(de->position().toPoint());
            if (MlTreeViewDragDrop(de->mimeData(), node))
                de->acceptProposedAction();
            else
                de->ignore();
            return true;
        }
    } else if (watched == m_p.attachments->viewport() && type == QEvent::MouseMove) {
        auto* me = static_cast<QMouseEvent*>(event);
        // The hand cursor shows only over an item; elsewhere the viewport's default cursor
        // returns.
        if (m_p.attachments->itemAt(me->position().toPoint()))
            m_p.attachments->viewport()->setCursor(Qt::PointingHandCursor);
        else
            m_p.attachments->viewport()->unsetCursor();
    }
    return QObject::eventFilter(watched, event);
}

} // namespace vumo
