/*
 * Builds the Qt dialogs that gather zip settings and answers: the add-files form, the extract
 * form, the overwrite prompt and the comment editor. It also builds the ZipDesktop set of
 * file-chooser and file-opening hooks that the forms call instead of calling QFileDialog directly.
 * Each form builds its widgets inside TGradientForm's client area in its constructor, names them
 * through named() and wires their signals there. setOptions() or setup() fills the widgets from a
 * ZipAddOptions or ZipExtractOptions before the dialog runs, and options() reads them back into a
 * fresh struct afterwards. The combo boxes map to the option enums purely by item position.
 */
#include "utilities/zipdialogs.h"

#include "core/messages.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDesktopServices>
#include <QDir>
#include <QFileDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>

namespace vumo
{

namespace
{

// Sets the object name and, only for a non-empty hint, uses the hint as both tooltip and
// accessible description. It returns the same pointer with its own type W, so a call can wrap a
// `new` expression directly in a member assignment.
template <class W> W* named(W* w, const char* name, const QString& hint = {})
{
    w->setObjectName(QLatin1String(name));
    if (!hint.isEmpty()) {
        w->setToolTip(hint);
        w->setAccessibleDescription(hint);
    }
    return w;
}

// The two buttons are written back through the reference parameters, which is how the calling
// form's OKBtn and CancelBtn members get set. The returned layout has no parent until the caller
// adds it. The stretch pushes both buttons to the right, and making OK the default lets Enter
// accept the dialog.
QHBoxLayout* okCancelRow(QPushButton*& ok, QPushButton*& cancel, QWidget* parent)
{
    ok = named(new QPushButton(QStringLiteral("OK"), parent), "OKBtn");
    cancel = named(new QPushButton(QStringLiteral("Cancel"), parent), "CancelBtn");
    ok->setDefault(true);
    auto* row = new QHBoxLayout;
    row->addStretch(1);
    row->addWidget(ok);
    row->addWidget(cancel);
    return row;
}

// Builds the hooks on Qt's own dialogs. The filter string is captured by value, so each lambda
// keeps its own copy after this function returns.
ZipDesktop realDesktop()
{
    ZipDesktop d;
    const QString zips = QStringLiteral("Zip files (*.zip *.ZIP);;All files (*)");
    d.openArchive = [zips](QWidget* p, const QString& caption, const QString& dir) {
        return QFileDialog::getOpenFileName(p, caption, dir, zips);
    };
    // A save-mode dialog, because the new archive's file does not exist yet; replacing an
    // existing file is what "new" asks for, so the dialog does not ask again.
    d.newArchive = [zips](QWidget* p, const QString& caption, const QString& dir) {
        return QFileDialog::getSaveFileName(p, caption, dir, zips, nullptr,
                                            QFileDialog::DontConfirmOverwrite);
    };
    // This picker has no file filter and, like the new-archive picker, does not confirm replacing
    // an existing file.
    d.saveAs = [](QWidget* p, const QString& caption, const QString& proposed) {
        return QFileDialog::getSaveFileName(p, caption, proposed, QString(), nullptr,
                                            QFileDialog::DontConfirmOverwrite);
    };
    d.chooseFiles = [](QWidget* p, const QString& caption, const QString& dir) {
        return QFileDialog::getOpenFileNames(p, caption, dir);
    };
    d.chooseFolder = [](QWidget* p, const QString& caption, const QString& dir) {
        return QFileDialog::getExistingDirectory(p, caption, dir);
    };
    // Returns whether the desktop accepted the URL, not whether the file actually opened.
    d.openFile = [](const QString& path) {
        return QDesktopServices::openUrl(QUrl::fromLocalFile(path));
    };
    return d;
}

} // namespace

// The static is built on the first call only, and C++ makes that initialisation thread-safe. A
// reference is returned, so hooks assigned through it are seen by every later caller.
ZipDesktop& ZipDesktop::instance()
{
    static ZipDesktop d = realDesktop();
    return d;
}

void ZipDesktop::reset()
{
    // Whatever hooks were assigned earlier are replaced by a fresh set of the Qt dialog ones.
    instance() = realDesktop();
}

// ---------------------------------------------------------------------------------------

TZipAddFilesForm::TZipAddFilesForm(QWidget* parent) : TGradientForm(parent)
{
    setObjectName(QStringLiteral("TZipAddFilesForm"));
    setCaption(QStringLiteral("  Vumo Zip - Add Files"));
    QWidget* c = clientArea();

    auto* select =
        named(new QGroupBox(QStringLiteral("Select files and add wildcards"), c), "SelectGroup");
    SelectFilesBtn =
        named(new QPushButton(QStringLiteral("Select Files..."), select), "SelectFilesBtn",
              QStringLiteral("Add files and/or wildcards to list.  You may repeat this."));
    Wildcards = named(new QLineEdit(select), "Wildcards",
                      QStringLiteral("Add wildcards here, one at a time, and click the button."));
    AddWildCardBtn = named(new QPushButton(QStringLiteral("Add"), select), "AddWildCardBtn",
                           QStringLiteral("Add manually added files/wildcards to list"));
    SelectedFiles = named(new QListWidget(select), "SelectedFiles");
    auto* sl = new QGridLayout(select);
    sl->addWidget(SelectFilesBtn, 0, 0);
    sl->addWidget(Wildcards, 1, 0);
    sl->addWidget(AddWildCardBtn, 1, 1);
    sl->addWidget(SelectedFiles, 2, 0, 1, 2);

    auto* rootBox =
        named(new QGroupBox(QStringLiteral("Root Directory for wildcards without pathnames"), c),
              "RootGroup");
    RootDir = named(new QLineEdit(rootBox), "RootDir");
    RootDir->setReadOnly(true);
    RootDirBtn = named(new QToolButton(rootBox), "RootDirBtn",
                       QStringLiteral("Specify path for wildcards without paths"));
    RootDirBtn->setText(QStringLiteral("..."));
    RootDirBtn->setAccessibleName(RootDirBtn->toolTip());
    RelativeDir =
        named(new QCheckBox(QStringLiteral("Save Relative Dir Info"), rootBox), "RelativeDir");
    auto* rl = new QGridLayout(rootBox);
    rl->addWidget(RootDir, 0, 0);
    rl->addWidget(RootDirBtn, 0, 1);
    rl->addWidget(RelativeDir, 1, 0, 1, 2);

    RecurseChk = named(new QCheckBox(QStringLiteral("Recurse Folders"), c), "RecurseChk");
    SaveDirInfoChk = named(new QCheckBox(QStringLiteral("Save Folder Info"), c), "SaveDirInfoChk",
                           QStringLiteral("Save directory info with filenames"));
    Store83Format =
        named(new QCheckBox(QStringLiteral("Save as DOS 8.3 filenames"), c), "Store83Format",
              QStringLiteral("Not available: file names here have no DOS 8.3 short form."));
    MultiMode = named(new QCheckBox(QStringLiteral("Span Disks"), c), "MultiMode",
                      QStringLiteral("Not available: the zip engine cannot write or read "
                                     "archives spanned over several disks."));
    // These two boxes are shown but never enabled, with the tooltips giving the reason; options()
    // does not read them.
    Store83Format->setEnabled(false);
    MultiMode->setEnabled(false);

    auto* pwLabel = named(new QLabel(QStringLiteral("Password:"), c), "LblPassword");
    Password = named(new QLineEdit(c), "Password",
                     QStringLiteral("Files will be encrypted and protected with this passowrd"));
    Password->setEchoMode(QLineEdit::Password);
    pwLabel->setBuddy(Password);
    auto* actLabel = named(new QLabel(QStringLiteral("Zip Action"), c), "LblZipAction");
    ZipAction = named(new QComboBox(c), "ZipAction");
    // The item order must match ZipAddAction (Update, Replace, Freshen), because setOptions() and
    // options() convert between combo index and enum with a plain cast.
    ZipAction->addItems(
        {QStringLiteral("zaUpdate"), QStringLiteral("zaReplace"), QStringLiteral("zaFreshen")});
    actLabel->setBuddy(ZipAction);

    auto* opts = new QGridLayout;
    opts->addWidget(RecurseChk, 0, 0);
    opts->addWidget(SaveDirInfoChk, 0, 1);
    opts->addWidget(Store83Format, 1, 0);
    opts->addWidget(MultiMode, 1, 1);
    opts->addWidget(pwLabel, 2, 0);
    opts->addWidget(Password, 2, 1);
    opts->addWidget(actLabel, 3, 0);
    opts->addWidget(ZipAction, 3, 1);

    auto* lay = new QVBoxLayout(c);
    lay->addWidget(select, 1);
    lay->addWidget(rootBox);
    lay->addLayout(opts);
    lay->addLayout(okCancelRow(OKBtn, CancelBtn, c));
    resize(460, 520);

    connect(SelectFilesBtn, &QPushButton::clicked, this, &TZipAddFilesForm::SelectFilesBtnClick);
    connect(AddWildCardBtn, &QPushButton::clicked, this, &TZipAddFilesForm::AddWildCardBtnClick);
    // Add is enabled only while the wildcard field holds text. The Enter handler checks the same
    // state, so pressing Enter on an empty field does nothing.
    connect(Wildcards, &QLineEdit::textChanged, this,
            [this](const QString& t) { AddWildCardBtn->setEnabled(!t.isEmpty()); });
    connect(Wildcards, &QLineEdit::returnPressed, this, [this] {
        if (AddWildCardBtn->isEnabled())
            AddWildCardBtnClick();
    });
    connect(RootDirBtn, &QToolButton::clicked, this, &TZipAddFilesForm::RootDirBtnClick);
    connect(RootDir, &QLineEdit::textChanged, this, &TZipAddFilesForm::updateRelativeDir);
    // Turning off stored folder info also unchecks the relative option, so options() cannot report
    // relative paths without stored paths; updateRelativeDir() then disables it.
    connect(SaveDirInfoChk, &QCheckBox::toggled, this, [this](bool on) {
        if (!on)
            RelativeDir->setChecked(false);
        updateRelativeDir();
    });
    // Deleting a QListWidgetItem takes it out of its list, so a double-click removes that entry.
    connect(SelectedFiles, &QListWidget::itemDoubleClicked, this,
            [this](QListWidgetItem* item) { delete item; });
    // Lets eventFilter() see key presses on the list, so Delete can remove the current entry.
    SelectedFiles->installEventFilter(this);
    connect(OKBtn, &QPushButton::clicked, this, &TZipAddFilesForm::OKBtnClick);
    connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);
    AddWildCardBtn->setEnabled(false);
    updateRelativeDir();
}

