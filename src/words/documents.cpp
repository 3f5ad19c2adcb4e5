/*
 * Manages the word processor's tabbed documents. Each tab page holds one TvumoRichEdit, found as a
 * direct child of the page, and the guarded m_current follows the current tab through tabChanged.
 * The commands act on m_current and reach the user through the replaceable dialog functions set in
 * the constructor. Saving asks once per tab before dropping content the file form can't keep, and
 * the agreed losses are stored as a property on the editor. One application-wide event filter
 * drives the status bar, and the backup pass writes changed editors to numbered files that
 * restoreBackups loads back into tabs.
 */
#include "words/documents.h"

#include "core/formats.h"
#include "core/keyboardstate.h"
#include "core/messages.h"
#include "core/paths.h"
#include "core/settings.h"
#include "words/charmapform.h"
#include "words/rtf.h"

#include <algorithm>
#include <QActionGroup>
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QInputDialog>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QPrintDialog>
#include <QPrinter>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QTabWidget>
#include <QTextBlock>
#include <QTextList>
#include <QVBoxLayout>

namespace vumo
{

namespace
{

QString defaultOpen(QWidget* parent, const QString& title, const QString& folder)
{
    // Returns an empty string when the user cancels, which every caller here treats as no choice.
    return QFileDialog::getOpenFileName(parent, title, folder);
}

QString defaultSave(QWidget* parent, const QString& folder, const QString& proposed,
                    const QString& filters, QString* filter, const QString& suffix)
{
    QFileDialog dlg(parent, QString(), folder, filters);
    dlg.setAcceptMode(QFileDialog::AcceptSave);
    // Clearing DontConfirmOverwrite makes the dialog ask before replacing an existing file.
    dlg.setOption(QFileDialog::DontConfirmOverwrite, false);
    dlg.setDefaultSuffix(suffix);
    dlg.selectNameFilter(*filter);
    dlg.selectFile(proposed);
    // A cancel or an empty selection returns an empty path and leaves *filter as the caller set
    // it; only an accepted dialog writes the chosen filter back.
    if (dlg.exec() != QDialog::Accepted || dlg.selectedFiles().isEmpty())
        return {};
    *filter = dlg.selectedNameFilter();
    return dlg.selectedFiles().first();
}

bool defaultPrint(QWidget* parent, QPrinter* printer)
{
    QPrintDialog dlg(printer, parent);
    return dlg.exec() == QDialog::Accepted;
}

std::optional<QString> defaultGoTo(QWidget* parent)
{
    bool ok = false;
    const QString v = QInputDialog::getText(parent, QString(), QStringLiteral("Go to Line Number:"),
                                            QLineEdit::Normal, QString(), &ok);
    // nullopt only on Cancel; an accepted empty entry comes back as an empty string, which
    // goToLine then refuses as not a number.
    if (!ok)
        return std::nullopt;
    return v;
}

bool plainExtension(const QString& path)
{
    // Upper-casing makes the match case-blind: "Notes.txt" gives ".TXT" and counts as plain,
    // "report.Log" too, while a path with no suffix gives false.
    const QString ext = QLatin1Char('.') + QFileInfo(path).suffix().toUpper();
    return !QFileInfo(path).suffix().isEmpty() &&
           (ext == QLatin1String(".BAT") || ext == QLatin1String(".TXT") ||
            ext == QLatin1String(".LOG") || ext == QLatin1String(".INI"));
}

// What the user has agreed that saves in a tab may drop, kept on its editor; forgotten when
// another document comes into the tab.
constexpr char AgreedLosses[] = "vumoAgreedLosses";

void forgetAgreedLosses(TvumoRichEdit* e)
{
    // An invalid QVariant clears the property, so the next toStringList() is empty and every loss
    // is asked about again.
    e->setProperty(AgreedLosses, QVariant());
}

// What writing the editor's file form drops of its document.
QStringList savingDrops(const TvumoRichEdit* e)
{
    // Starts with what the file format can't carry; in plain-text mode the plain-text losses are
    // merged in without duplicates, so the question names each loss once.
    QStringList out = rtf::unkeptContent(e->document());
    if (e->plainTextMode())
        for (const QString& w : rtf::plainTextLosses(e->document()))
            if (!out.contains(w))
                out << w;
    return out;
}

} // namespace

QString Documents::saveAnywayQuestion(const QStringList& what)
{
    QString list = what.value(0);
    // Joins with commas and a final "and": {"tables","pictures","fields"} gives "tables, pictures
    // and fields"; one item stands alone, and an empty list gives an empty string from value(0).
    for (qsizetype i = 1; i < what.size(); ++i)
        list += (i + 1 == what.size() ? QStringLiteral(" and ") : QStringLiteral(", ")) + what[i];
    return QStringLiteral("This document holds %1 that Vumo Words cannot keep. Save anyway?")
        .arg(list);
}

QString Documents::saveFilters()
{
    // The order matters: WpBtnFileSaveClick picks entries 0 and 1 of this list by index.
    return QStringLiteral("Vumo Office files (*.vmd);;Text files (*.txt);;Rich Text files "
                          "(*.rtf);;All Files (*.*)");
}

Documents::Documents(const DocumentsUi& ui, const QString& programFolder, Settings* settings,
                     QObject* parent)
    : QObject(parent), m_ui(ui), m_folder(programFolder), m_settings(settings)
{
    // The real dialogs by default; tests replace these std::function members after construction.
    openDialog = defaultOpen;
    saveDialog = defaultSave;
    printDialog = defaultPrint;
    goToLineInput = defaultGoTo;

    // The scratch editor lives on the page but is hidden, disabled and has all four margins set to
    // 0, so it never shows or takes input.
    m_load = new TvumoRichEdit(m_ui.page);
    m_load->setObjectName(QStringLiteral("RichEditLoad"));
    m_load->Margins()->setTop(0);
    m_load->Margins()->setBottom(0);
    m_load->Margins()->setLeft(0);
    m_load->Margins()->setRight(0);
    m_load->hide();
    m_load->setEnabled(false);

    // Every editor is found through its tab; no other pointer to one is kept but the
    // guarded current one.
    for (int i = 0; i < count(); ++i)
        if (TvumoRichEdit* e = editor(i))
            setupEditor(e);
    // editor() gives null for index -1 or a page without a direct editor child, so m_current can
    // start null; the commands that check it return early.
    m_current = editor(m_ui.tabs->currentIndex());
    // The first editor is reached only through its tab from here on, so no raw copy outlives it.
    m_ui.first = nullptr;
    connect(m_ui.tabs, &QTabWidget::currentChanged, this, &Documents::tabChanged);
    // The state, not the click: assistive technology toggles the box without clicking it.
    connect(m_ui.textBox, &QCheckBox::toggled, this, &Documents::CkBoxTextClick);
    for (QLabel* l : m_ui.sections)
        if (l)
            l->installEventFilter(this);
    // The application-wide filter sees key releases from every widget; eventFilter narrows them to
    // this page's window and the focus widget.
    qApp->installEventFilter(this);
    setupMenu();
    // The date section is filled here, once; a click on it types that text into the document.
    m_ui.sections[5]->setText(longDate(QDate::currentDate()));
}

void Documents::setupEditor(TvumoRichEdit* e)
{
    // Each editor shares the one right-click menu, refreshes the status bar on edits, and has its
    // viewport filtered so mouse presses refresh the caret position.
    e->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(e, &QWidget::customContextMenuRequested, this,
            [this, e](const QPoint& p) { m_ui.menu->popup(e->mapToGlobal(p)); });
    connect(e, &QTextEdit::textChanged, this, [this, e] {
        // Background tabs also emit textChanged; the comparison keeps them from writing their
        // position into the status bar.
        if (e == m_current)
            statusRefresh();
    });
    e->viewport()->installEventFilter(this);
}

TvumoRichEdit* Documents::createEditor(QWidget* parent)
{
    auto* e = new TvumoRichEdit(parent);
    // Named before addTab, so with one tab open the new editor is "RichEdit2".
    e->setObjectName(QStringLiteral("RichEdit%1").arg(count() + 1));
    QFont f(m_settings ? m_settings->line(4) : QStringLiteral("Times New Roman"));
    bool ok = false;
    const int size = m_settings ? m_settings->line(5).toInt(&ok) : 12;
    f.setPointSize(ok && size > 0 ? size : 12);
    e->setFont(f);
    // setFont is the widget default; setCurrentFont is the format text typed at the caret takes.
    e->setCurrentFont(f);
    setupEditor(e);
    return e;
}

int Documents::count() const
{
    return m_ui.tabs->count();
}

QWidget* Documents::currentTab() const
{
    return m_ui.tabs->currentWidget();
}

QString Documents::caption(int tab) const
{
    return m_ui.tabs->tabText(tab);
}

TvumoRichEdit* Documents::editor(int tab) const
{
    QWidget* page = m_ui.tabs->widget(tab);
    // Only direct children count; pages built by WpBtnFileNewClick hold their editor directly in
    // the layout.
    return page ? page->findChild<TvumoRichEdit*>(QString(), Qt::FindDirectChildrenOnly) : nullptr;
}

void Documents::tabChanged(int index)
{
    // -1 arrives when no tab is current; m_current is then left as it was.
    if (index < 0)
        return;
    m_current = editor(index);
    if (!m_current)
        return;
    showPlainTextFlag();
    statusRefresh();
    // Every tab switch resets to insert mode: the label, the editor and the toggle state kept for
    // status clicks.
    m_ui.sections[4]->setText(QStringLiteral("Insert"));
    m_current->setOverwriteMode(false);
    m_insertLock = false;
    updateFormatChecks();
}

void Documents::showPlainTextFlag()
{
    // Showing the editor's own flag must not write it back.
    const QSignalBlocker block(m_ui.textBox);
    m_ui.textBox->setChecked(m_current && m_current->plainTextMode());
}

void Documents::statusRefresh()
{
    if (!m_current)
        return;
    // Line is zero-based: with selection start 7 on a line whose lineStart is 5, the label reads
    // Col 3 and the line number plus one.
    const int pos = m_current->textCursor().selectionStart();
    const int line = m_current->lineOfPosition(pos);
    const int column = pos - m_current->lineStart(line) + 1;
    m_ui.sections[1]->setText(QStringLiteral("Line %1  Col %2").arg(line + 1).arg(column));
    QTextCursor c = m_current->textCursor();
    // A cursor without selection at pos reads the format of the character before it, so the font
    // shown is the one at the caret, not that of a whole selection.
    c.setPosition(pos);
    m_ui.sections[0]->setText(c.charFormat().font().family());
}

void Documents::updateFormatChecks()
{
    // m_left is null until setupMenu has run, which is after the constructor's first
    // tabChanged-style calls.
    if (!m_current || !m_left)
        return;
    const QTextBlock b = m_current->textCursor().block();
    // A block in a list shows Bullet whatever its alignment; the exclusive group unchecks the
    // others.
    if (b.textList()) {
        m_bullet->setChecked(true);
        return;
    }
    // Centre is tested before right; anything else, justified text included, shows Left.
    const Qt::Alignment a = b.blockFormat().alignment() & Qt::AlignHorizontal_Mask;
    if (a & Qt::AlignHCenter)
        m_center->setChecked(true);
    else if (a & Qt::AlignRight)
        m_right->setChecked(true);
    else
        m_left->setChecked(true);
}

void Documents::setupMenu()
{
    QMenu* m = m_ui.menu;
    auto add = [](QMenu* menu, const char* name, const QString& text) {
        QAction* a = menu->addAction(text);
        a->setObjectName(QLatin1String(name));
        return a;
    };
    // Each action acts on whichever editor is current when triggered, not one captured when the
    // menu was built.
    connect(add(m, "Cut1", QStringLiteral("Cut")), &QAction::triggered, this, [this] {
        if (m_current)
            m_current->cut();
    });
    connect(add(m, "Copy1", QStringLiteral("Copy")), &QAction::triggered, this, [this] {
        if (m_current)
            m_current->copy();
    });
    connect(add(m, "Paste1", QStringLiteral("Paste")), &QAction::triggered, this, [this] {
        if (m_current)
            m_current->paste();
    });
    connect(add(m, "SelectAll1", QStringLiteral("Select All")), &QAction::triggered, this, [this] {
        if (m_current)
            m_current->selectAll();
    });
    m->addSeparator()->setObjectName(QStringLiteral("N1"));
    QMenu* format = m->addMenu(QStringLiteral("Format"));
    format->menuAction()->setObjectName(QStringLiteral("Format1"));
    // The group is exclusive, so the four format entries behave as radio items.
    auto* group = new QActionGroup(format);
    m_left = add(format, "Left1", QStringLiteral("Left"));
    m_center = add(format, "Center1", QStringLiteral("Center"));
    m_right = add(format, "Right1", QStringLiteral("Right"));
    m_bullet = add(format, "Bullet1", QStringLiteral("Bullet"));
    for (QAction* a : {m_left, m_center, m_right, m_bullet}) {
        a->setCheckable(true);
        group->addAction(a);
    }
    m_left->setChecked(true);
    connect(m_left, &QAction::triggered, this, [this] { setAlignment(Qt::AlignLeft); });
    connect(m_center, &QAction::triggered, this, [this] { setAlignment(Qt::AlignHCenter); });
    connect(m_right, &QAction::triggered, this, [this] { setAlignment(Qt::AlignRight); });
    connect(m_bullet, &QAction::triggered, this, &Documents::setBullet);
    m->addSeparator()->setObjectName(QStringLiteral("N2"));
    QMenu* ins = m->addMenu(QStringLiteral("Insert"));
    ins->menuAction()->setObjectName(QStringLiteral("Insert1"));
    connect(add(ins, "Character1", QStringLiteral("Character")), &QAction::triggered, this,
            &Documents::Character1Click);
    // The PGP key comes with its own feature.
    connect(add(ins, "InsertFile1", QStringLiteral("File")), &QAction::triggered, this,
            &Documents::InsertFile1Click);
    // Shown but disabled here.
    add(ins, "PGPpublickey1", QStringLiteral("PGP public key"))->setEnabled(false);
    // The checks are refreshed just before the menu opens, so they match the block at the caret.
    connect(m, &QMenu::aboutToShow, this, &Documents::updateFormatChecks);

    // A right-click on the page outside an editor opens the same menu.
    m_ui.page->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(m_ui.page, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& p) { m_ui.menu->popup(m_ui.page->mapToGlobal(p)); });
}

