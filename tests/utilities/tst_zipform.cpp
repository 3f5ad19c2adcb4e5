// The Vumo Zip window and its dialogs on the offscreen platform: the entry list, sorting,
// new/add/extract/delete/comments/view through the real dialogs (found by objectName), the
// questions a job asks, damaged archives, Cancel during a long job, and the main window's
// button and tray item.
#include "app/datamod.h"
#include "app/mnform.h"
#include "app/startup.h"
#include "app/traymenu.h"
#include "core/store.h"
#include "gridcells.h"
#include "messagerecorder.h"
#include "modals.h"
#include "pages.h"
#include "utilities/utilitiespage.h"
#include "utilities/zipdialogs.h"
#include "utilities/zipform.h"
#include "zippassword.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QHeaderView>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPointer>
#include <QProcess>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QTreeView>
#include <sys/stat.h>

using namespace vumo;

namespace
{

// Starts the program in cwd and writes input to its standard input. It then closes the channel so
// a tool that reads a comment from standard input sees end of input and does not wait for more. It
// waits up to 60 seconds and returns the exit code, which tests compare with 0.
int run(const QString& program, const QStringList& args, const QString& cwd = {},
        const QByteArray& input = {})
{
    QProcess p;
    p.setWorkingDirectory(cwd);
    p.start(program, args);
    p.waitForStarted();
    p.write(input);
    p.closeWriteChannel();
    p.waitForFinished(60000);
    return p.exitCode();
}

// Returns an empty array when the file cannot be opened, so a missing file fails a content
// comparison instead of stopping the run.
QByteArray readFile(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Creates the parent folders first so nested paths such as src/docs/letter.txt can be written in
// one call; WriteOnly replaces any earlier content.
void writeFile(const QString& path, const QByteArray& data)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    f.write(data);
}

// Collects every file, hidden ones included, in all subfolders, as paths relative to dir. Sorting
// makes comparisons independent of directory order. Folders themselves never appear, so a folder
// holding nothing adds nothing to the list.
QStringList filesBelow(const QString& dir)
{
    QStringList out;
    QDirIterator it(dir, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext())
        out << QDir(dir).relativeFilePath(it.next());
    out.sort();
    return out;
}

// Looks a widget up by objectName and warns with that name when it is absent, so a renamed control
// shows up in the output rather than only as a null pointer.
template <class T> T* child(QWidget* w, const char* name)
{
    T* c = w->findChild<T*>(QLatin1String(name));
    if (!c)
        qWarning("no %s", name);
    return c;
}

// QVERIFY in a helper only returns from the helper after recording the failure, so the calling
// test goes on. Requiring the button to be enabled stops a test from clicking a disabled button,
// which would do nothing and hide the problem.
void click(QWidget* w, const char* name)
{
    QAbstractButton* b = child<QAbstractButton>(w, name);
    QVERIFY(b);
    QVERIFY2(b->isEnabled(), name);
    b->click();
}

// Reads the display text of every row in one column straight from the list's model, so the checks
// see exactly what the view is given to draw.
QStringList column(const TZipForm& f, int col)
{
    QStringList out;
    QAbstractItemModel* m = f.FilesList->model();
    for (int r = 0; r < m->rowCount(); ++r)
        out << m->index(r, col).data().toString();
    return out;
}

// One entry per log line; an empty log yields a single empty string.
QStringList logLines(const TZipForm& f)
{
    return f.Infowin->toPlainText().split('\n');
}

// Clears first, so the given rows become the whole selection; each is selected as a full row, as a
// user's click would.
void selectRows(TZipForm& f, const QList<int>& rows)
{
    f.FilesList->clearSelection();
    for (int r : rows)
        f.FilesList->selectionModel()->select(f.FilesList->model()->index(r, 0),
                                              QItemSelectionModel::Select |
                                                  QItemSelectionModel::Rows);
}

// Finds the row whose entry has this full name, or -1. Tests rely on listedEntries() being in the
// same order as the model's rows when they turn the result into a selection.
int rowOf(const TZipForm& f, const QString& fullName)
{
    for (int i = 0; i < f.listedEntries().size(); ++i)
        if (f.listedEntries()[i].fullName == fullName)
            return i;
    return -1;
}

} // namespace

// Each slot gets a fresh temporary folder from init() and a cleared state. The member fields hold
// the answers that the desktop hooks give in place of real file dialogs and viewers.
class TstZipForm : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void listsAnArchive();
    void listReadsAsShown_data();
    void listReadsAsShown();
    void headerClickSorts_data();
    void headerClickSorts();
    void addDialogRules();
    void newArchive_data();
    void newArchive();
    void addFiles();
    void extractOverwrite_data();
    void extractOverwrite();
    void extractWhich_data();
    void extractWhich();
    void deleteEntries_data();
    void deleteEntries();
    void comments();
    void viewEntries();
    void badPassword_data();
    void badPassword();
    void badCrc();
    void damagedArchive_data();
    void damagedArchive();
    void cancelLongJob();
    void mainWindowOpensIt();

private:
    // An archive made by Info-ZIP: docs/ (folder), docs/letter.txt (with a comment),
    // data.bin, notes.txt.
    QString makeArchive(const QString& password = {});

    // Recreated for every test and deleted in cleanup(), taking all archives and extracted files
    // with it.
    std::unique_ptr<QTemporaryDir> m_dir;
    // Path the open-archive hook hands back when the Open button asks for a file.
    QString m_openAnswer;
    // Path the new-archive hook hands back, but only when the dialog's caption matches exactly.
    QString m_newAnswer;
    // Queue with one answer per save-as call, taken from the front. When it runs out the hook
    // returns an empty string, which the form treats as a cancelled dialog.
    QStringList m_saveAnswers;
    // Every path the form asked the desktop to open, in the order asked.
    QStringList m_opened;
    // What the open-file hook reports, so a test can simulate a file type with no program to open
    // it.
    bool m_openSucceeds = true;
};

// Replaces the desktop hooks with lambdas that answer from the fields above, so no real dialog or
// external viewer ever runs during a test.
void TstZipForm::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    m_opened.clear();
    m_saveAnswers.clear();
    m_openSucceeds = true;
    ZipDesktop& d = ZipDesktop::instance();
    d.openArchive = [this](QWidget*, const QString&, const QString&) { return m_openAnswer; };
    // Any other caption gets an empty answer, as though the user had cancelled, so a changed
    // caption makes the new-archive tests fail.
    d.newArchive = [this](QWidget*, const QString& caption, const QString&) {
        return caption == "Vumo Zip - Choose a name for new zip file" ? m_newAnswer : QString();
    };
    d.saveAs = [this](QWidget*, const QString&, const QString&) {
        return m_saveAnswers.isEmpty() ? QString() : m_saveAnswers.takeFirst();
    };
    d.openFile = [this](const QString& path) {
        m_opened << path;
        return m_openSucceeds;
    };
}

