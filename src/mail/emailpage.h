// The "Email" tab page: the mail buttons, the folder tree, the message list, the viewer, the
// attachment icons and the status bar with its progress bar.
// Built the first time the tab is shown; every control keeps its name as its objectName.
#pragma once

#include <QWidget>

class QFrame;
class QLabel;
class QListWidget;
class QProgressBar;
class QStatusBar;
class QTextEdit;
class QToolButton;
class QTreeView;
class QTreeWidget;

namespace vumo
{

class MailPage;

class EmailPage : public QWidget
{
    Q_OBJECT
public:
    explicit EmailPage(QWidget* parent = nullptr);

    QFrame* MlPanel1 = nullptr;
    QToolButton* MlBtnGetNewMail = nullptr;
    QToolButton* MlBtnCancel = nullptr;
    QToolButton* MlBtnPrint = nullptr;
    QToolButton* MlBtnReply = nullptr;
    QToolButton* MlBtnFwd = nullptr;
    QToolButton* MlBtnContBkAdd = nullptr;
    QToolButton* MlBtnNewFolder = nullptr;
    QToolButton* BtnEmptyTrash = nullptr;
    QToolButton* BtnDecrypt = nullptr;
    QToolButton* BtnAddPgpKey = nullptr;
    QToolButton* BtnAddEmail = nullptr;
    QToolButton* BtnEmailDomain = nullptr;
    QLabel* MlLblEmails = nullptr;
    QLabel* MlLblEmailsNum = nullptr;
    QTreeWidget* MlTreeView = nullptr;
    QTreeView* MlDBListView = nullptr;
    QTextEdit* MlRichEdit = nullptr;
    QListWidget* MlListView2 = nullptr;
    QStatusBar* MlStatusBar = nullptr;
    QLabel* MlStatText = nullptr; // first panel: progress texts
    QProgressBar* MlProgressBar = nullptr;
    QLabel* MlStatEnd = nullptr; // third panel

    // The page's commands, set when the page is wired.
    MailPage* mail = nullptr;
};

} // namespace vumo