void Documents::setAlignment(Qt::Alignment a)
{
    QTextCursor c = m_current->textCursor();
    // One edit block makes the whole change a single undo step.
    c.beginEditBlock();
    const int start = c.selectionStart(), end = c.selectionEnd();
    QTextCursor it(m_current->document());
    it.setPosition(start);
    // Covers every block from the one holding the selection start to the one holding its end: for
    // selection 10 to 25 over blocks at 0, 20 and 30, the first two are changed and 30 > 25 stops
    // the walk.
    for (QTextBlock b = it.block(); b.isValid() && b.position() <= end; b = b.next()) {
        QTextCursor bc(b);
        // Removing the block from its list and zeroing its indent turns a bullet back into a plain
        // paragraph, which is how Left, Center and Right undo Bullet.
        if (QTextList* l = b.textList())
            l->remove(b);
        QTextBlockFormat f = b.blockFormat();
        f.setIndent(0);
        f.setAlignment(a);
        bc.setBlockFormat(f);
    }
    c.endEditBlock();
    updateFormatChecks();
}

void Documents::setBullet()
{
    // Aligning left first strips any list and indent, so the new list starts from plain
    // paragraphs.
    setAlignment(Qt::AlignLeft);
    QTextCursor c = m_current->textCursor();
    QTextListFormat lf;
    lf.setStyle(QTextListFormat::ListDisc);
    lf.setIndent(1);
    c.createList(lf);
    updateFormatChecks();
}