// Resets the desktop singleton, whose hooks capture this test object, and deletes the temporary
// folder.
void TstZipForm::cleanup()
{
    ZipDesktop::reset();
    m_dir.reset();
}

QString TstZipForm::makeArchive(const QString& password)
{
    const QString src = m_dir->filePath("src");
    // 300 copies of a 13-byte line give 3900 bytes, the size that listsAnArchive expects in the
    // Size column; the repetition compresses well.
    writeFile(src + "/docs/letter.txt", QByteArray("Dear reader,\n").repeated(300));
    QByteArray random(5000, '\0');
    // A fixed seed gives the same 5000 bytes on every run; fillRange writes 5000 / 4 = 1250 words,
    // which fill the array exactly. Random bytes hardly compress.
    QRandomGenerator(3).fillRange(reinterpret_cast<quint32*>(random.data()), random.size() / 4);
    writeFile(src + "/data.bin", random);
    writeFile(src + "/notes.txt", "short note\n");
    const QString archive = m_dir->filePath("t.zip");
    QStringList args{"-q", "-r"};
    if (!password.isEmpty())
        args << "-P" << password;
    // -r makes the tool add the docs folder as its own entry as well as the letter inside it,
    // giving four entries in all.
    run("zip", args + QStringList{archive, "docs", "data.bin", "notes.txt"}, src);
    // The second run only touches one entry, so recursion is not needed; any -P password stays in
    // args so the entry keeps its encryption.
    args.removeOne("-r");
    // -c reads a comment for each named entry from standard input, which is where the letter's
    // comment "about the letter" comes from.
    run("zip", args + QStringList{"-c", archive, "docs/letter.txt"}, src, "about the letter\n");
    return archive;
}

void TstZipForm::listsAnArchive()
{
    const QString archive = makeArchive("pw");
    TZipForm f;
    f.show();
    // The leading spaces are part of the expected title and are compared exactly.
    QCOMPARE(f.windowTitle(), QString("    Vumo Zip"));
    // With no archive open, none of the buttons that work on an archive or its entries may be
    // usable.
    for (QToolButton* b : {f.BtnAddFileToZip, f.BtnExtractFiles, f.BtnDelete, f.BtnCancel,
                           f.ZipCommentBtn, f.FileCommentBtn})
        QVERIFY2(!b->isEnabled(), qPrintable(b->objectName()));
    QCOMPARE(f.CurrentFileLabel->text(), QString("File:"));

    // The open hook returns this path when the Open button asks for one.
    m_openAnswer = archive;
    f.OpenZipBtn->click();
    QCOMPARE(f.LblZipName->text(), QString("t.zip"));
    QCOMPARE(f.ZipSizeLabel->text(), QString::number(QFileInfo(archive).size()) + " bytes");
    QCOMPARE(f.LblNumOfFiles->text(), QString("4 files"));
    // Listed by full name; folders have no file name; "+" encrypted, "$" commented.
    QCOMPARE(column(f, 0), (QStringList{"data.bin+", "", "letter.txt+$", "notes.txt+"}));
    // The folder entry has an empty file name and its whole name in the Path column; files at the
    // top level have an empty path.
    QCOMPARE(column(f, 6), (QStringList{"", "docs/", "docs/", ""}));
    QCOMPARE(column(f, 7), (QStringList{"1", "1", "1", "1"}));
    // Rows follow full-name order (data.bin, docs/, docs/letter.txt, notes.txt), so row 2 is the
    // letter.
    const ZipEntry letter = f.listedEntries()[2];
    // Size and Zipped are padded to width 8, so 3900 becomes four spaces followed by four digits.
    QCOMPARE(column(f, 3)[2], QString("    3900"));
    QCOMPARE(column(f, 4)[2],
             QString::asprintf("%8llu", (unsigned long long)letter.compressedSize));
    QCOMPARE(column(f, 1)[2], letter.dateTime.toString("MM/dd/yy"));
    // Checked by pattern because the time depends on when the archive was built: two-digit 12-hour
    // hour, minutes, lower-case am or pm.
    QVERIFY(QRegularExpression("^(0\\d|1[0-2]):[0-5]\\d[ap]m$").match(column(f, 2)[2]).hasMatch());
    QCOMPARE(f.FilesList->model()->index(2, 3).data(Qt::TextAlignmentRole).toInt() & Qt::AlignRight,
             int(Qt::AlignRight));
    QStringList headings;
    for (int i = 0; i < 8; ++i)
        headings << f.Header1->model()->headerData(i, Qt::Horizontal).toString();
    QCOMPARE(headings,
             (QStringList{"File Name", "Date", "Time", "Size", "Zipped", "%", "Path", "Disk"}));

    // An open archive enables adding, extracting and the archive comment; Delete waits for a
    // selection.
    QVERIFY(f.BtnAddFileToZip->isEnabled() && f.BtnExtractFiles->isEnabled() &&
            f.ZipCommentBtn->isEnabled());
    QVERIFY(!f.BtnDelete->isEnabled());
    selectRows(f, {2});
    // The file comment edits one entry, so it is enabled for a single selected row and disabled
    // for two; Delete works for any selection.
    QVERIFY(f.BtnDelete->isEnabled() && f.FileCommentBtn->isEnabled());
    selectRows(f, {0, 2});
    QVERIFY(f.BtnDelete->isEnabled() && !f.FileCommentBtn->isEnabled());
    QVERIFY(!f.BtnCancel->isEnabled());
    // Listing an archive writes nothing to the log.
    QCOMPARE(f.Infowin->toPlainText(), QString());
    f.reject();
}

void TstZipForm::listReadsAsShown_data()
{
    QTest::addColumn<int>("column");
    QTest::addColumn<QString>("text");

    // docs/late.txt, 3900 bytes stored as they are, last changed 2 January 2024 at 23:46.
    QTest::newRow("file name") << 0 << "late.txt";
    QTest::newRow("date") << 1 << "01/02/24";
    QTest::newRow("time") << 2 << "11:46pm";
    QTest::newRow("size") << 3 << "3900";
    QTest::newRow("zipped") << 4 << "3900";
    QTest::newRow("percent") << 5 << "0%";
    QTest::newRow("path") << 6 << "docs/";
    QTest::newRow("disk") << 7 << "1";
}

