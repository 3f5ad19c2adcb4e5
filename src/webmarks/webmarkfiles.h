// The Webmarks tab's Import and Export commands for browser bookmark files: the file
// dialog, the work (webmarks/bookmarkfile.h) and what the user is told.
#pragma once

#include <functional>
#include <QObject>
#include <QSqlDatabase>
#include <QString>

class QWidget;

namespace vumo
{

class Dataset;

// The file dialogs the commands use; tests replace them. An empty name is a cancel.
struct BookmarkFileDialogs {
    std::function<QString(QWidget*, const QString& caption, const QString& dir)> openFile;
    std::function<QString(QWidget*, const QString& caption, const QString& proposed)> saveFile;

    static BookmarkFileDialogs& instance();
    // Back to the real dialogs.
    static void reset();
};

class WebmarkFiles : public QObject
{
    Q_OBJECT
public:
    struct Context {
        QWidget* window = nullptr; // parent of the dialogs and boxes
        QSqlDatabase db;
        Dataset* table = nullptr; // the webmarks the tab shows, read again after an import
    };

    WebmarkFiles(Context ctx, QObject* parent = nullptr);

    // Asks for a bookmark file, adds its bookmarks and shows what was added and skipped.
    void WmBtnImportClick();
    // Asks for a file name and writes every webmark to it.
    void WmBtnExportClick();

private:
    Context m_ctx;
    QString m_folder; // where the last file was chosen
};

} // namespace vumo