void Documents::WpBtnFileNewClick()
{
    // An untouched, empty current tab is reused: New adds nothing, and Open and restoreBackups
    // load into that tab.
    if (m_current && !m_current->isModified() && m_current->isEmpty())
        return;
    auto* page = new QWidget;
    auto* lay = new QVBoxLayout(page);
    lay->setContentsMargins(0, 0, 0, 0);
    TvumoRichEdit* e = createEditor(page);
    lay->addWidget(e);
    const int index = m_ui.tabs->addTab(page, untitled());
    m_ui.tabs->setCurrentIndex(index);
    // Called directly so m_current is the new editor before callers such as Open use it, whatever
    // currentChanged already did.
    tabChanged(index);
    e->setFocus();
}

void Documents::WpBtnFileOpenClick()
{
    QWidget* parent = m_ui.page->window();
    const QString path = openDialog(parent, QString(), m_folder + QStringLiteral("Docs"));
    if (path.isEmpty())
        return;
    // Opens into a new tab, or into the current one when it was empty and unchanged.
    WpBtnFileNewClick();
    // The plain-text flag follows the extension alone and is set and shown before the load.
    m_current->setPlainTextMode(plainExtension(path));
    showPlainTextFlag();
    m_ui.tabs->setTabText(m_ui.tabs->currentIndex(), QFileInfo(path).fileName());
    QString error;
    // A failed load leaves an empty tab captioned with the file's name once the error is shown.
    if (!m_current->loadFromFile(path, &error)) {
        m_current->clear();
        msg::standardError(parent, error);
    }
    // Loaded or not, the tab starts unmodified and with no agreed losses, so its first save asks
    // afresh.
    m_current->setModified(false);
    forgetAgreedLosses(m_current);
    statusRefresh();
}

