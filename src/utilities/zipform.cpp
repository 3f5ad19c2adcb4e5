/*
 * The main Vumo Zip window, with a toolbar of actions, a table of the open archive's entries, a
 * status panel with two gauges and a read-only log. Each action gathers its settings in a dialog
 * from zipdialogs.h, then hands the archive work to runJob, which runs it on a QThread while a
 * local event loop keeps the window painting. m_busy turns the other actions away while a job
 * runs. The engine's callbacks fire on the worker thread and reach this window's thread through
 * post, which does not wait, or ask, which blocks for an answer. After each change, refresh
 * reloads the entries, sorts them by m_sort, shows them and deletes copies extracted for viewing.
 */
#include "utilities/zipform.h"

#include "core/celltext.h"
#include "core/messages.h"
#include "utilities/zipdialogs.h"

#include <QAbstractTableModel>
#include <QApplication>
#include <QDir>
#include <QEventLoop>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QInputDialog>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QStyle>
#include <QThread>
#include <QTimer>
#include <QToolButton>
#include <QTreeView>
#include <QVBoxLayout>

namespace vumo
{

namespace
{

// Column indexes of the entry table in display order. The model, delegate, header widths and the
// sort table in Header1SectionClick all index by these, so their orders must match.
enum Column { ColName, ColDate, ColTime, ColSize, ColZipped, ColPercent, ColPath, ColDisk };

// Date, Time, Size, Zipped and % (columns 1 to 5) are right-aligned; File Name, Path and Disk are
// left-aligned.
bool rightAligned(int column)
{
    return column >= ColDate && column <= ColPercent;
}

} // namespace

// The entries in list order with their formatted columns. The number columns keep the
// fixed widths of the archive listing; a cell shows, and a screen reader hears, the number
// without the padding, lined up by the column instead. Names are shown as they are.
class ZipEntryModel : public QAbstractTableModel
{
public:
    using QAbstractTableModel::QAbstractTableModel;

    // Both lists are rebuilt inside a model reset, so the view drops its old rows and selection.
    // The formatted strings are computed once here rather than on every paint. m_columns holds one
    // row per entry in the same order, and data relies on that.
    void setEntries(QList<ZipEntry> entries)
    {
        beginResetModel();
        m_entries = std::move(entries);
        m_columns.clear();
        m_columns.reserve(m_entries.size());
        for (const ZipEntry& e : std::as_const(m_entries))
            m_columns << zipEntryColumns(e);
        endResetModel();
    }
    // Row i of the view is entries()[i]. selectedIndexes and the handlers use this to map view
    // rows back to archive indexes.
    const QList<ZipEntry>& entries() const { return m_entries; }