// A screen reader hears each column of the list as it is shown: the text the column lines
// up, without the padding of the fixed-width listing.
void TstZipForm::listReadsAsShown()
{
    QFETCH(int, column);
    QFETCH(QString, text);

    const QString src = m_dir->filePath("src");
    writeFile(src + "/docs/late.txt", QByteArray("Dear reader,\n").repeated(300));
    {
        QFile f(src + "/docs/late.txt");
        QVERIFY(f.open(QIODevice::ReadWrite));
        // Fixes the modification time so the Date and Time columns have known values rather than
        // the time the test ran.
        QVERIFY(f.setFileTime(QDateTime(QDate(2024, 1, 2), QTime(23, 46, 10)),
                              QFileDevice::FileModificationTime));
    }
    const QString archive = m_dir->filePath("t.zip");
    // -0 stores the bytes unchanged, which makes the Zipped and % values predictable.
    QCOMPARE(run("zip", {"-q", "-0", archive, "docs/late.txt"}, src), 0);

    test::ScreenReader reader;
    TZipForm f;
    f.show();
    QVERIFY(QTest::qWaitForWindowExposed(&f));
    f.openArchive(archive);
    // The list lays its rows out once events run, as they do before a screen reader asks.
    QApplication::processEvents();
    // The archive holds only the file; -r is not passed, so no separate folder entry is added.
    QCOMPARE(f.FilesList->model()->rowCount(), 1);
    QCOMPARE(test::shownText(f.FilesList, 0, column), text);
    QCOMPARE(test::readText(f.FilesList, 0, column), text);
    f.reject();
}

void TstZipForm::headerClickSorts_data()
{
    QTest::addColumn<int>("section");
    QTest::addColumn<QStringList>("order");
    // Sorting by file name puts the folder entry, whose name is empty, first and then the files by
    // their own names.
    QTest::newRow("File Name") << 0
                               << QStringList{"docs/", "data.bin", "docs/letter.txt", "notes.txt"};
    // Clicking Time leaves the rows in the full-name order they were listed in.
    QTest::newRow("Time does not sort")
        << 2 << QStringList{"data.bin", "docs/", "docs/letter.txt", "notes.txt"};
    // Size goes up from the folder (nothing) through the 11-byte note and the 3900-byte letter to
    // the 5000-byte data file.
    QTest::newRow("Size") << 3 << QStringList{"docs/", "notes.txt", "docs/letter.txt", "data.bin"};
    QTest::newRow("Zipped") << 4
                            << QStringList{"docs/", "notes.txt", "docs/letter.txt", "data.bin"};
    // By saving: the random data saves least and the repetitive letter saves most.
    QTest::newRow("%") << 5 << QStringList{"data.bin", "docs/", "notes.txt", "docs/letter.txt"};
    // Entries with no path come before those under docs/.
    QTest::newRow("Path") << 6 << QStringList{"data.bin", "notes.txt", "docs/", "docs/letter.txt"};
}

void TstZipForm::headerClickSorts()
{
    QFETCH(int, section);
    QFETCH(QStringList, order);
    const QString archive = makeArchive();
    TZipForm f;
    f.show();
    QVERIFY(QTest::qWaitForWindowExposed(&f));
    f.openArchive(archive);
    // Clicks 6 pixels inside the section's left edge, so the click falls in the chosen section and
    // not on the edge between two sections.
    QTest::mouseClick(
        f.Header1->viewport(), Qt::LeftButton, {},
        QPoint(f.Header1->sectionViewportPosition(section) + 6, f.Header1->height() / 2));
    QStringList got;
    for (const ZipEntry& e : f.listedEntries())
        got << e.fullName;
    QCOMPARE(got, order);
    // Sorting reorders rows; it must not add or drop any.
    QCOMPARE(column(f, 0).size(), 4);
    f.reject();
}

void TstZipForm::addDialogRules()
{
    TZipAddFilesForm d;
    d.show();
    QCOMPARE(d.windowTitle(), QString("  Vumo Zip - Add Files"));
    // The three add modes show their identifiers as item text, in this order.
    QCOMPARE(d.ZipAction->count(), 3);
    QCOMPARE(d.ZipAction->itemText(0) + d.ZipAction->itemText(1) + d.ZipAction->itemText(2),
             QString("zaUpdatezaReplacezaFreshen"));
    // The wildcard button is enabled only while the wildcard field holds text; after adding, it is
    // disabled again.
    QVERIFY(!d.AddWildCardBtn->isEnabled());
    QTest::keyClicks(d.Wildcards, "*.txt");
    QVERIFY(d.AddWildCardBtn->isEnabled());
    d.AddWildCardBtn->click();
    QCOMPARE(d.SelectedFiles->count(), 1);
    QVERIFY(!d.AddWildCardBtn->isEnabled());

    // The relative-folder option needs both "save folder info" and a root folder. Clearing "save
    // folder info" also clears the option, not just disables it.
    QVERIFY(!d.RelativeDir->isEnabled());
    d.SaveDirInfoChk->setChecked(true);
    QVERIFY(!d.RelativeDir->isEnabled()); // no root folder yet
    d.RootDir->setText(m_dir->path());
    QVERIFY(d.RelativeDir->isEnabled());
    d.RelativeDir->setChecked(true);
    d.SaveDirInfoChk->setChecked(false);
    QVERIFY(!d.RelativeDir->isChecked() && !d.RelativeDir->isEnabled());

    // Options the form does not support are disabled but still carry a tooltip.
    for (QCheckBox* b : {d.Store83Format, d.MultiMode})
        QVERIFY(!b->isEnabled() && !b->toolTip().isEmpty());
    QCOMPARE(d.Password->echoMode(), QLineEdit::Password);

    // The Delete key and a double click take entries off the list.
    d.SelectedFiles->addItem("/a/b.txt");
    // Row 0 is the *.txt wildcard added earlier, so the Delete key removes it and leaves /a/b.txt.
    d.SelectedFiles->setCurrentRow(0);
    QTest::keyClick(d.SelectedFiles, Qt::Key_Delete);
    QCOMPARE(d.SelectedFiles->count(), 1);
    QCOMPARE(d.SelectedFiles->item(0)->text(), QString("/a/b.txt"));
    const QPoint at = d.SelectedFiles->visualItemRect(d.SelectedFiles->item(0)).center();
    QTest::mouseClick(d.SelectedFiles->viewport(), Qt::LeftButton, {}, at);
    // The single click makes the item current before the double click removes it; the list is then
    // empty.
    QTest::mouseDClick(d.SelectedFiles->viewport(), Qt::LeftButton, {}, at);
    QCOMPARE(d.SelectedFiles->count(), 0);

    test::MessageRecorder boxes;
    // OK with an empty list is refused with a message, and the dialog stays open.
    d.OKBtn->click();
    QCOMPARE(boxes.texts(), QStringList{"No files selected !"});
    QVERIFY(d.isVisible());
}