bool Documents::agreeToLosses(TvumoRichEdit* e)
{
    const QStringList drops = savingDrops(e);
    QStringList agreed = e->property(AgreedLosses).toStringList();
    // all_of over no drops is true, so a document that loses nothing saves without a question.
    const bool known = std::all_of(drops.begin(), drops.end(),
                                   [&](const QString& w) { return agreed.contains(w); });
    if (known)
        return true;
    if (msg::show(m_ui.page->window(), msg::Kind::Confirmation, saveAnywayQuestion(drops),
                  QMessageBox::Yes | QMessageBox::No) != QMessageBox::Yes)
        return false;
    // On Yes the new losses join the old: agreed {"tables"} with drops {"tables","pictures"}
    // becomes both, and a later save dropping only those passes silently.
    for (const QString& w : drops)
        if (!agreed.contains(w))
            agreed << w;
    e->setProperty(AgreedLosses, agreed);
    return true;
}

bool Documents::WpBtnFileSaveClick()
{
    QWidget* parent = m_ui.page->window();
    const bool plain = m_current->plainTextMode();
    const QStringList filters = saveFilters().split(QStringLiteral(";;"));
    // Plain mode proposes the Text filter and the "txt" suffix, otherwise Vumo Office and "vmd";
    // the proposed name is the tab caption, such as "[Untitled]".
    QString filter = plain ? filters[1] : filters[0];
    const QString path =
        saveDialog(parent, m_folder + QStringLiteral("Docs"), caption(m_ui.tabs->currentIndex()),
                   saveFilters(), &filter, plain ? QStringLiteral("txt") : QStringLiteral("vmd"));
    // The loss question comes after the path, so cancelling either step writes nothing and returns
    // false.
    if (path.isEmpty() || !agreeToLosses(m_current))
        return false;
    QString error;
    if (!m_current->saveToFile(path, &error)) {
        msg::standardError(parent, error);
        return false;
    }
    // The caption becomes the saved file's name, which the next save proposes.
    m_ui.tabs->setTabText(m_ui.tabs->currentIndex(), QFileInfo(path).fileName());
    m_current->setModified(false);
    return true;
}

