#include "app/datamod.h"
#include "app/mnform.h"
#include "app/wiring.h"
#include "words/documents.h"

#include <QCheckBox>
#include <QLabel>
#include <QTimer>
#include <QToolButton>

namespace vumo
{

void wireWords(TMnForm& form, TDataMod& dm)
{
    MnFormUi& ui = form.ui;
    DocumentsUi d;
    d.page = ui.WpTabSheet;
    d.tabs = ui.PageControl1;
    d.first = ui.RichEdit;
    d.textBox = ui.CkBoxText;
    d.sections = {ui.WpStatFont, ui.WpStatPos, ui.WpStatNum,
                  ui.WpStatCaps, ui.WpStatIns, ui.WpStatDate};
    d.menu = dm.WpMenu;
    auto* docs = new Documents(d, form.programFolder(), dm.settings(), &form);
    docs->setObjectName(QStringLiteral("Documents"));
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
    for (QWidget* w :
         {static_cast<QWidget*>(ui.WpBtnFileNew), static_cast<QWidget*>(ui.WpBtnFileOpen),
          static_cast<QWidget*>(ui.WpBtnFileSave), static_cast<QWidget*>(ui.WpBtnFileClose),
          static_cast<QWidget*>(ui.WpBtnFilePrint), static_cast<QWidget*>(ui.WpBtnUndo),
          static_cast<QWidget*>(ui.CkBoxText)})
        w->setEnabled(true);

    QObject::connect(dm.TimerBackup, &QTimer::timeout, docs, &Documents::backupPass);
    form.closeDocuments = [docs] { return docs->closeAll(); };
    form.restoreBackups = [docs] { docs->restoreBackups(); };
}

} // namespace vumo