void TstZipForm::newArchive_data()
{
    // chosen is the name the save dialog returns, created is the file expected on disk, and
    // existing puts an older archive at that name first.
    QTest::addColumn<QString>("chosen");
    QTest::addColumn<QString>("created");
    QTest::addColumn<bool>("existing");
    QTest::newRow("other extension becomes .zip") << "backup.txt"
                                                  << "backup.zip" << false;
    QTest::newRow("upper case .ZIP kept") << "BACKUP.ZIP"
                                          << "BACKUP.ZIP" << false;
    QTest::newRow("replaces an existing file") << "backup.zip"
                                               << "backup.zip" << true;
}

void TstZipForm::newArchive()
{
    QFETCH(QString, chosen);
    QFETCH(QString, created);
    QFETCH(bool, existing);
    const QString src = m_dir->filePath("src");
    // 4 bytes × 1000 = 4000 bytes, plus the 3-byte two.txt, gives the 4003 total the log must
    // report.
    writeFile(src + "/one.txt", QByteArray("one ").repeated(1000));
    writeFile(src + "/two.txt", "two");
    // The older archive holds only old.txt. Afterwards only one.txt and two.txt are listed, so a
    // new archive replaces the file instead of adding to it.
    if (existing) {
        writeFile(m_dir->filePath("old/old.txt"), "old");
        QCOMPARE(run("zip", {"-q", m_dir->filePath(created), "old.txt"}, m_dir->filePath("old")),
                 0);
    }
    m_newAnswer = m_dir->filePath(chosen);

    TZipForm f;
    f.show();
    test::MessageRecorder boxes;
    // Each expectation is run against the dialog of that class when it opens; done() confirms
    // every expected dialog appeared.
    Modals modals;
    modals.expect("vumo::TZipAddFilesForm", [&](QWidget* w) {
        auto* d = static_cast<TZipAddFilesForm*>(w);
        QCOMPARE(d->windowTitle(), "Vumo Zip - Add files to " + m_dir->filePath(created));
        QCOMPARE(d->RootDir->text(), m_dir->path());
        d->OKBtn->click(); // empty list: refused, dialog stays
        QVERIFY(d->isVisible());
        // The wildcard is relative to the root folder, which is the folder of the new archive; it
        // matches both text files in src.
        QTest::keyClicks(d->Wildcards, "src/*.txt");
        d->AddWildCardBtn->click();
        d->OKBtn->click();
    });
    f.NewZipBtn->click();
    QVERIFY(modals.done());
    // Only the single refused OK produced a box.
    QCOMPARE(boxes.texts(), QStringList{"No files selected !"});

    QVERIFY(QFileInfo::exists(m_dir->filePath(created)));
    // A name not ending in .zip is given that extension, so nothing is created under the name as
    // typed.
    if (!chosen.endsWith(".zip", Qt::CaseInsensitive))
        QVERIFY(!QFileInfo::exists(m_dir->filePath(chosen)));
    QCOMPARE(column(f, 0), (QStringList{"one.txt", "two.txt"}));
    QCOMPARE(f.LblZipName->text(), created);
    const QStringList log = logLines(f);
    QCOMPARE(log.mid(0, 3),
             (QStringList{" ", "Number of files to be zipped: 2", "Total bytes to process: 4003"}));
    QVERIFY(log.contains("Zipping " + src + "/one.txt"));
    const ZipEntry one = f.listedEntries()[0];
    // Each file's log line gives its name, its size, its zipped size and its saving, computed with
    // zipSavingPercent from those two sizes.
    QVERIFY(log.contains(QStringLiteral(" one.txt zipped. 4000 %1 %2%")
                             .arg(one.compressedSize)
                             .arg(zipSavingPercent(4000, one.compressedSize))));
    QCOMPARE(log.last(), QString("2 Files Zipped!"));
    // After a job the label shows its placeholder text again, both gauges return to 0, and Cancel
    // is disabled.
    QCOMPARE(f.CurrentFileLabel->text(), QString("file name"));
    QCOMPARE(f.Gauge1->value(), 0);
    QCOMPARE(f.Gauge2->value(), 0);
    QVERIFY(!f.BtnCancel->isEnabled());
    QVERIFY(f.BtnAddFileToZip->isEnabled());
    // unzip -t checks every entry; exit code 0 means the tool reads the new archive as intact.
    QCOMPARE(run("unzip", {"-tq", m_dir->filePath(created)}), 0);
    f.reject();
}

// Adds a password-protected file to an unprotected archive, then checks that the next dialog
// offers that password again.
void TstZipForm::addFiles()
{
    const QString archive = makeArchive();
    writeFile(m_dir->filePath("extra.txt"), "extra");
    TZipForm f;
    f.show();
    f.openArchive(archive);
    Modals modals;
    modals.expect("vumo::TZipAddFilesForm", [&](QWidget* w) {
        auto* d = static_cast<TZipAddFilesForm*>(w);
        QCOMPARE(d->windowTitle(), "Vumo Zip - Add files to " + archive);
        QCOMPARE(d->RootDir->text(), m_dir->path());
        d->Password->setText("added pw");
        // A relative name, resolved against the root folder, which is where extra.txt was written.
        d->SelectedFiles->addItem("extra.txt");
        d->OKBtn->click();
    });
    f.BtnAddFileToZip->click();
    QVERIFY(modals.done());
    // Only the added entry carries "+"; extra.txt sorts between docs/letter.txt and notes.txt by
    // full name.
    QCOMPARE(column(f, 0), (QStringList{"data.bin", "", "letter.txt$", "extra.txt+", "notes.txt"}));
    QCOMPARE(logLines(f).last(), QString("1 Files Zipped!"));
    // unzip needs the password for extra.txt, and exit code 0 also covers the untouched,
    // unencrypted entries.
    QCOMPARE(run("unzip", {"-tq", "-P", "added pw", archive}), 0);

    // The password is offered again by the next dialog.
    modals.expect("vumo::TZipExtractForm", [](QWidget* w) {
        auto* d = static_cast<TZipExtractForm*>(w);
        QCOMPARE(d->Password->text(), QString("added pw"));
        d->CancelBtn->click();
    });
    f.BtnExtractFiles->click();
    QVERIFY(modals.done());
    f.reject();
}