bool Documents::WpBtnFileCloseClick()
{
    QWidget* parent = m_ui.page->window();
    if (m_current->isModified()) {
        const auto answer =
            msg::show(parent, msg::Kind::Confirmation,
                      caption(m_ui.tabs->currentIndex()) +
                          QStringLiteral(" has been changed.\r\nDo you want to save the changes?"),
                      QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
        if (answer == QMessageBox::Cancel)
            return false;
        // A save that was cancelled or failed keeps the document: its changes would be lost.
        if (answer == QMessageBox::Yes && !WpBtnFileSaveClick())
            return false;
    }
    // The last tab is never removed: it is emptied, reset to rich text and renamed Untitled.
    if (count() == 1) {
        m_current->selectAll();
        m_current->clearDocument();
        forgetAgreedLosses(m_current);
        m_current->setModified(false);
        m_current->setPlainTextMode(false);
        m_ui.tabs->setTabText(0, untitled());
    } else {
        dropCurrentTab();
    }
    // The box shows the flag of whichever editor is current now.
    showPlainTextFlag();
    return true;
}

void Documents::dropCurrentTab()
{
    if (count() < 2)
        return;
    // The tab owns its editor: both go together, and the current editor moves on to the
    // first tab before the old one is destroyed.
    QWidget* page = m_ui.tabs->currentWidget();
    m_ui.tabs->removeTab(m_ui.tabs->currentIndex());
    m_ui.tabs->setCurrentIndex(0);
    tabChanged(0);
    // removeTab does not delete the page, so it is deleted here, taking its editor with it.
    delete page;
}

bool Documents::closeAll()
{
    m_ui.tabs->setCurrentIndex(0);
    tabChanged(0);
    // n is taken once; each pass closes tab 0. With three tabs, two passes remove tabs and the
    // third empties the last one; a cancel stops with the rest still open.
    const int n = count();
    for (int i = 0; i < n; ++i) {
        m_ui.tabs->setCurrentIndex(0);
        tabChanged(0);
        if (!WpBtnFileCloseClick())
            return false;
    }
    return true;
}

void Documents::WpBtnFilePrintClick()
{
    QPrinter printer(QPrinter::HighResolution);
    if (!printDialog(m_ui.page->window(), &printer))
        return;
    // The document name comes from the caption once the dialog is accepted.
    printer.setDocName(caption(m_ui.tabs->currentIndex()));
    printWithMargins(m_current->document(), &printer, m_current->Margins());
}

void Documents::WpBtnUndoClick()
{
    if (m_current)
        m_current->undo();
}

void Documents::CkBoxTextClick(bool checked)
{
    if (m_current)
        m_current->setPlainTextMode(checked);
}

void Documents::Character1Click()
{
    if (!m_current)
        return;
    // Modal on the stack; the form inserts into m_current on OK and is destroyed when exec
    // returns.
    TCharMapForm form(m_current, m_ui.page->window());
    form.exec();
}

void Documents::InsertFile1Click()
{
    QWidget* parent = m_ui.page->window();
    const QString path = openDialog(parent, QStringLiteral("Select File to Insert"),
                                    m_folder + QStringLiteral("Docs"));
    if (path.isEmpty())
        return;
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        msg::standardError(parent, f.errorString());
        return;
    }
    // The whole file is read into memory and handed over as bytes, whatever its type.
    m_current->insertBytes(f.readAll());
}

