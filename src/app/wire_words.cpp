/*
 * Builds the word processor's Documents object the first time the Words page is built and connects
 * the page's buttons to it or to helper windows. The same object is stored on the page and on the
 * form, where the mail and reference-document wiring read it. Font, find/replace, preview and
 * spelling each act on docs->current() at the moment of the click. wireWords also hands the form
 * its closeDocuments and restoreBackups hooks, which go through the Words page.
 */
#include "app/datamod.h"
#include "app/mnform.h"
#include "app/wiring.h"
#include "words/documents.h"
#include "words/findreplaceform.h"
#include "words/fontform.h"
#include "words/previewprinter.h"
#include "words/spelldlg.h"
#include "words/startletter.h"
#include "words/wordspage.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPointer>
#include <QTimer>
#include <QToolButton>

namespace vumo
{

namespace
{

void wireWordsPage(TMnForm& form, TDataMod& dm, WordsPage& ui)
{
    DocumentsUi d;
    d.page = &ui;
    d.tabs = ui.PageControl1;
    d.first = ui.RichEdit;
    d.textBox = ui.CkBoxText;
    d.sections = {ui.WpStatFont, ui.WpStatPos, ui.WpStatNum,
                  ui.WpStatCaps, ui.WpStatIns, ui.WpStatDate};
    d.menu = dm.WpMenu;
    auto* docs = new Documents(d, form.programFolder(), dm.settings(), &ui);
    docs->setObjectName(QStringLiteral("Documents"));
    ui.documents = docs;
    // Other features read form.documents, so it must be set before their commands run.
    form.documents = docs;

    QObject::connect(ui.WpBtnFileNew, &QAbstractButton::clicked, docs,
                     &Documents::WpBtnFileNewClick);
    QObject::connect(ui.WpBtnFileOpen, &QAbstractButton::clicked, docs,
                     &Documents::WpBtnFileOpenClick);
    QObject::connect(ui.WpBtnFileSave, &QAbstractButton::clicked, docs,
                     &Documents::WpBtnFileSaveClick);
    QObject::connect(ui.WpBtnFileClose, &QAbstractButton::clicked, docs,
                     &Documents::WpBtnFileCloseClick);
    QObject::connect(ui.WpBtnFilePrint, &QAbstractButton::clicked, docs,
                     &Documents::WpBtnFilePrintClick);
    QObject::connect(ui.WpBtnUndo, &QAbstractButton::clicked, docs, &Documents::WpBtnUndoClick);
    // The buttons are enabled only after their handlers are connected.
    for (QWidget* w :
         {static_cast<QWidget*>(ui.WpBtnFileNew), static_cast<QWidget*>(ui.WpBtnFileOpen),
          static_cast<QWidget*>(ui.WpBtnFileSave), static_cast<QWidget*>(ui.WpBtnFileClose),
          static_cast<QWidget*>(ui.WpBtnFilePrint), static_cast<QWidget*>(ui.WpBtnUndo),
          static_cast<QWidget*>(ui.CkBoxText)})
        w->setEnabled(true);

    QObject::connect(ui.WpBtnFont, &QAbstractButton::clicked, docs,
                     [docs] { runFontDialog(docs->current()); });
    ui.WpBtnFont->setEnabled(true);

    // The backup timer belongs to the data module. Each timeout runs backupPass, and the
    // connection ends when docs is destroyed.
    QObject::connect(dm.TimerBackup, &QTimer::timeout, docs, &Documents::backupPass);

    auto* letter = new StartLetter(docs, dm.CbContTbl, &form, docs);
    letter->setObjectName(QStringLiteral("StartLetter"));
    QObject::connect(ui.WpBtnStartLtr, &QAbstractButton::clicked, letter,
                     &StartLetter::WpBtnStartLtrClick);
    ui.WpBtnStartLtr->setEnabled(true);

    QObject::connect(ui.WpBtnReplace, &QAbstractButton::clicked, docs, [&form, docs] {
        // The editor callback may outlive this click, so it holds a guarded pointer and returns
        // null once Documents has been destroyed.
        const QPointer<Documents> d = docs;
        TFindReplaceForm::instance(&form, [d]() -> QTextEdit* {
            return d ? d->current() : nullptr;
        })->open();
    });
    ui.WpBtnReplace->setEnabled(true);

    // Print preview of the current document.
    auto* preview = new TPreviewPrinter(&form);
    preview->setObjectName(QStringLiteral("Preview"));
    QObject::connect(ui.BtnPrtPrev, &QAbstractButton::clicked, preview, [preview, docs, &form] {
        // With no current document, the preview is skipped.
        if (!docs->current())
            return;
        preview->PreviewRichEdit(docs->current());
        preview->ShowPreview(&form);
    });
    ui.BtnPrtPrev->setEnabled(true);

    // The spelling dialog is built at the first check and kept for the run.
    QObject::connect(ui.WpBtnSpellCk, &QAbstractButton::clicked, docs, [&form, docs] {
        // Reuse works only if the dialog built below carries the objectName "SpellDlg1", and only
        // the form's direct children are searched.
        auto* dlg =
            form.findChild<TSpellDlg*>(QStringLiteral("SpellDlg1"), Qt::FindDirectChildrenOnly);
        if (!dlg)
            dlg = new TSpellDlg(form.programFolder(), &form);
        // The language passed to the check is the index chosen in the main window's language combo
        // box.
        dlg->checkEditor(docs->current(), form.ui.MnComboBoxLang->currentIndex());
    });
    ui.WpBtnSpellCk->setEnabled(true);
}

} // namespace

void wireWords(TMnForm& form, TDataMod& dm)
{
    form.onPageBuilt(MnTab::Words, [&form, &dm](QWidget* page) {
        wireWordsPage(form, dm, *static_cast<WordsPage*>(page));
    });
    // Returns closeAll's result to whoever calls the form's hook.
    form.closeDocuments = [&form] { return form.page<WordsPage>()->documents->closeAll(); };
    form.restoreBackups = [&form] { form.page<WordsPage>()->documents->restoreBackups(); };
}

} // namespace vumo