void TstZipForm::extractOverwrite_data()
{
    // Index into the Overwrite combo: 0 is Prompt, as the test checks, and 1 and 2 follow the row
    // names always and never.
    QTest::addColumn<int>("mode");
    QTest::addColumn<QStringList>("answers"); // buttons of the overwrite prompts, in order
    QTest::addColumn<QStringList>("renames"); // names the save dialog returns
    QTest::addColumn<QByteArray>("aAfter");
    QTest::addColumn<QStringList>("files");
    QTest::addColumn<QStringList>("logTail");
    QTest::addColumn<QStringList>("boxes");

    // a.txt already exists in the destination, b.txt does not, and taken.txt is there to block a
    // rename.
    const QStringList both{"a.txt", "b.txt", "taken.txt"};
    QTest::newRow("prompt, yes") << 0 << QStringList{"YesBtn"} << QStringList()
                                 << QByteArray("new a") << both << QStringList{"2 Files Unzipped"}
                                 << QStringList();
    QTest::newRow("prompt, skip") << 0 << QStringList{"SkipBtn"} << QStringList()
                                  << QByteArray("old a") << both
                                  << QStringList{"...Skipping file a.txt. Reason: Avoid Overwrite",
                                                 "Unzipping b.txt. Method -> Stored",
                                                 "1 Files Unzipped"}
                                  << QStringList();
    // Rename to taken.txt is refused with "File already exists!" and the prompt returns. An empty
    // save answer counts as cancelled and the prompt returns again. Only renamed.txt finally
    // receives the new a, leaving a.txt as it was.
    QTest::newRow("prompt, rename: taken, cancelled, then free")
        << 0 << QStringList{"RenameBtn", "RenameBtn", "RenameBtn"}
        << QStringList{"taken.txt", "", "renamed.txt"} << QByteArray("old a")
        << QStringList{"a.txt", "b.txt", "renamed.txt", "taken.txt"}
        << QStringList{"2 Files Unzipped"} << QStringList{"File already exists!"};
    // Cancel at the first prompt ends the job before any file, so b.txt is never written.
    QTest::newRow("prompt, cancel")
        << 0 << QStringList{"CancelBtn"} << QStringList() << QByteArray("old a")
        << QStringList{"a.txt", "taken.txt"} << QStringList{"Cancelled after unzipping 0 files"}
        << QStringList();
    QTest::newRow("always") << 1 << QStringList() << QStringList() << QByteArray("new a") << both
                            << QStringList{"2 Files Unzipped"} << QStringList();
    QTest::newRow("never") << 2 << QStringList() << QStringList() << QByteArray("old a") << both
                           << QStringList{"...Skipping file a.txt. Reason: Avoid Overwrite",
                                          "Unzipping b.txt. Method -> Stored", "1 Files Unzipped"}
                           << QStringList();
}

void TstZipForm::extractOverwrite()
{
    QFETCH(int, mode);
    QFETCH(QStringList, answers);
    QFETCH(QStringList, renames);
    QFETCH(QByteArray, aAfter);
    QFETCH(QStringList, files);
    QFETCH(QStringList, logTail);
    QFETCH(QStringList, boxes);

    const QString src = m_dir->filePath("src");
    writeFile(src + "/a.txt", "new a");
    writeFile(src + "/b.txt", "new b");
    const QString archive = m_dir->filePath("ab.zip");
    // Both files are 5 bytes, giving the "Total bytes to process: 10" line.
    QCOMPARE(run("zip", {"-q", archive, "a.txt", "b.txt"}, src), 0);
    const QString dest = m_dir->filePath("dest");
    writeFile(dest + "/a.txt", "old a");
    writeFile(dest + "/taken.txt", "taken");
    // An empty rename stays empty so the save hook returns nothing, the same as a cancelled save
    // dialog.
    for (const QString& r : renames)
        m_saveAnswers << (r.isEmpty() ? QString() : dest + '/' + r);

    TZipForm f;
    f.show();
    f.openArchive(archive);
    test::MessageRecorder recorder;
    Modals modals;
    modals.expect("vumo::TZipExtractForm", [&](QWidget* w) {
        auto* d = static_cast<TZipExtractForm*>(w);
        QCOMPARE(d->windowTitle(), QString("  Extract Files"));
        // With no rows selected, the dialog starts on all files and offers no choice of selected
        // ones.
        QVERIFY(d->AllFilesRadio->isChecked()); // nothing selected
        QVERIFY(!d->SelectedFilesRadio->isEnabled());
        QCOMPARE(d->DestDir->text(), m_dir->path());
        QCOMPARE(d->Overwrite->currentText(), QString("Prompt"));
        QVERIFY(d->RetainAttributesChk->isChecked());
        d->DestDir->setText(dest);
        d->Overwrite->setCurrentIndex(mode);
        d->OKBtn->click();
    });
    // One expectation per overwrite prompt, in the order the prompts appear. a is captured by
    // value because the lambda runs after the loop has moved on.
    for (const QString& a : answers)
        modals.expect("vumo::TZipOvrWriteForm", [&, a](QWidget* w) {
            QCOMPARE(w->windowTitle(), QString("  Vumo Zip"));
            QCOMPARE(child<QLabel>(w, "LblOvrWriteMsg")->text(),
                     "The file\n\"" + dest +
                         "/a.txt\"\nalready exists.\nDo you want to overwrite it?");
            // Answers the prompt by the objectName of one of its buttons.
            click(w, a.toLatin1().constData());
        });
    f.BtnExtractFiles->click();
    // Waits, with events running, until the extraction job has finished.
    QTRY_VERIFY(!f.busy());
    QVERIFY(modals.done());
    QCOMPARE(readFile(dest + "/a.txt"), aAfter);
    QCOMPARE(filesBelow(dest), files);
    if (files.contains("renamed.txt"))
        QCOMPARE(readFile(dest + "/renamed.txt"), QByteArray("new a"));
    QCOMPARE(readFile(dest + "/taken.txt"), QByteArray("taken"));
    const QStringList log = logLines(f);
    // Only the last lines are compared, as many as the row gives.
    QCOMPARE(log.mid(log.size() - logTail.size()), logTail);
    QCOMPARE(log.mid(0, 4),
             (QStringList{" ", "Number of files to be unzipped: 2", "Total bytes to process: 10",
                          "Files unzipping to: " + dest}));
    QCOMPARE(recorder.texts(), boxes);
    // After extracting, the current-file label is left empty, unlike the placeholder shown after
    // zipping.
    QCOMPARE(f.CurrentFileLabel->text(), QString());
    QCOMPARE(f.Gauge2->value(), 0);
    f.reject();
}