void Documents::goToLine()
{
    QWidget* parent = m_ui.page->window();
    const std::optional<QString> value = goToLineInput(parent);
    if (!value)
        return;
    bool ok = false;
    const int n = value->trimmed().toInt(&ok);
    if (!ok) {
        msg::show(parent, msg::Kind::Information,
                  QLatin1Char('"') + *value + QStringLiteral("\"\r\nis not a valid Line Number"));
        return;
    }
    const int lines = m_current->lineCount();
    if (lines < n) {
        msg::message(parent, QStringLiteral("Only %1 lines in this document").arg(lines));
        return;
    }
    QTextCursor c = m_current->textCursor();
    c.setPosition(m_current->lineStart(qMax(1, n) - 1));
    m_current->setTextCursor(c);
    m_current->ensureCursorVisible();
    statusRefresh();
}

void Documents::setLockSections()
{
    const KeyboardState k = KeyboardState::read();
    // An Unknown state leaves the section's old text in place.
    if (k.numLock != KeyboardState::Unknown)
        m_ui.sections[2]->setText(k.numLock == KeyboardState::On ? QStringLiteral("NUM")
                                                                 : QStringLiteral("nonum"));
    if (k.capsLock != KeyboardState::Unknown)
        m_ui.sections[3]->setText(k.capsLock == KeyboardState::On ? QStringLiteral("CAPS")
                                                                  : QStringLiteral("caps"));
}