void TZipAddFilesForm::setOptions(const ZipAddOptions& o)
{
    SelectedFiles->clear();
    for (const QString& f : o.files)
        addToList(f);
    RootDir->setText(o.rootDir);
    RecurseChk->setChecked(o.recurse);
    SaveDirInfoChk->setChecked(o.storePaths);
    // The enabled state is refreshed from the new root folder and storePaths before relativePaths
    // is applied, so relativePaths sticks only when it can apply. For example, storePaths false
    // with relativePaths true leaves the box unchecked.
    updateRelativeDir();
    RelativeDir->setChecked(o.relativePaths && RelativeDir->isEnabled());
    Password->setText(o.password);
    // Relies on ZipAddAction's order matching the combo items.
    ZipAction->setCurrentIndex(int(o.action));
}

ZipAddOptions TZipAddFilesForm::options() const
{
    ZipAddOptions o;
    for (int i = 0; i < SelectedFiles->count(); ++i)
        o.files << SelectedFiles->item(i)->text();
    o.rootDir = RootDir->text();
    o.recurse = RecurseChk->isChecked();
    o.storePaths = SaveDirInfoChk->isChecked();
    o.relativePaths = RelativeDir->isChecked();
    o.password = Password->text();
    o.action = ZipAddAction(ZipAction->currentIndex());
    return o;
}