void TstZipForm::extractWhich_data()
{
    QTest::addColumn<QString>("radio");
    QTest::addColumn<QString>("mask");
    QTest::addColumn<bool>("recreate");
    QTest::addColumn<QStringList>("files");
    QTest::newRow("selected") << "SelectedFilesRadio"
                              << "" << false << QStringList{"letter.txt"};
    QTest::newRow("all, with folders")
        << "AllFilesRadio"
        << "" << true << QStringList{"data.bin", "docs/letter.txt", "notes.txt"};
    // The mask matches regardless of case, so *.TXT picks up both text files.
    QTest::newRow("mask") << "UseMaskRadio"
                          << "*.TXT" << false << QStringList{"letter.txt", "notes.txt"};
}

void TstZipForm::extractWhich()
{
    QFETCH(QString, radio);
    QFETCH(QString, mask);
    QFETCH(bool, recreate);
    QFETCH(QStringList, files);
    TZipForm f;
    f.show();
    f.openArchive(makeArchive());
    // Exactly one row is selected, so the extract dialog must open with the selected-files choice
    // already set.
    selectRows(f, {rowOf(f, "docs/letter.txt")});
    const QString dest = m_dir->filePath("x");
    Modals modals;
    modals.expect("vumo::TZipExtractForm", [&](QWidget* w) {
        auto* d = static_cast<TZipExtractForm*>(w);
        QVERIFY(d->SelectedFilesRadio->isChecked());
        child<QRadioButton>(w, radio.toLatin1().constData())->setChecked(true);
        if (!mask.isEmpty())
            d->ExtractMask->setText(mask);
        d->RecreateDir->setChecked(recreate);
        d->DestDir->setText(dest);
        d->OKBtn->click();
    });
    f.BtnExtractFiles->click();
    QVERIFY(modals.done());
    QCOMPARE(filesBelow(dest), files);
    // The closing log line counts the files actually written.
    QCOMPARE(logLines(f).last(), QStringLiteral("%1 Files Unzipped").arg(files.size()));
    f.reject();
}

void TstZipForm::deleteEntries_data()
{
    QTest::addColumn<bool>("useKey");
    QTest::addColumn<int>("answer");
    QTest::newRow("button, OK") << false << int(QMessageBox::Ok);
    QTest::newRow("Delete key, OK") << true << int(QMessageBox::Ok);
    QTest::newRow("button, Cancel") << false << int(QMessageBox::Cancel);
}

void TstZipForm::deleteEntries()
{
    QFETCH(bool, useKey);
    QFETCH(int, answer);
    const QString archive = makeArchive();
    TZipForm f;
    f.show();
    f.openArchive(archive);
    selectRows(f, {rowOf(f, "data.bin"), rowOf(f, "notes.txt")});
    // The recorder answers the confirmation box with the button given by the row.
    test::MessageRecorder boxes{QMessageBox::StandardButton(answer)};
    if (useKey)
        QTest::keyClick(f.FilesList, Qt::Key_Delete);
    else
        f.BtnDelete->click();
    QCOMPARE(boxes.texts(), QStringList{"Delete the highlighted file(s) from the zip file?"});
    QCOMPARE(boxes.boxes().first().kind, msg::Kind::Confirmation);
    if (answer == QMessageBox::Ok) {
        // The folder entry and the commented letter remain, and the log holds exactly one line per
        // removed entry.
        QCOMPARE(column(f, 0), (QStringList{"", "letter.txt$"}));
        QCOMPARE(f.LblNumOfFiles->text(), QString("2 files"));
        QCOMPARE(logLines(f), (QStringList{"Removing: data.bin", "Removing: notes.txt"}));
        // The deleted rows took the selection with them, so Delete is disabled again.
        QVERIFY(!f.BtnDelete->isEnabled());
        QCOMPARE(run("unzip", {"-tq", archive}), 0);
    } else {
        // Cancel leaves all four entries in place.
        QCOMPARE(f.listedEntries().size(), 4);
    }
    f.reject();
}

void TstZipForm::comments()
{
    const QString archive = makeArchive();
    // -z reads the archive comment from standard input.
    run("zip", {"-z", archive}, {}, "first line\nlast line\n");
    TZipForm f;
    f.show();
    f.openArchive(archive);
    Modals modals;
    modals.expect("vumo::TZipCommentForm", [&](QWidget* w) {
        auto* d = static_cast<TZipCommentForm*>(w);
        QCOMPARE(d->windowTitle(), QString("Edit Zip Comment for t.zip"));
        // The trailing newline of the comment is not part of the text shown.
        QCOMPARE(d->text(), QString("first line\nlast line"));
        QCOMPARE(d->focusWidget(), d->CommentMemo);
        // The cursor starts at the end, so typing appends. Tab is inserted as a character instead
        // of moving focus, which gives "last line\tadded".
        QVERIFY(d->CommentMemo->textCursor().atEnd());
        QTest::keyClick(d->CommentMemo, Qt::Key_Tab); // tabs are text here
        QTest::keyClicks(d->CommentMemo, "added");
        d->OKBtn->click();
    });
    f.ZipCommentBtn->click();
    QVERIFY(modals.done());
    // A separate ZipArchive reads the file on disk, proving the comment was written and not only
    // shown.
    ZipArchive check;
    QCOMPARE(check.open(archive), ZipArchive::OpenStatus::Ok);
    QCOMPARE(check.archiveComment(), QString("first line\nlast line\tadded"));

    selectRows(f, {rowOf(f, "notes.txt")});
    modals.expect("vumo::TZipCommentForm", [&](QWidget* w) {
        auto* d = static_cast<TZipCommentForm*>(w);
        QCOMPARE(d->windowTitle(), QString("Edit File Comment for notes.txt"));
        // notes.txt had no comment, so the editor starts empty.
        QCOMPARE(d->text(), QString());
        d->setText("a note on notes");
        d->OKBtn->click();
    });
    f.FileCommentBtn->click();
    QVERIFY(modals.done());
    QCOMPARE(f.listedEntries()[rowOf(f, "notes.txt")].comment, QString("a note on notes"));
    // The "$" mark appears once the entry has a comment.
    QVERIFY(column(f, 0).contains("notes.txt$"));
    QCOMPARE(run("unzip", {"-tq", archive}), 0);
    f.reject();
}