void Documents::statusClick(int section)
{
    switch (section) {
    case 1:
        goToLine();
        break;
    case 2:
        // A successful toggle has pending events processed before setLockSections reads the state
        // back.
        if (KeyboardState::toggleNumLock())
            QApplication::processEvents();
        setLockSections();
        break;
    case 3:
        if (KeyboardState::toggleCapsLock())
            QApplication::processEvents();
        setLockSections();
        break;
    case 4:
        m_insertLock = !m_insertLock;
        m_current->setOverwriteMode(m_insertLock);
        m_ui.sections[4]->setText(m_insertLock ? QStringLiteral("OverWrite")
                                               : QStringLiteral("Insert"));
        break;
    case 5:
        // The date text goes in at the caret through a copy of the editor's cursor.
        m_current->textCursor().insertText(m_ui.sections[5]->text());
        break;
    default:
        break;
    }
}

bool Documents::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::MouseButtonRelease) {
        // A release on any of the six labels is consumed and mapped to its index; section 0, the
        // font, reaches statusClick's default and does nothing.
        for (int i = 0; i < 6; ++i)
            if (watched == m_ui.sections[size_t(i)]) {
                statusClick(i);
                return true;
            }
    }
    if (event->type() == QEvent::MouseButtonPress && m_current &&
        watched == m_current->viewport()) {
        // After the editor has moved the caret.
        QMetaObject::invokeMethod(this, &Documents::statusRefresh, Qt::QueuedConnection);
    }
    if (event->type() == QEvent::KeyRelease) {
        auto* w = qobject_cast<QWidget*>(watched);
        // The same key release can reach several objects; only the focus widget in this page's
        // window counts, so each key acts once.
        if (w && w->window() == m_ui.page->window() && w == QApplication::focusWidget()) {
            const int key = static_cast<QKeyEvent*>(event)->key();
            if (key == Qt::Key_CapsLock || key == Qt::Key_NumLock)
                setLockSections();
            else if (key == Qt::Key_Insert && m_current)
                m_ui.sections[4]->setText(m_current->overwriteMode() ? QStringLiteral("OverWrite")
                                                                     : QStringLiteral("Insert"));
        }
    }
    return QObject::eventFilter(watched, event);
}

void Documents::backupPass()
{
    QWidget* parent = m_ui.page->window();
    // seq counts only changed editors: with tabs 1 and 3 changed, they go to BK + sixDigits(1) and
    // BK + sixDigits(2).
    int seq = 1;
    for (int i = 0; i < count(); ++i) {
        TvumoRichEdit* e = editor(i);
        if (!e || !e->isModified())
            continue;
        QString error;
        // Nobody is there to ask: a backup keeps all the document holds.
        if (!e->saveBackupToFile(backupFolder() + QStringLiteral("BK") + sixDigits(seq), &error))
            msg::standardError(parent, error);
        ++seq;
    }
}

void Documents::restoreBackups()
{
    QDir dir(backupFolder());
    QStringList names = dir.entryList(QDir::Files | QDir::NoDotAndDotDot, QDir::NoSort);
    // Byte order of the names, as the files were numbered.
    std::sort(names.begin(), names.end(),
              [](const QString& a, const QString& b) { return a.toUtf8() < b.toUtf8(); });
    for (const QString& name : names) {
        // Only names above "B" byte-wise are loaded: "BK000001" passes, "A.txt" and "B" itself are
        // skipped.
        if (!(name.toUtf8() > QByteArray("B")))
            continue;
        QString error;
        // A file that fails to load opens no new tab, so the next file loads into the same one.
        if (!m_current->loadFromFile(dir.filePath(name), &error)) {
            msg::standardError(m_ui.page->window(), error);
            continue;
        }
        // Recovered text counts as changed: it is backed up again and a close asks first.
        m_current->setModified(true);
        forgetAgreedLosses(m_current);
        // The loaded tab is now changed, so New never reuses it; after the last file this leaves a
        // fresh empty tab.
        WpBtnFileNewClick();
    }
}

} // namespace vumo