void TZipAddFilesForm::showEvent(QShowEvent* e)
{
    TGradientForm::showEvent(e);
    // The button is reset to disabled on every show and is enabled again only by the next edit of
    // the wildcard field.
    AddWildCardBtn->setEnabled(false);
}

bool TZipAddFilesForm::eventFilter(QObject* o, QEvent* e)
{
    // Delete on the list removes its current item. With no current item, the pointer is null and
    // deleting null does nothing. Returning true consumes the key; every other event goes on to
    // the base class.
    if (o == SelectedFiles && e->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent*>(e)->key() == Qt::Key_Delete) {
        delete SelectedFiles->currentItem();
        return true;
    }
    return TGradientForm::eventFilter(o, e);
}

void TZipAddFilesForm::addToList(const QString& item)
{
    // Empty strings and exact, case-sensitive duplicates are dropped, so "*.txt" and "*.TXT" are
    // both kept. Because setOptions() goes through here too, its files may come back shorter from
    // options().
    if (!item.isEmpty() && SelectedFiles->findItems(item, Qt::MatchExactly).isEmpty())
        SelectedFiles->addItem(item);
}

void TZipAddFilesForm::updateRelativeDir()
{
    // Relative folder info is offered only when there is both a root folder and stored folder
    // info.
    const bool can = !RootDir->text().isEmpty() && SaveDirInfoChk->isChecked();
    RelativeDir->setEnabled(can);
}