void TstZipForm::viewEntries()
{
    const QString archive = makeArchive();
    QStringList viewed;
    {
        TZipForm f;
        f.show();
        QVERIFY(QTest::qWaitForWindowExposed(&f));
        f.openArchive(archive);
        // A single click selects the row before the double click opens it, as with a user.
        auto dblClick = [&f](const QString& name) {
            const QModelIndex i = f.FilesList->model()->index(rowOf(f, name), 0);
            const QPoint at = f.FilesList->visualRect(i).center();
            QTest::mouseClick(f.FilesList->viewport(), Qt::LeftButton, {}, at);
            QTest::mouseDClick(f.FilesList->viewport(), Qt::LeftButton, {}, at);
        };
        dblClick("docs/letter.txt");
        dblClick("notes.txt");
        // Each double click hands one extracted copy to the open hook.
        QCOMPARE(m_opened.size(), 2);
        QCOMPARE(f.viewedFiles(), m_opened);
        for (const QString& p : m_opened) {
            QVERIFY(QFileInfo::exists(p));
            // A private folder of its own, never a shared name in the temporary folder.
            QVERIFY(QFileInfo(p).path() != QDir::tempPath());
            // Mode 0700 means only the owner may read, write or enter the folder that holds the
            // copies.
            struct stat st;
            QCOMPARE(::stat(QFile::encodeName(QFileInfo(p).path()).constData(), &st), 0);
            QCOMPARE(st.st_mode & 0777, 0700u);
        }
        // The second copy opened is notes.txt, with its exact content.
        QCOMPARE(readFile(m_opened[1]), QByteArray("short note\n"));
        // Opening another archive deletes the viewed copies.
        f.openArchive(archive);
        for (const QString& p : m_opened)
            QVERIFY(!QFileInfo::exists(p));
        QVERIFY(f.viewedFiles().isEmpty());

        // The open hook now reports failure, as when no program is tied to the file's extension.
        m_openSucceeds = false;
        test::MessageRecorder boxes;
        dblClick("data.bin");
        QCOMPARE(boxes.texts(), QStringList{"No program associated with this file's extension"});
        dblClick("notes.txt");
        viewed = f.viewedFiles();
        // The copy whose opening failed is still tracked, along with the notes copy, so both are
        // deleted later.
        QCOMPARE(viewed.size(), 2);
        f.reject(); // closing deletes them too
        for (const QString& p : viewed)
            QVERIFY(!QFileInfo::exists(p));
    }
    // Once the form is gone, the folder that held the copies has been removed too.
    QVERIFY(!QFileInfo::exists(QFileInfo(viewed.first()).path()));
}

void TstZipForm::badPassword_data()
{
    QTest::addColumn<bool>("retry");
    QTest::newRow("right password given") << true;
    QTest::newRow("cancelled") << false;
}

void TstZipForm::badPassword()
{
    QFETCH(bool, retry);
    const QString src = m_dir->filePath("src");
    writeFile(src + "/secret.txt", "top secret");
    const QString archive = m_dir->filePath("s.zip");
    QCOMPARE(run("zip", {"-q", "-P", "right", archive, "secret.txt"}, src), 0);
    const QString dest = m_dir->filePath("out");
    // A password this archive refuses, taken from the helper; the test cannot go on without one.
    const QString wrong = refusedPassword(archive);
    QVERIFY(!wrong.isEmpty());

    TZipForm f;
    f.show();
    f.openArchive(archive);
    test::MessageRecorder boxes;
    Modals modals;
    modals.expect("vumo::TZipExtractForm", [&](QWidget* w) {
        auto* d = static_cast<TZipExtractForm*>(w);
        d->Password->setText(wrong);
        d->DestDir->setText(dest);
        d->OKBtn->click();
    });
    // A refused password leads to a question asking for a new one, with hidden input.
    modals.expect("QInputDialog", [&](QWidget* w) {
        auto* d = static_cast<QInputDialog*>(w);
        QCOMPARE(d->windowTitle(), QString("Wrong Password for secret.txt"));
        QCOMPARE(d->labelText(), QString("Enter new password, or Cancel to skip this file"));
        QCOMPARE(d->textEchoMode(), QLineEdit::Password);
        if (retry) {
            d->setTextValue("right");
            d->accept();
        } else {
            d->reject();
        }
    });
    f.BtnExtractFiles->click();
    QVERIFY(modals.done());
    // Given the right password, the file is extracted with no message box. Cancelling skips the
    // file with an error box and log lines, and leaves the destination empty.
    if (retry) {
        QCOMPARE(readFile(dest + "/secret.txt"), QByteArray("top secret"));
        QCOMPARE(boxes.texts(), QStringList());
        QCOMPARE(logLines(f).last(), QString("1 Files Unzipped"));
    } else {
        QCOMPARE(boxes.texts(), QStringList{"Invalid Password for file secret.txt"});
        QCOMPARE(boxes.boxes().first().title, QString("Password Error"));
        QCOMPARE(boxes.boxes().first().kind, msg::Kind::Error);
        const QStringList log = logLines(f);
        QCOMPARE(log.mid(log.size() - 3),
                 (QStringList{"...Invalid password for file secret.txt",
                              "...Skipping file secret.txt. Reason: Bad Password",
                              "No Files Unzipped!"}));
        QCOMPARE(filesBelow(dest), QStringList());
    }
    f.reject();
}

void TstZipForm::badCrc()
{
    const QString src = m_dir->filePath("src");
    writeFile(src + "/fox.txt", "The quick brown fox jumps over the lazy dog");
    const QString archive = m_dir->filePath("c.zip");
    // -0 stores the text as it is, so the word can be found in the archive's bytes.
    QCOMPARE(run("zip", {"-q", "-0", archive, "fox.txt"}, src), 0);
    QByteArray bytes = readFile(archive);
    const qsizetype at = bytes.indexOf("quick");
    QVERIFY(at > 0);
    // Changes the data without touching the stored CRC, so extraction computes a different value.
    bytes[at] = 'Q';
    writeFile(archive, bytes);

    TZipForm f;
    f.show();
    f.openArchive(archive);
    // The CRC as read from the archive when it is listed.
    const quint32 stored = f.listedEntries().first().crc;
    test::MessageRecorder boxes;
    Modals modals;
    modals.expect("vumo::TZipExtractForm", [&](QWidget* w) {
        static_cast<TZipExtractForm*>(w)->DestDir->setText(m_dir->filePath("out"));
        static_cast<TZipExtractForm*>(w)->OKBtn->click();
    });
    f.BtnExtractFiles->click();
    QVERIFY(modals.done());
    QCOMPARE(boxes.texts(), QStringList{"Bad CRC for file fox.txt"});
    QCOMPARE(boxes.boxes().first().title, QString("CRC Error"));
    const QStringList log = logLines(f);
    // The last four log lines are: bad CRC, stored CRC, calculated CRC, and the summary.
    QCOMPARE(log.mid(log.size() - 4, 2),
             (QStringList{"...Bad CRC for file fox.txt",
                          QStringLiteral("......Stored CRC is     %1").arg(stored)}));
    QVERIFY(log[log.size() - 2].startsWith("......Calculated CRC is "));
    // The calculated CRC is shown and must differ from the stored one.
    QVERIFY(log[log.size() - 2] != QStringLiteral("......Calculated CRC is %1").arg(stored));
    QCOMPARE(log.last(), QString("No Files Unzipped!"));
    f.reject();
}

