// The "Vumo Words" tab page: the document buttons, the "text" box, the document tabs with the
// first editor, and the status bar.
// Built the first time the tab is shown; every control keeps its name as its objectName.
#pragma once

#include <QWidget>

class QCheckBox;
class QFrame;
class QLabel;
class QStatusBar;
class QTabWidget;
class QToolButton;
class QWidget;

namespace vumo
{

class Documents;

class TvumoRichEdit;

class WordsPage : public QWidget
{
    Q_OBJECT
public:
    explicit WordsPage(QWidget* parent = nullptr);

    QFrame* PnlWpBtns = nullptr;
    QToolButton* WpBtnFileNew = nullptr;
    QToolButton* WpBtnStartLtr = nullptr;
    QToolButton* WpBtnFileOpen = nullptr;
    QToolButton* WpBtnFileSave = nullptr;
    QToolButton* WpBtnFileClose = nullptr;
    QToolButton* BtnPrtPrev = nullptr;
    QToolButton* WpBtnFilePrint = nullptr;
    QToolButton* WpBtnFileEmail = nullptr;
    QToolButton* BtnPgpEmail = nullptr;
    QToolButton* WpBtnFax = nullptr;
    QToolButton* WpBtnReplace = nullptr;
    QToolButton* WpBtnUndo = nullptr;
    QToolButton* WpBtnSpellCk = nullptr;
    QToolButton* WpBtnFont = nullptr;
    QCheckBox* CkBoxText = nullptr;
    QTabWidget* PageControl1 = nullptr;
    QWidget* TabSheet1 = nullptr;
    TvumoRichEdit* RichEdit = nullptr;
    QStatusBar* WpStatusBar = nullptr;
    QLabel* WpStatFont = nullptr; // section 0: font at the caret
    QLabel* WpStatPos = nullptr;  // section 1: line and column
    QLabel* WpStatNum = nullptr;  // section 2: Num Lock
    QLabel* WpStatCaps = nullptr; // section 3: Caps Lock
    QLabel* WpStatIns = nullptr;  // section 4: typing mode
    QLabel* WpStatDate = nullptr; // section 5: today's date

    // The document tabs' commands, set when the page is wired.
    Documents* documents = nullptr;
};

} // namespace vumo