void TZipAddFilesForm::SelectFilesBtnClick()
{
    // The chooser starts in the root folder, or in the home folder when none is set. A cancelled
    // chooser returns an empty list, which adds nothing.
    const QString dir = RootDir->text().isEmpty() ? QDir::homePath() : RootDir->text();
    for (const QString& f :
         ZipDesktop::instance().chooseFiles(this, QStringLiteral("Vumo Zip - Select files"), dir))
        addToList(f);
}

void TZipAddFilesForm::AddWildCardBtnClick()
{
    // Surrounding spaces are trimmed, so a space-only entry becomes empty and addToList() drops
    // it; the field is cleared either way.
    addToList(Wildcards->text().trimmed());
    Wildcards->clear();
}

void TZipAddFilesForm::RootDirBtnClick()
{
    const QString dir = ZipDesktop::instance().chooseFolder(
        this, QStringLiteral("Specify path for wildcards without paths"),
        RootDir->text().isEmpty() ? QDir::homePath() : RootDir->text());
    // A cancelled chooser returns an empty string, which keeps the old root folder.
    if (!dir.isEmpty())
        RootDir->setText(dir);
}

void TZipAddFilesForm::OKBtnClick()
{
    // An empty list is refused with a beep and a message, and the dialog stays open.
    if (SelectedFiles->count() == 0) {
        QApplication::beep();
        msg::message(this, QStringLiteral("No files selected !"));
        return;
    }
    accept();
}

// ---------------------------------------------------------------------------------------