    // The table is flat: only the invisible root has rows.
    int rowCount(const QModelIndex& parent = {}) const override
    {
        return parent.isValid() ? 0 : int(m_entries.size());
    }
    int columnCount(const QModelIndex& parent = {}) const override
    {
        // There are eight columns, as in Column. data indexes each row's strings by column, so
        // zipEntryColumns must yield at least eight strings per entry.
        return parent.isValid() ? 0 : 8;
    }
    QVariant data(const QModelIndex& index, int role) const override
    {
        // Returns nothing for an index past the stored rows, such as one held across a reset.
        if (!index.isValid() || index.row() >= m_columns.size())
            return {};
        if (role == Qt::DisplayRole)
            return m_columns[index.row()][index.column()];
        // Only right-aligned columns are trimmed, so names and paths keep any spaces of their own.
        if (role == Qt::AccessibleTextRole) {
            const QString& text = m_columns[index.row()][index.column()];
            return rightAligned(index.column()) ? text.trimmed() : text;
        }
        // The alignment flags are returned as an int, the form the view reads for this role.
        if (role == Qt::TextAlignmentRole)
            return int((rightAligned(index.column()) ? Qt::AlignRight : Qt::AlignLeft) |
                       Qt::AlignVCenter);
        return {};
    }
    QVariant headerData(int section, Qt::Orientation o, int role) const override
    {
        // The titles are in Column order.
        static const char* const titles[] = {"File Name", "Date", "Time", "Size",
                                             "Zipped",    "%",    "Path", "Disk"};
        // Vertical headers and sections outside 0..7 get no data, so the view uses its defaults
        // for them.
        if (o != Qt::Horizontal || section < 0 || section >= 8)
            return {};
        if (role == Qt::DisplayRole)
            return QString::fromLatin1(titles[section]);
        if (role == Qt::TextAlignmentRole)
            return int((rightAligned(section) ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter);
        return {};
    }

private:
    QList<ZipEntry> m_entries;
    QList<QStringList> m_columns;
};

namespace
{

// Draws each column's text 4 pixels inside its heading's left edge, or inside its right
// edge when right-aligned.
class EntryDelegate : public CellTextDelegate
{
public:
    using CellTextDelegate::CellTextDelegate;
    // The style draws the background, selection and focus with the text blanked, and the delegate
    // then draws the DisplayRole text itself. That way the 4-pixel inset and the column's
    // alignment apply whatever margins the style would use.
    void paint(QPainter* p, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override
    {
        QStyleOptionViewItem opt(option);
        initStyleOption(&opt, index);
        const QString text = opt.text;
        opt.text.clear();
        const QWidget* w = opt.widget;
        // With no widget on the option, the application style is used.
        QStyle* style = w ? w->style() : QApplication::style();
        style->drawControl(QStyle::CE_ItemViewItem, &opt, p, w);
        p->save();
        // Selected rows use the highlighted-text colour so the text stays readable on the
        // selection fill.
        p->setPen(opt.palette.color(opt.state & QStyle::State_Selected ? QPalette::HighlightedText
                                                                       : QPalette::Text));
        const Qt::Alignment align =
            (rightAligned(index.column()) ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter;
        // The text rectangle is inset 4 pixels on each side. For example, a Size cell 78 pixels
        // wide leaves 70 pixels for the text.
        p->drawText(opt.rect.adjusted(4, 0, -4, 0), int(align), text);
        p->restore();
    }
};

// Makes a flat 24-pixel icon button named after the member that stores it. Its tooltip also serves
// as its accessible name.
QToolButton* toolButton(QWidget* parent, const char* name, const QString& hint,
                        QStyle::StandardPixmap icon)
{
    auto* b = new QToolButton(parent);
    b->setObjectName(QLatin1String(name));
    b->setToolTip(hint);
    b->setAccessibleName(hint);
    b->setAutoRaise(true);
    b->setIcon(parent->style()->standardIcon(icon));
    b->setIconSize(QSize(24, 24));
    return b;
}

// Makes a label in the status panel, with optional starting text.
QLabel* statusLabel(QWidget* parent, const char* name, const QString& text = {})
{
    auto* l = new QLabel(text, parent);
    l->setObjectName(QLatin1String(name));
    return l;
}

// Makes a gauge with a range of 0..100 that starts empty. The progress callback writes the
// engine's values into it unchanged.
QProgressBar* gauge(QWidget* parent, const char* name)
{
    auto* g = new QProgressBar(parent);
    g->setObjectName(QLatin1String(name));
    g->setRange(0, 100);
    g->setValue(0);
    return g;
}

} // namespace

// Builds the toolbar, entry table, status panel and log, connects the handlers and installs the
// engine callbacks, all before any archive is opened.
TZipForm::TZipForm(QWidget* parent) : TGradientForm(parent)
{
    setObjectName(QStringLiteral("TZipForm"));
    setCaption(QStringLiteral("    Vumo Zip"));
    setModal(true);
    QWidget* c = clientArea();

    NewZipBtn =
        toolButton(c, "NewZipBtn", QStringLiteral("Create new zip file"), QStyle::SP_FileIcon);
    OpenZipBtn =
        toolButton(c, "OpenZipBtn", QStringLiteral("Open a zip file"), QStyle::SP_DialogOpenButton);
    BtnAddFileToZip = toolButton(c, "BtnAddFileToZip", QStringLiteral("Add file(s) to zip file"),
                                 QStyle::SP_FileDialogNewFolder);
    BtnExtractFiles =
        toolButton(c, "BtnExtractFiles", QStringLiteral("Extract file(s)"), QStyle::SP_ArrowDown);
    BtnDelete = toolButton(c, "BtnDelete", QStringLiteral("Delete selected file(s) from zip file"),
                           QStyle::SP_TrashIcon);
    BtnCancel = toolButton(c, "BtnCancel", QStringLiteral("Cancel"), QStyle::SP_BrowserStop);
    ZipCommentBtn = toolButton(c, "ZipCommentBtn", QStringLiteral("Edit Zip Comment"),
                               QStyle::SP_FileDialogDetailedView);
    FileCommentBtn = toolButton(c, "FileCommentBtn", QStringLiteral("Edit File Comment"),
                                QStyle::SP_FileDialogInfoView);
    BtnExit = toolButton(c, "BtnExit", QStringLiteral("Exit"), QStyle::SP_DialogCloseButton);
    auto* bar = new QHBoxLayout;
    bar->setSpacing(2);
    // BtnExit is added after the stretch so it sits at the right end, apart from the other
    // buttons.
    for (QToolButton* b : {NewZipBtn, OpenZipBtn, BtnAddFileToZip, BtnExtractFiles, BtnDelete,
                           BtnCancel, ZipCommentBtn, FileCommentBtn})
        bar->addWidget(b);
    bar->addStretch(1);
    bar->addWidget(BtnExit);

    // The model is owned by the form, and the delegate is owned by the view.
    m_model = new ZipEntryModel(this);
    FilesList = new QTreeView(c);
    FilesList->setObjectName(QStringLiteral("FilesList"));
    FilesList->setModel(m_model);
    FilesList->setItemDelegate(new EntryDelegate(FilesList));
    FilesList->setRootIsDecorated(false);
    FilesList->setItemsExpandable(false);
    FilesList->setUniformRowHeights(true);
    FilesList->setAllColumnsShowFocus(true);
    FilesList->setSelectionMode(QAbstractItemView::ExtendedSelection);
    FilesList->setSelectionBehavior(QAbstractItemView::SelectRows);
    FilesList->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // The view does no sorting itself. Header1SectionClick reorders the model's own list, so view
    // rows stay aligned with listedEntries().
    FilesList->setSortingEnabled(false);
    Header1 = FilesList->header();
    Header1->setObjectName(QStringLiteral("Header1"));
    Header1->setSectionsClickable(true);
    Header1->setSectionsMovable(false);
    Header1->setStretchLastSection(false);
    Header1->setSortIndicatorShown(false);
    // Starting widths in pixels, one per Column.
    const int widths[] = {170, 72, 68, 78, 78, 50, 150, 40};
    for (int i = 0; i < 8; ++i)
        Header1->resizeSection(i, widths[i]);
    // The filter turns the Delete key on the list into the Delete button; see eventFilter.
    FilesList->installEventFilter(this);

    auto* panel = new QFrame(c);
    panel->setObjectName(QStringLiteral("StatusPanel"));
    panel->setFrameShape(QFrame::StyledPanel);
    LblZipName = statusLabel(panel, "LblZipName");
    ZipSizeLabel = statusLabel(panel, "ZipSizeLabel");
    LblNumOfFiles = statusLabel(panel, "LblNumOfFiles");
    CurrentFileLabel = statusLabel(panel, "CurrentFileLabel", QStringLiteral("File:"));
    Gauge1 = gauge(panel, "Gauge1");
    LblTotalDone = statusLabel(panel, "LblTotalDone", QStringLiteral("Total:"));
    Gauge2 = gauge(panel, "Gauge2");
    auto* grid = new QGridLayout(panel);
    grid->addWidget(LblZipName, 0, 0);
    grid->addWidget(ZipSizeLabel, 0, 1);
    grid->addWidget(LblNumOfFiles, 0, 2);
    grid->addWidget(CurrentFileLabel, 1, 0);
    grid->addWidget(Gauge1, 1, 1, 1, 2);
    grid->addWidget(LblTotalDone, 2, 0);
    grid->addWidget(Gauge2, 2, 1, 1, 2);
    grid->setColumnStretch(0, 2);
    grid->setColumnStretch(1, 1);
    grid->setColumnStretch(2, 1);

    Infowin = new QPlainTextEdit(c);
    Infowin->setObjectName(QStringLiteral("Infowin"));
    Infowin->setReadOnly(true);
    Infowin->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // The log keeps at most 20000 lines and drops the oldest first.
    Infowin->setMaximumBlockCount(20000);
    // The log is tall enough for seven lines plus 10 pixels. With a line spacing of 16 pixels,
    // that is 122 pixels.
    Infowin->setFixedHeight(Infowin->fontMetrics().lineSpacing() * 7 + 10);

    auto* lay = new QVBoxLayout(c);
    lay->addLayout(bar);
    lay->addWidget(FilesList, 1);
    lay->addWidget(panel);
    lay->addWidget(Infowin);
    resize(760, 560);

    connect(NewZipBtn, &QToolButton::clicked, this, &TZipForm::NewZipBtnClick);
    connect(OpenZipBtn, &QToolButton::clicked, this, &TZipForm::OpenZipBtnClick);
    connect(BtnAddFileToZip, &QToolButton::clicked, this, &TZipForm::BtnAddFileToZipClick);
    connect(BtnExtractFiles, &QToolButton::clicked, this, &TZipForm::BtnExtractFilesClick);
    connect(BtnDelete, &QToolButton::clicked, this, &TZipForm::BtnDeleteClick);
    connect(BtnCancel, &QToolButton::clicked, this, &TZipForm::BtnCancelClick);
    connect(ZipCommentBtn, &QToolButton::clicked, this, &TZipForm::ZipCommentBtnClick);
    connect(FileCommentBtn, &QToolButton::clicked, this, &TZipForm::FileCommentBtnClick);
    // Exit goes through reject, which calls the overridden done, so a running job is cancelled
    // instead of the window closing under it.
    connect(BtnExit, &QToolButton::clicked, this, &QDialog::reject);
    connect(FilesList, &QTreeView::doubleClicked, this, &TZipForm::FilesListDblClick);
    connect(Header1, &QHeaderView::sectionClicked, this, &TZipForm::Header1SectionClick);
    // Button states follow the selection: Delete needs at least one selected row, and File Comment
    // needs exactly one.
    connect(FilesList->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &TZipForm::updateButtons);

    // The engine's reports and questions arrive on the job's thread; they are carried over
    // to this window's thread.
    ZipCallbacks cb;
    // The line is copied into the queued call, because the worker's string may be gone before the
    // call runs.
    cb.log = [this](const QString& l) { post([this, l] { log(l); }); };
    cb.currentFile = [this](const QString& f) {
        post([this, f] { CurrentFileLabel->setText(f); });
    };
    // The per-file value goes to Gauge1 and the overall value to Gauge2.
    cb.progress = [this](int file, int total) {
        post([this, file, total] {
            Gauge1->setValue(file);
            Gauge2->setValue(total);
        });
    };
    cb.archiveSize = [this](qint64 bytes) {
        post([this, bytes] {
            ZipSizeLabel->setText(QString::number(bytes) + QLatin1String(" bytes"));
        });
    };
    // The worker waits until the user answers. If the window is going away, the answer is Cancel
    // with no new name.
    cb.overwrite = [this](const QString& path) {
        return ask<ZipOverwriteAnswer>([this, path] { return askOverwrite(path); },
                                       {ZipOverwriteChoice::Cancel, {}});
    };
    // Returns the new password, or nullopt to skip the file. It also returns nullopt when the
    // window is going away.
    cb.badPassword = [this](const QString& name) {
        return ask<std::optional<QString>>(
            [this, name]() -> std::optional<QString> {
                bool ok = false;
                const QString pw = QInputDialog::getText(
                    this, QStringLiteral("Wrong Password for ") + name,
                    QStringLiteral("Enter new password, or Cancel to skip this file"),
                    QLineEdit::Password, QString(), &ok);
                if (!ok)
                    return std::nullopt;
                return pw;
            },
            std::nullopt);
    };
    // The worker waits while the error box is open. The bool is discarded and exists only because
    // ask needs a result type.
    cb.invalidPassword = [this](const QString& name) {
        ask<bool>(
            [this, name] {
                msg::showTitled(this, msg::Kind::Error, QStringLiteral("Password Error"),
                                QStringLiteral("Invalid Password for file ") + name);
                return true;
            },
            false);
    };
    cb.badCrc = [this](const QString& name, quint32, quint32) {
        ask<bool>(
            [this, name] {
                msg::showTitled(this, msg::Kind::Error, QStringLiteral("CRC Error"),
                                QStringLiteral("Bad CRC for file ") + name);
                return true;
            },
            false);
    };
    // The unzip goes on only when the user presses Ok. If the window is going away, the fallback
    // false stops it.
    cb.lowSpace = [this](quint64 need, quint64 avail) {
        return ask<bool>(
            [this, need, avail] {
                return msg::show(this, msg::Kind::Confirmation,
                                 QStringLiteral("The files to unzip need %1 bytes, but only %2 "
                                                "bytes are free at the destination.\n"
                                                "Unzip them anyway?")
                                     .arg(need)
                                     .arg(avail),
                                 QMessageBox::Ok | QMessageBox::Cancel) == QMessageBox::Ok;
            },
            false);
    };
    // The callbacks are installed once, and every later job reports through them.
    m_zip.setCallbacks(cb);
    updateButtons();
}

// m_dying is set first, so reports and questions delivered from now on do nothing and ask returns
// its fallbacks. Then the job is cancelled and the viewed copies are removed.
TZipForm::~TZipForm()
{
    m_dying = true;
    m_zip.cancel();
    deleteViewedFiles();
}

const QList<ZipEntry>& TZipForm::listedEntries() const
{
    return m_model->entries();
}

// ---------------------------------------------------------------------------------------
// Jobs on the worker thread

template <class F> auto TZipForm::runJob(F&& work, bool cancellable)
{
    using R = std::invoke_result_t<F>;
    // Holds the job's return value. R must be default-constructible and assignable.
    R result{};
    // m_busy is set before updateButtons, so every action is disabled. Cancel is enabled only when
    // the job allows it.
    m_busy = true;
    updateButtons();
    BtnCancel->setEnabled(cancellable);
    setCursor(Qt::WaitCursor);
    {
        // The local loop keeps painting and delivering queued reports while the worker runs. User
        // actions are refused by the m_busy checks.
        QEventLoop loop;
        // The thread captures result and work by reference. These remain valid because this scope
        // waits for the thread before it ends.
        std::unique_ptr<QThread> worker(QThread::create([&result, &work] { result = work(); }));
        connect(worker.get(), &QThread::finished, &loop, &QEventLoop::quit);
        worker->start();
        // Reports the job posted before it finished arrive before the quit.
        loop.exec();
        // Waits until the thread has fully ended before unique_ptr destroys the QThread.
        worker->wait();
    }
    unsetCursor();
    m_busy = false;
    BtnCancel->setEnabled(false);
    updateButtons();
    // A close asked for during the job, by done while m_busy was set, happens now. It is deferred
    // by a zero timer so the handler that called runJob can finish using the window first.
    if (m_closeAfterJob) {
        m_closeAfterJob = false;
        QTimer::singleShot(0, this, [this] { done(Rejected); });
    }
    return result;
}

// On the window's thread, fn runs at once. From any other thread, a copy is queued to run on the
// window's thread, and it is skipped if m_dying is set by then. The caller never waits.
void TZipForm::post(std::function<void()> fn)
{
    if (QThread::currentThread() == thread()) {
        fn();
        return;
    }
    QMetaObject::invokeMethod(
        this,
        [this, fn = std::move(fn)] {
            if (!m_dying)
                fn();
        },
        Qt::QueuedConnection);
}

// Runs fn on the window's thread and returns its result. A worker caller is blocked until then, so
// answer and fn can be captured by reference. On the window's own thread fn runs directly, since a
// blocking queued call to its own thread would deadlock. The fallback is returned if the window is
// dying, before or when the call runs.
template <class R> R TZipForm::ask(std::function<R()> fn, R fallback)
{
    if (m_dying)
        return fallback;
    if (QThread::currentThread() == thread())
        return fn();
    R answer = fallback;
    QMetaObject::invokeMethod(
        this,
        [this, &answer, &fn] {
            if (!m_dying)
                answer = fn();
        },
        Qt::BlockingQueuedConnection);
    return answer;
}

void TZipForm::log(const QString& line)
{
    Infowin->appendPlainText(line);
}

// Called after each job: both gauges go back to zero and the file label gets the given text.
void TZipForm::resetStatus(const QString& fileLabel)
{
    Gauge1->setValue(0);
    Gauge2->setValue(0);
    CurrentFileLabel->setText(fileLabel);
}

// Repeats until the user gives an answer other than Rename, or a rename to an unused name.
// Cancelling the name chooser (an empty name) asks the overwrite question again. A rename comes
// back as an absolute path.
ZipOverwriteAnswer TZipForm::askOverwrite(const QString& path)
{
    for (;;) {
        TZipOvrWriteForm dlg(this);
        dlg.setMessage(QStringLiteral("The file\n\"") + path +
                       QStringLiteral("\"\nalready exists.\nDo you want to overwrite it?"));
        dlg.exec();
        if (dlg.choice() != ZipOverwriteChoice::Rename)
            return {dlg.choice(), {}};
        const QString name = ZipDesktop::instance().saveAs(this, QStringLiteral("Rename"), path);
        if (name.isEmpty())
            continue;
        const QFileInfo fi(name);
        // isSymLink also catches a link whose target is missing, for which exists() is false.
        if (fi.exists() || fi.isSymLink()) {
            msg::message(this, QStringLiteral("File already exists!"));
            continue;
        }
        return {ZipOverwriteChoice::Rename, fi.absoluteFilePath()};
    }
}

// ---------------------------------------------------------------------------------------
// State

void TZipForm::updateButtons()
{
    // open means an archive is open and no job is running.
    const bool open = m_zip.isOpen() && !m_busy;
    const int selected = FilesList->selectionModel()->selectedRows().size();
    NewZipBtn->setEnabled(!m_busy);
    OpenZipBtn->setEnabled(!m_busy);
    BtnAddFileToZip->setEnabled(open);
    BtnExtractFiles->setEnabled(open);
    ZipCommentBtn->setEnabled(open);
    BtnDelete->setEnabled(open && selected > 0);
    FileCommentBtn->setEnabled(open && selected == 1);
    // While a job runs, runJob sets Cancel; otherwise Cancel is always off.
    if (!m_busy)
        BtnCancel->setEnabled(false);
}

// Rows are in sorted order, so each selected row is mapped through listedEntries to the entry's
// archive index. The list follows the selection model's order, not row order.
QList<quint64> TZipForm::selectedIndexes() const
{
    QList<quint64> out;
    const QModelIndexList rows = FilesList->selectionModel()->selectedRows();
    for (const QModelIndex& i : rows)
        out << listedEntries().at(i.row()).index;
    return out;
}

// The starting folder for file choosers: the open archive's folder, or the home folder when no
// archive is open.
QString TZipForm::archiveFolder() const
{
    return m_zip.path().isEmpty() ? QDir::homePath() : QFileInfo(m_zip.path()).absolutePath();
}

// Removes the copies FilesListDblClick extracted for viewing. A copy that cannot be removed is
// still dropped from the list.
void TZipForm::deleteViewedFiles()
{
    for (const QString& f : std::as_const(m_viewed))
        QFile::remove(f);
    m_viewed.clear();
}

// Viewed copies are deleted on every reload, so copies taken before a change do not stay on disk.
void TZipForm::refresh()
{
    deleteViewedFiles();
    if (!m_zip.isOpen()) {
        m_model->setEntries({});
        LblZipName->clear();
        ZipSizeLabel->clear();
        LblNumOfFiles->clear();
        updateButtons();
        return;
    }
    QList<ZipEntry> entries = m_zip.entries();
    // A fresh list from the archive is sorted by the last key. Equal keys therefore follow the
    // archive's order here, not the previous display order.
    sortZipEntries(entries, m_sort);
    m_model->setEntries(entries);
    LblZipName->setText(QFileInfo(m_zip.path()).fileName());
    ZipSizeLabel->setText(QString::number(m_zip.archiveSize()) + QLatin1String(" bytes"));
    LblNumOfFiles->setText(QString::number(entries.size()) + QLatin1String(" files"));
    updateButtons();
}

// Every way of closing ends here. During a job it only cancels and marks the window, and runJob
// closes it once the job returns.
void TZipForm::done(int result)
{
    if (m_busy) {
        // The job stops at its next block; the window closes when it has.
        m_closeAfterJob = true;
        m_zip.cancel();
        return;
    }
    deleteViewedFiles();
    TGradientForm::done(result);
}

// Delete on the list acts as the Delete button. The key is consumed even when the button is
// disabled, so the view never handles it.
bool TZipForm::eventFilter(QObject* o, QEvent* e)
{
    if (o == FilesList && e->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent*>(e)->key() == Qt::Key_Delete) {
        if (BtnDelete->isEnabled())
            BtnDeleteClick();
        return true;
    }
    return TGradientForm::eventFilter(o, e);
}

// ---------------------------------------------------------------------------------------
// Handlers

void TZipForm::openArchive(const QString& path)
{
    // A damaged archive prompts the user. Ok retries the open with true as its second argument,
    // and Cancel closes the archive. An open that fails outright shows the engine's error. In
    // every case refresh then shows whatever state results.
    ZipArchive::OpenStatus status = m_zip.open(path);
    if (status == ZipArchive::OpenStatus::Damaged) {
        const msg::Button b = msg::show(
            this, msg::Kind::Error,
            QStringLiteral("This zip file is not complete.  It may be part of a\n"
                           "muliple part zip file.  If so, press CANCEL, then insert\n"
                           "the last disk of the disk set and try again.\n"
                           "If you think it may be a corrupted zip file, press OK and\n"
                           "an attempt will be made to read as much of the zip file as possible."),
            QMessageBox::Ok | QMessageBox::Cancel);
        if (b == QMessageBox::Ok) {
            status = m_zip.open(path, true);
            if (status != ZipArchive::OpenStatus::Ok)
                msg::show(this, msg::Kind::Error,
                          QStringLiteral("Nothing could be read from %1.\nReason: %2")
                              .arg(QFileInfo(path).fileName(), m_zip.errorString()));
        } else {
            m_zip.close();
        }
    } else if (status == ZipArchive::OpenStatus::Failed) {
        msg::standardError(this, path + QLatin1Char('\n') + m_zip.errorString());
    }
    refresh();
}

// The chooser starts in archiveFolder(). An empty path means the user cancelled.
void TZipForm::OpenZipBtnClick()
{
    if (m_busy)
        return;
    const QString path = ZipDesktop::instance().openArchive(this, QStringLiteral("Open a zip file"),
                                                            archiveFolder());
    if (path.isEmpty())
        return;
    openArchive(path);
}

// The chosen name passes through zipArchiveNameFor and becomes the archive that zipJob creates.
void TZipForm::NewZipBtnClick()
{
    if (m_busy)
        return;
    const QString chosen = ZipDesktop::instance().newArchive(
        this, QStringLiteral("Vumo Zip - Choose a name for new zip file"), archiveFolder());
    if (chosen.isEmpty())
        return;
    zipJob(zipArchiveNameFor(QFileInfo(chosen).absoluteFilePath()));
}

void TZipForm::BtnAddFileToZipClick()
{
    if (m_busy || !m_zip.isOpen())
        return;
    zipJob(QString());
}

// An empty newArchive adds files to the open archive; otherwise a new archive is created at that
// path. The dialog starts from the last options, with the file list cleared and the root folder
// set to the target's folder. The chosen password also becomes the extract password.
void TZipForm::zipJob(const QString& newArchive)
{
    const QString target = newArchive.isEmpty() ? m_zip.path() : newArchive;
    TZipAddFilesForm dlg(this);
    ZipAddOptions o = m_addOptions;
    o.files.clear();
    o.rootDir = QFileInfo(target).absolutePath();
    dlg.setOptions(o);
    dlg.setCaption(QStringLiteral("Vumo Zip - Add files to ") + target);
    if (dlg.exec() != QDialog::Accepted)
        return;
    const ZipAddOptions job = dlg.options();
    m_addOptions = job;
    m_addOptions.files.clear();
    m_extractOptions.password = job.password;

    // The job is cancellable, and count is the number of files zipped. newArchive and job are
    // captured by reference and stay alive until runJob returns.
    const int count = runJob(
        [this, &job, &newArchive] {
            return newArchive.isEmpty() ? m_zip.zip(job) : m_zip.zipNew(newArchive, job);
        },
        true);
    const QString result = count == 0 ? QStringLiteral("No files were Zipped!")
                                      : QString::number(count) + QLatin1String(" Files Zipped!");
    // The cancellation note is logged before the count.
    if (m_zip.cancelled())
        log(QStringLiteral("Zipping cancelled; the zip file was left as it was."));
    if (newArchive.isEmpty()) {
        QApplication::beep();
        refresh();
        log(result);
    } else {
        log(result);
        QApplication::beep();
        refresh();
    }
    resetStatus(QStringLiteral("file name"));
}

// Each extract starts with the overwrite mode on Prompt and the destination in the archive's
// folder. Only the folder, attribute and password settings carry over to the next run, and the
// password also becomes the add password.
void TZipForm::BtnExtractFilesClick()
{
    if (m_busy || !m_zip.isOpen())
        return;
    const QList<quint64> selected = selectedIndexes();
    TZipExtractForm dlg(this);
    ZipExtractOptions o = m_extractOptions;
    o.destination = archiveFolder();
    o.overwrite = ZipOverwrite::Prompt;
    dlg.setup(o, !selected.isEmpty());
    if (dlg.exec() != QDialog::Accepted)
        return;
    ZipExtractOptions job = dlg.options();
    // Selected uses the indexes captured before the dialog opened. All and Mask keep the indexes
    // that dialog.options() set.
    if (dlg.which() == TZipExtractForm::Which::Selected)
        job.indexes = selected;
    m_extractOptions.recreateDirs = job.recreateDirs;
    m_extractOptions.retainAttributes = job.retainAttributes;
    m_extractOptions.password = job.password;
    m_addOptions.password = job.password;

    const ZipArchive::UnzipResult r = runJob([this, &job] { return m_zip.unzip(job); }, true);
    // When nothing was extracted from an empty archive, the count line reads 0 Files Unzipped
    // instead of the No Files message.
    if (r.cancelled)
        log(QStringLiteral("Cancelled after unzipping %1 files").arg(r.extracted));
    else if (r.extracted == 0 && !m_zip.entries().isEmpty())
        log(QStringLiteral("No Files Unzipped!"));
    else
        log(QString::number(r.extracted) + QLatin1String(" Files Unzipped"));
    resetStatus(QString());
}

// Deleting cannot be cancelled. Zero deleted entries is treated as an error and reported with the
// engine's error text.
void TZipForm::BtnDeleteClick()
{
    const QList<quint64> selected = selectedIndexes();
    if (m_busy || selected.isEmpty())
        return;
    if (msg::show(this, msg::Kind::Confirmation,
                  QStringLiteral("Delete the highlighted file(s) from the zip file?"),
                  QMessageBox::Ok | QMessageBox::Cancel) != QMessageBox::Ok)
        return;
    const int deleted = runJob([this, &selected] { return m_zip.deleteEntries(selected); }, false);
    if (deleted == 0)
        msg::standardError(this, m_zip.errorString());
    refresh();
}

void TZipForm::BtnCancelClick()
{
    QApplication::beep();
    m_zip.cancel();
}

void TZipForm::ZipCommentBtnClick()
{
    if (m_busy || !m_zip.isOpen())
        return;
    TZipCommentForm dlg(this);
    dlg.setCaption(QStringLiteral("Edit Zip Comment for ") + QFileInfo(m_zip.path()).fileName());
    dlg.setText(m_zip.archiveComment());
    // When the dialog is cancelled or the text is unchanged, the archive is left untouched.
    if (dlg.exec() != QDialog::Accepted || dlg.text() == m_zip.archiveComment())
        return;
    const QString text = dlg.text();
    if (!runJob([this, &text] { return m_zip.setArchiveComment(text); }, false))
        msg::standardError(this, m_zip.errorString());
    refresh();
}

void TZipForm::FileCommentBtnClick()
{
    const QModelIndexList rows = FilesList->selectionModel()->selectedRows();
    if (m_busy || rows.size() != 1)
        return;
    // The entry is copied because refresh replaces the model's list before the handler ends.
    const ZipEntry e = listedEntries().at(rows.first().row());
    TZipCommentForm dlg(this);
    dlg.setCaption(QStringLiteral("Edit File Comment for ") + e.fileName);
    dlg.setText(e.comment);
    if (dlg.exec() != QDialog::Accepted || dlg.text() == e.comment)
        return;
    const QString text = dlg.text();
    // A false result from the engine is reported with its error text, and the list is reloaded
    // either way.
    if (!runJob([this, &e, &text] { return m_zip.setEntryComment(e.index, text); }, false))
        msg::standardError(this, m_zip.errorString());
    refresh();
}

// Extracts a single entry into the window's temporary folder, with overwriting on and without
// folders, and opens it with the desktop's program. Folder entries are ignored.
void TZipForm::FilesListDblClick(const QModelIndex& index)
{
    if (m_busy || !index.isValid() || index.row() >= listedEntries().size())
        return;
    const ZipEntry e = listedEntries().at(index.row());
    if (e.isDir())
        return;
    // A private folder (mode 0700) of this window, so no other user can swap or read the
    // copies; it goes when the window does.
    if (!m_viewDir || !m_viewDir->isValid())
        m_viewDir =
            std::make_unique<QTemporaryDir>(QDir::tempPath() + QStringLiteral("/vumozip-XXXXXX"));
    ZipExtractOptions o;
    o.destination = m_viewDir->path();
    o.overwrite = ZipOverwrite::Always;
    o.recreateDirs = false;
    o.retainAttributes = m_extractOptions.retainAttributes;
    o.password = m_extractOptions.password;
    o.indexes = {e.index};
    const ZipArchive::UnzipResult r = runJob([this, &o] { return m_zip.unzip(o); }, false);
    // With recreateDirs off, this is where the copy is expected to be.
    const QString path = o.destination + QLatin1Char('/') + e.fileName;
    const bool extracted = r.extracted == 1 && QFileInfo::exists(path);
    // Each copy is recorded once, so refresh, close or the destructor removes it.
    if (extracted && !m_viewed.contains(path))
        m_viewed << path;
    if (extracted) {
        if (!ZipDesktop::instance().openFile(path))
            msg::message(this, QStringLiteral("No program associated with this file's extension"));
    } else {
        msg::message(this, QStringLiteral("Couldn't UnZip the file"));
    }
    resetStatus(QString());
}

// Maps each column to its sort key. Date and Time both map to Date, but the Time column is
// refused. The Disk column sorts by full name.
void TZipForm::Header1SectionClick(int section)
{
    static const ZipSortKey keys[] = {
        ZipSortKey::FileName, ZipSortKey::Date,    ZipSortKey::Date, ZipSortKey::Size,
        ZipSortKey::Zipped,   ZipSortKey::Percent, ZipSortKey::Path, ZipSortKey::FullName};
    // The time heading does not sort.
    if (m_busy || section == ColTime || section < 0 || section > ColDisk)
        return;
    m_sort = keys[section];
    // Sorted from the order shown, as the list is sorted in place: equal keys keep the
    // order of the previous sort.
    QList<ZipEntry> entries = listedEntries();
    sortZipEntries(entries, m_sort);
    m_model->setEntries(entries);
    updateButtons();
}

} // namespace vumo
