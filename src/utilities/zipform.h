// Vumo Zip: the window that lists an archive's entries and runs the archive jobs. Long jobs
// run on a worker thread; the engine's questions come back to this window, which stays
// responsive (repaints, Cancel) meanwhile.
#pragma once

#include "core/gradientform.h"
#include "utilities/ziparchive.h"

#include <atomic>
#include <memory>
#include <QTemporaryDir>

class QHeaderView;
class QLabel;
class QModelIndex;
class QPlainTextEdit;
class QProgressBar;
class QToolButton;
class QTreeView;

namespace vumo
{

class ZipEntryModel;

class TZipForm : public TGradientForm
{
    Q_OBJECT
public:
    explicit TZipForm(QWidget* parent = nullptr);
    ~TZipForm() override;

    QToolButton* NewZipBtn;
    QToolButton* OpenZipBtn;
    QToolButton* BtnAddFileToZip;
    QToolButton* BtnExtractFiles;
    QToolButton* BtnDelete;
    QToolButton* BtnCancel;
    QToolButton* ZipCommentBtn;
    QToolButton* FileCommentBtn;
    QToolButton* BtnExit;
    QTreeView* FilesList;
    QHeaderView* Header1;
    QLabel* LblZipName;
    QLabel* ZipSizeLabel;
    QLabel* LblNumOfFiles;
    QLabel* CurrentFileLabel;
    QProgressBar* Gauge1;
    QLabel* LblTotalDone;
    QProgressBar* Gauge2;
    QPlainTextEdit* Infowin;

    // Handlers.
    void NewZipBtnClick();
    void OpenZipBtnClick();
    void BtnAddFileToZipClick();
    void BtnExtractFilesClick();
    void BtnDeleteClick();
    void BtnCancelClick();
    void ZipCommentBtnClick();
    void FileCommentBtnClick();
    void FilesListDblClick(const QModelIndex& index);
    void Header1SectionClick(int section);

    // Opens an archive as Open does after its file dialog.
    void openArchive(const QString& path);
    // Re-reads the list and the labels from the open archive.
    void refresh();

    const ZipArchive& archive() const { return m_zip; }
    // The entries in the order the list shows them.
    const QList<ZipEntry>& listedEntries() const;
    QStringList viewedFiles() const { return m_viewed; }
    bool busy() const { return m_busy; }

    void done(int result) override;

protected:
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    template <class F> auto runJob(F&& work, bool cancellable);
    void post(std::function<void()> fn);
    template <class R> R ask(std::function<R()> fn, R fallback);
    void log(const QString& line);
    void zipJob(const QString& newArchive);
    void updateButtons();
    void resetStatus(const QString& fileLabel);
    void deleteViewedFiles();
    QList<quint64> selectedIndexes() const;
    QString archiveFolder() const;
    ZipOverwriteAnswer askOverwrite(const QString& path);

    ZipArchive m_zip;
    ZipEntryModel* m_model;
    ZipSortKey m_sort = ZipSortKey::FullName;
    ZipAddOptions m_addOptions;
    ZipExtractOptions m_extractOptions;
    QStringList m_viewed;
    std::unique_ptr<QTemporaryDir> m_viewDir;
    bool m_busy = false;
    bool m_closeAfterJob = false;
    std::atomic<bool> m_dying{false};
};

} // namespace vumo