TZipExtractForm::TZipExtractForm(QWidget* parent) : TGradientForm(parent)
{
    setObjectName(QStringLiteral("TZipExtractForm"));
    setCaption(QStringLiteral("  Extract Files"));
    QWidget* c = clientArea();

    auto* files = named(new QGroupBox(QStringLiteral("Files To Extract"), c), "FilesGroup");
    SelectedFilesRadio =
        named(new QRadioButton(QStringLiteral("Selected Files"), files), "SelectedFilesRadio");
    AllFilesRadio = named(new QRadioButton(QStringLiteral("All Files"), files), "AllFilesRadio");
    UseMaskRadio = named(new QRadioButton(QStringLiteral("Use Mask"), files), "UseMaskRadio");
    // Starts with a mask that matches every name containing a dot.
    ExtractMask = named(new QLineEdit(QStringLiteral("*.*"), files), "ExtractMask");
    auto* fl = new QGridLayout(files);
    fl->addWidget(SelectedFilesRadio, 0, 0);
    fl->addWidget(AllFilesRadio, 1, 0);
    fl->addWidget(UseMaskRadio, 2, 0);
    fl->addWidget(ExtractMask, 2, 1);

    auto* to = named(new QGroupBox(QStringLiteral("Extract to:"), c), "DestGroup");
    DestDir = named(new QLineEdit(to), "DestDir");
    DestDirBtn = named(new QToolButton(to), "DestDirBtn", QStringLiteral("Choose a folder"));
    DestDirBtn->setText(QStringLiteral("..."));
    DestDirBtn->setAccessibleName(DestDirBtn->toolTip());
    auto* tl = new QHBoxLayout(to);
    tl->addWidget(DestDir, 1);
    tl->addWidget(DestDirBtn);

    auto* options = named(new QGroupBox(QStringLiteral("Options"), c), "OptionsGroup");
    auto* owLabel = named(new QLabel(QStringLiteral("Overwrite:"), options), "LblOverwrite");
    Overwrite = named(new QComboBox(options), "Overwrite");
    // The item order must match ZipOverwrite (Prompt, Always, Never), because setup() and
    // options() cast between index and enum.
    Overwrite->addItems(
        {QStringLiteral("Prompt"), QStringLiteral("Always"), QStringLiteral("Never")});
    owLabel->setBuddy(Overwrite);
    auto* pwLabel = named(new QLabel(QStringLiteral("Password:"), options), "LblPassword");
    Password = named(new QLineEdit(options), "Password");
    Password->setEchoMode(QLineEdit::Password);
    pwLabel->setBuddy(Password);
    RecreateDir = named(new QCheckBox(QStringLiteral("Recreate Original Directories"), options),
                        "RecreateDir");
    RetainAttributesChk =
        named(new QCheckBox(QStringLiteral("Retain Original Attributes"), options),
              "RetainAttributesChk");
    // Starts checked, matching the default retainAttributes of ZipExtractOptions.
    RetainAttributesChk->setChecked(true);
    auto* ol = new QGridLayout(options);
    ol->addWidget(owLabel, 0, 0);
    ol->addWidget(Overwrite, 0, 1);
    ol->addWidget(pwLabel, 1, 0);
    ol->addWidget(Password, 1, 1);
    ol->addWidget(RecreateDir, 2, 0, 1, 2);
    ol->addWidget(RetainAttributesChk, 3, 0, 1, 2);

    auto* lay = new QVBoxLayout(c);
    lay->addWidget(files);
    lay->addWidget(to);
    lay->addWidget(options);
    lay->addLayout(okCancelRow(OKBtn, CancelBtn, c));
    resize(400, 380);

    connect(DestDirBtn, &QToolButton::clicked, this, [this] {
        const QString dir = ZipDesktop::instance().chooseFolder(this, QStringLiteral("Extract to:"),
                                                                DestDir->text());
        if (!dir.isEmpty())
            DestDir->setText(dir);
    });
    // OK accepts without checking the destination; an empty folder name passes through in
    // options().
    connect(OKBtn, &QPushButton::clicked, this, &QDialog::accept);
    connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);
}

void TZipExtractForm::setup(const ZipExtractOptions& o, bool haveSelection)
{
    // Without a selection, the Selected radio button is disabled and All is checked instead. Radio
    // buttons in the same group box are auto-exclusive, so checking one unchecks the others.
    SelectedFilesRadio->setEnabled(haveSelection);
    (haveSelection ? SelectedFilesRadio : AllFilesRadio)->setChecked(true);
    DestDir->setText(o.destination);
    Overwrite->setCurrentIndex(int(o.overwrite));
    RecreateDir->setChecked(o.recreateDirs);
    RetainAttributesChk->setChecked(o.retainAttributes);
    Password->setText(o.password);
}

ZipExtractOptions TZipExtractForm::options() const
{
    // The indexes are never filled here. As returned, both Selected and All leave indexes and mask
    // empty, which the options treat as every entry until the indexes are filled in.
    ZipExtractOptions o;
    o.destination = DestDir->text();
    o.overwrite = ZipOverwrite(Overwrite->currentIndex());
    o.recreateDirs = RecreateDir->isChecked();
    o.retainAttributes = RetainAttributesChk->isChecked();
    o.password = Password->text();
    // The mask is taken only in Mask mode. An empty mask text therefore also means all entries.
    if (which() == Which::Mask)
        o.mask = ExtractMask->text();
    return o;
}

TZipExtractForm::Which TZipExtractForm::which() const
{
    // Selected wins when checked; otherwise Mask or, failing both, All.
    if (SelectedFilesRadio->isChecked())
        return Which::Selected;
    return UseMaskRadio->isChecked() ? Which::Mask : Which::All;
}

// ---------------------------------------------------------------------------------------