void TstZipForm::damagedArchive_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<int>("answer");
    // The boxes expected after the "not complete" warning that every row gets first.
    QTest::addColumn<QStringList>("boxes"); // after the first
    QTest::addColumn<int>("listed");
    QTest::newRow("damaged, OK reads it")
        << "damaged" << int(QMessageBox::Ok) << QStringList() << 4;
    QTest::newRow("damaged, Cancel gives up")
        << "damaged" << int(QMessageBox::Cancel) << QStringList() << 0;
    // Half a file lacks the central directory at the end, so nothing can be read and a second box
    // names the reason.
    QTest::newRow("truncated, nothing readable")
        << "truncated" << int(QMessageBox::Ok)
        << QStringList{"Nothing could be read from t.zip.\nReason: Not a zip archive"} << 0;
}

void TstZipForm::damagedArchive()
{
    QFETCH(QString, kind);
    QFETCH(int, answer);
    QFETCH(QStringList, boxes);
    QFETCH(int, listed);
    const QString archive = makeArchive();
    QByteArray bytes = readFile(archive);
    if (kind == "truncated") {
        // Cutting the file in half removes its end, where the zip format keeps the central
        // directory.
        bytes.truncate(bytes.size() / 2);
    } else {
        // Alters one byte of the first place the name appears in the file.
        const qsizetype at = bytes.indexOf("notes.txt"); // in its local header
        bytes[at] = 'N';
    }
    writeFile(archive, bytes);

    TZipForm f;
    f.show();
    // The recorder answers the first box with the row's button.
    test::MessageRecorder recorder{QMessageBox::StandardButton(answer)};
    f.openArchive(archive);
    QStringList expected{"This zip file is not complete.  It may be part of a\n"
                         "muliple part zip file.  If so, press CANCEL, then insert\n"
                         "the last disk of the disk set and try again.\n"
                         "If you think it may be a corrupted zip file, press OK and\n"
                         "an attempt will be made to read as much of the zip file as possible."};
    QCOMPARE(recorder.texts(), expected + boxes);
    QCOMPARE(recorder.boxes().first().kind, msg::Kind::Error);
    QCOMPARE(f.listedEntries().size(), listed);
    // Extract is enabled only when at least one entry was listed.
    QCOMPARE(f.BtnExtractFiles->isEnabled(), listed > 0);
    f.reject();
}

void TstZipForm::cancelLongJob()
{
    const QString src = m_dir->filePath("src");
    // 48 << 20 = 50,331,648 random bytes. Random data does not compress, so zipping takes long
    // enough for the gauge to move before Cancel.
    QByteArray big(48 << 20, '\0');
    QRandomGenerator(9).fillRange(reinterpret_cast<quint32*>(big.data()), big.size() / 4);
    writeFile(src + "/big.bin", big);
    // Frees the buffer once the file is written.
    big.clear();
    m_newAnswer = m_dir->filePath("big.zip");

    TZipForm f;
    f.show();
    Modals modals;
    modals.expect("vumo::TZipAddFilesForm", [&](QWidget* w) {
        auto* d = static_cast<TZipAddFilesForm*>(w);
        d->SelectedFiles->addItem(src + "/big.bin");
        d->OKBtn->click();
    });
    // While the job runs the window keeps working: the gauge moves and Cancel answers.
    int gaugeSeen = 0;
    // Fires every 5 ms while the job runs and ignores ticks until the gauge shows progress. It
    // clicks Cancel once the gauge reaches 5 and Cancel is usable.
    QTimer watcher;
    watcher.setInterval(5);
    connect(&watcher, &QTimer::timeout, &f, [&] {
        if (!f.busy() || f.Gauge1->value() == 0)
            return;
        QCOMPARE(f.CurrentFileLabel->text(), QString("big.bin"));
        gaugeSeen = qMax(gaugeSeen, f.Gauge1->value());
        if (gaugeSeen >= 5 && f.BtnCancel->isEnabled())
            f.BtnCancel->click();
    });
    watcher.start();
    // The checks that follow run as soon as the click returns, so the job has ended by then.
    f.NewZipBtn->click();
    watcher.stop();
    // A gauge of at least 5 but below 100 shows Cancel came after some progress and before the
    // end.
    QVERIFY2(gaugeSeen >= 5 && gaugeSeen < 100, qPrintable(QString::number(gaugeSeen)));
    const QStringList log = logLines(f);
    QCOMPARE(log.mid(log.size() - 2),
             (QStringList{"Zipping cancelled; the zip file was left as it was.",
                          "No files were Zipped!"}));
    // Cancelling leaves no archive and no stray file in the folder; src is a folder, so the file
    // filter skips it.
    QVERIFY(!QFileInfo::exists(m_dir->filePath("big.zip")));
    QCOMPARE(QDir(m_dir->path()).entryList(QDir::Files | QDir::Hidden), QStringList());
    QVERIFY(!f.BtnCancel->isEnabled());
    f.reject();
}

// Starts a session on a fresh store and opens the zip window twice: first from the utilities
// page's button, then from the tray menu item.
void TstZipForm::mainWindowOpensIt()
{
    const QString folder = m_dir->path() + '/';
    Store::createFresh(folder + "Data");
    test::MessageRecorder boxes;
    VumoSession s(folder);
    QVERIFY(s.start());
    UtilitiesPage* utils = showPage<UtilitiesPage>(s.form);
    QVERIFY(utils->BtnZip->isEnabled());
    QAction* tray = trayAction(s.dm->TrayMenu, "TrayZip");
    QVERIFY(tray && tray->isEnabled());

    for (int via = 0; via < 2; ++via) {
        Modals modals;
        modals.expect("vumo::TZipForm", [&](QWidget* w) {
            auto* z = static_cast<TZipForm*>(w);
            QCOMPARE(z->windowTitle(), QString("    Vumo Zip"));
            // The exit button uses the same icon as the main window's exit button, compared by
            // cache key.
            QCOMPARE(z->BtnExit->icon().cacheKey(), s.form->ui.MnBtnExit->icon().cacheKey());
            // A window opened from the main window starts with no archive open.
            QVERIFY(z->listedEntries().isEmpty());
            z->BtnExit->click();
        });
        if (via == 0)
            utils->BtnZip->click();
        else
            tray->trigger();
        QVERIFY(modals.done());
    }
}

// Creates the application and runs each private slot in order, with init() before it and cleanup()
// after it.
QTEST_MAIN(TstZipForm)
#include "tst_zipform.moc"
