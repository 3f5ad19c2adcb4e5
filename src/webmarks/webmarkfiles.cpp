/*
 * Runs the Webmarks tab's import and export of bookmark files. A file dialog, reached through the
 * replaceable BookmarkFileDialogs singleton, picks the path. The bookmarks module then reads or
 * writes the file against the database, and a message box reports the outcome. Each object
 * remembers the folder of the last chosen file, starting from the home folder, and offers it the
 * next time.
 */
#include "webmarks/webmarkfiles.h"

#include "core/dataset.h"
#include "core/messages.h"
#include "webmarks/bookmarkfile.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>

namespace vumo
{

namespace
{

// Both dialogs list HTML bookmark files first and all files as the fallback.
const QString Filter = QStringLiteral("Bookmark files (*.html *.htm);;All files (*)");

BookmarkFileDialogs realDialogs()
{
    BookmarkFileDialogs d;
    d.openFile = [](QWidget* p, const QString& caption, const QString& dir) {
        return QFileDialog::getOpenFileName(p, caption, dir, Filter);
    };
    d.saveFile = [](QWidget* p, const QString& caption, const QString& proposed) {
        // A dialog object is used instead of the static save call so that a default suffix can be
        // set.
        QFileDialog dlg(p, caption, proposed, Filter);
        dlg.setAcceptMode(QFileDialog::AcceptSave);
        // "bookmarks" typed alone becomes "bookmarks.html", and is asked about if it exists.
        dlg.setDefaultSuffix(QStringLiteral("html"));
        // A cancel, or an accept with no selected file, returns an empty string, which the
        // commands treat as a cancel.
        return dlg.exec() == QDialog::Accepted && !dlg.selectedFiles().isEmpty()
                   ? dlg.selectedFiles().first()
                   : QString();
    };
    return d;
}

} // namespace

BookmarkFileDialogs& BookmarkFileDialogs::instance()
{
    // Built once, on first use. Tests may overwrite its members, and reset puts the real dialogs
    // back.
    static BookmarkFileDialogs d = realDialogs();
    return d;
}

void BookmarkFileDialogs::reset()
{
    instance() = realDialogs();
}

WebmarkFiles::WebmarkFiles(Context ctx, QObject* parent)
    : QObject(parent), m_ctx(std::move(ctx)), m_folder(QDir::homePath())
{
}

void WebmarkFiles::WmBtnImportClick()
{
    const QString path = BookmarkFileDialogs::instance().openFile(
        m_ctx.window, QStringLiteral("Import a Browser Bookmark File"), m_folder);
    if (path.isEmpty())
        return;
    m_folder = QFileInfo(path).absolutePath();
    // The wait cursor covers only the import itself and is restored before any message box
    // appears.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const bookmarks::ImportResult r = bookmarks::importFile(m_ctx.db, path);
    QApplication::restoreOverrideCursor();
    const QString text = r.summary(QFileInfo(path).fileName());
    // A failed import shows its summary as an error, and the table is not reread.
    if (r.status != bookmarks::ImportResult::Status::Ok) {
        msg::show(m_ctx.window, msg::Kind::Error, text);
        return;
    }
    // The grid's table is reread only when something was added, so an import that added nothing
    // costs no refresh.
    if (m_ctx.table && r.counts.added > 0)
        m_ctx.table->refresh();
    msg::show(m_ctx.window, msg::Kind::Information, text);
}

void WebmarkFiles::WmBtnExportClick()
{
    const QString path = BookmarkFileDialogs::instance().saveFile(
        m_ctx.window, QStringLiteral("Export to a Browser Bookmark File"),
        QDir(m_folder).filePath(QStringLiteral("bookmarks.html")));
    if (path.isEmpty())
        return;
    m_folder = QFileInfo(path).absolutePath();
    const bookmarks::ExportResult r = bookmarks::exportFile(m_ctx.db, path);
    const QString file = QLatin1Char('"') + QFileInfo(path).fileName() + QLatin1Char('"');
    if (!r.ok) {
        msg::show(m_ctx.window, msg::Kind::Error,
                  QStringLiteral("Could not write %1: %2").arg(file, r.error));
        return;
    }
    // A count of 1 reads as: 1 webmark written to "bookmarks.html". Any other count, including 0,
    // uses "webmarks".
    msg::show(
        m_ctx.window, msg::Kind::Information,
        QStringLiteral("%1 %2 written to %3.")
            .arg(r.count)
            .arg(r.count == 1 ? QStringLiteral("webmark") : QStringLiteral("webmarks"), file));
}

} // namespace vumo