TZipOvrWriteForm::TZipOvrWriteForm(QWidget* parent) : TGradientForm(parent)
{
    setObjectName(QStringLiteral("TZipOvrWriteForm"));
    setCaption(QStringLiteral("  Vumo Zip"));
    QWidget* c = clientArea();
    LblOvrWriteMsg = named(new QLabel(c), "LblOvrWriteMsg");
    // Plain text makes a path containing "<" or "&" display literally instead of as markup.
    LblOvrWriteMsg->setTextFormat(Qt::PlainText);
    LblOvrWriteMsg->setWordWrap(true);
    YesBtn = named(new QPushButton(QStringLiteral("Yes"), c), "YesBtn");
    SkipBtn = named(new QPushButton(QStringLiteral("&Skip"), c), "SkipBtn");
    RenameBtn = named(new QPushButton(QStringLiteral("&Rename"), c), "RenameBtn");
    CancelBtn = named(new QPushButton(QStringLiteral("&Cancel"), c), "CancelBtn");
    YesBtn->setDefault(true);
    auto* row = new QHBoxLayout;
    for (QPushButton* b : {YesBtn, SkipBtn, RenameBtn, CancelBtn})
        row->addWidget(b);
    auto* lay = new QVBoxLayout(c);
    lay->addWidget(LblOvrWriteMsg, 1);
    lay->addLayout(row);
    connect(YesBtn, &QPushButton::clicked, this, [this] { answer(ZipOverwriteChoice::Yes); });
    connect(SkipBtn, &QPushButton::clicked, this, [this] { answer(ZipOverwriteChoice::Skip); });
    connect(RenameBtn, &QPushButton::clicked, this, [this] { answer(ZipOverwriteChoice::Rename); });
    connect(CancelBtn, &QPushButton::clicked, this, [this] { answer(ZipOverwriteChoice::Cancel); });
}

void TZipOvrWriteForm::setMessage(const QString& text)
{
    LblOvrWriteMsg->setText(text);
}

void TZipOvrWriteForm::answer(ZipOverwriteChoice c)
{
    // Cancel finishes the dialog as Rejected and every other choice as Accepted, so the exec()
    // result alone tells a cancel apart; the stored choice gives the rest.
    m_choice = c;
    done(c == ZipOverwriteChoice::Cancel ? Rejected : Accepted);
}

void TZipOvrWriteForm::reject()
{
    // Escape and closing the window route through reject(), so they count as Skip and Accepted,
    // not Cancel. The running job then goes on with the next entry.
    answer(ZipOverwriteChoice::Skip);
}

// ---------------------------------------------------------------------------------------

TZipCommentForm::TZipCommentForm(QWidget* parent) : TGradientForm(parent)
{
    setObjectName(QStringLiteral("TZipCommentForm"));
    setCaption(QStringLiteral("  Comments"));
    // Adds a maximize button and a size grip so a long comment can be given more room.
    setWindowFlag(Qt::WindowMaximizeButtonHint, true);
    setSizeGripEnabled(true);
    QWidget* c = clientArea();
    CommentMemo = named(new QPlainTextEdit(c), "CommentMemo");
    CommentMemo->setFrameShape(QFrame::StyledPanel);
    // Tab inserts a tab character into the comment instead of moving focus to the buttons.
    CommentMemo->setTabChangesFocus(false);
    auto* lay = new QVBoxLayout(c);
    lay->addWidget(CommentMemo, 1);
    lay->addLayout(okCancelRow(OKBtn, CancelBtn, c));
    // This undoes the default set by okCancelRow(), so Enter adds a new line in the memo instead
    // of accepting the dialog.
    OKBtn->setDefault(false);
    OKBtn->setAutoDefault(false);
    CancelBtn->setAutoDefault(false);
    connect(OKBtn, &QPushButton::clicked, this, &QDialog::accept);
    connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);
    resize(480, 320);
}

void TZipCommentForm::setText(const QString& text)
{
    CommentMemo->setPlainText(text);
}

QString TZipCommentForm::text() const
{
    return CommentMemo->toPlainText();
}

void TZipCommentForm::showEvent(QShowEvent* e)
{
    TGradientForm::showEvent(e);
    // Focus goes to the memo. For existing text, the cursor moves to the end and scrolls into
    // view, so typing appends to the comment.
    CommentMemo->setFocus();
    if (!CommentMemo->document()->isEmpty()) {
        CommentMemo->moveCursor(QTextCursor::End);
        CommentMemo->ensureCursorVisible();
    }
}

} // namespace vumo
