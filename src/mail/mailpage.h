// The Email page: the folder tree, the message list of the selected folder, the viewer of
// the current message with its attachment strip, the Trash, printing, the Big View and the
// viewer's menu. The page works on the data module's email and folder tables, the mail
// store and the shared message object, all handed to it.
#pragma once

#include "mail/message.h"

#include <functional>
#include <QIcon>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

class QAbstractButton;
class QAction;
class QLabel;
class QListWidget;
class QListWidgetItem;
class QMenu;
class QMimeData;
class QTextDocument;
class QTextEdit;
class QTreeView;
class QTreeWidget;
class QTreeWidgetItem;

namespace vumo
{

class Dataset;
class DataSource;
class MailStore;
class Settings;

class MailPage : public QObject
{
    Q_OBJECT
public:
    struct Parts {
        Dataset* email = nullptr;          // the shared email table; the page sets its filter
        DataSource* emailSource = nullptr; // its data source, bound to the message list
        Dataset* folders = nullptr;        // the mailcats table
        MailStore* store = nullptr;
        Settings* settings = nullptr;  // line 27: show full headers
        TmsMessage* message = nullptr; // the shared message object
        QWidget* window = nullptr;     // owner of message boxes and dialogs

        QTreeWidget* tree = nullptr;        // MlTreeView
        QTreeView* list = nullptr;          // MlDBListView
        QTextEdit* viewer = nullptr;        // MlRichEdit
        QListWidget* attachments = nullptr; // MlListView2
        QLabel* count = nullptr;            // MlLblEmailsNum
        QLabel* status = nullptr;           // first panel of MlStatusBar
        QAbstractButton* print = nullptr;   // the six message buttons
        QAbstractButton* reply = nullptr;
        QAbstractButton* forward = nullptr;
        QAbstractButton* contactAdd = nullptr;
        QAbstractButton* decrypt = nullptr;
        QAbstractButton* pgpKey = nullptr;
        QAbstractButton* newFolder = nullptr;  // MlBtnNewFolder
        QAbstractButton* emptyTrash = nullptr; // BtnEmptyTrash

        QMenu* menu = nullptr; // MlMenu and its four items
        QAction* bigView = nullptr;
        QAction* copy = nullptr;
        QAction* close = nullptr;
        QAction* selectAllCopy = nullptr;
    };

    // Prints a document on the default printer, without a dialog, under the job title and
    // with the margins given (inches on every side). It tells the user, over the parent
    // window, what went wrong; false when nothing was printed.
    using Printer = std::function<bool(QWidget* parent, const QTextDocument& doc,
                                       const QString& jobTitle, double marginInches)>;
    // Opens the contact entry window for the mail table's current record.
    using ContactAdder = std::function<void(Dataset* mail)>;

    static constexpr int FullHeadersLine = 27;
    static QString trashFolder() { return QStringLiteral("Trash"); }
    static QString inBoxFolder() { return QStringLiteral("InBox"); }

    explicit MailPage(const Parts& parts, QObject* parent = nullptr);

    void setPrinter(Printer p) { m_printer = std::move(p); }
    void setContactAdder(ContactAdder a) { m_contactAdder = std::move(a); }

    // ---- what other parts of the program call --------------------------------------
    // Fills the folder tree from the folder table and selects "InBox" (once, when the main
    // window is first shown).
    void fillTree();
    // The selected folder's name; empty before the tree is filled.
    QString currentFolder() const;
    // The attachments of the message on display (Forward sends them on).
    QList<MailAttachment> shownAttachments() const { return m_shownAttachments; }
    // Selects the folder's node and shows it as a click on the node would. False when no
    // such folder is in the tree.
    bool showFolder(const QString& name);
    // Reads the selected folder's list again after messages were filed, moved or deleted
    // elsewhere: the count, the Trash button and the message buttons follow; the current
    // record stays where it still is. The viewer is left alone (see MlDBListViewClick).
    void refresh();
    // Shows the number of messages in the view.
    void refreshCount();
    // Clears the viewer and hides the attachment strip.
    void clearViewer();
    // Enables or disables the six message buttons.
    void setMessageButtons(bool on);

    // ---- handlers --------------------------------------------------------------------
    void MlTreeViewChange();
    void MlBtnNewFolderClick();
    void MlTreeViewKeyDown(int key);
    // A drop of the mail list's drag on a node; false (nothing changed) when the data does
    // not come from this page's list or no node is there.
    bool MlTreeViewDragOver(const QMimeData* data, QTreeWidgetItem* node) const;
    bool MlTreeViewDragDrop(const QMimeData* data, QTreeWidgetItem* node);
    // What a drag of the current message carries.
    QMimeData* dragData() const;

    // Shows the current message (nothing when the view is empty).
    void MlDBListViewClick();
    void MlDBListViewColumnClick(int column);
    void MlDBListViewKeyDown(int key);

    // Saves the attachment at this position of the strip.
    void MlListView2Click(int index);

    void BtnEmptyTrashClick();
    void MlBtnPrintClick();
    void MlBtnContBkAddClick();

    // Sets up the viewer menu for the window that is active when it pops up.
    void MlMenuPopup(QWidget* activeWindow);
    void MlMiBigViewClick();
    void MlMiCopyClick();
    void Close1Click();
    void DataModuleFormSelectAllandCopy1Click();

    // ---- rules -------------------------------------------------------------------------
    // The picture of an attachment: the three characters after the extension's dot, with
    // exact case: "doc" and "txt" 1, "zip" 2, anything else 0.
    static int attachmentImage(const QString& fileName);
    // The name an attachment is saved under: the part after the last "/" or "\", never
    // empty, "." or "..".
    static QString safeFileName(const QString& stored);
    // The viewer's text for a message: four summary lines or the full header block, an
    // empty line, then the body.
    static QString viewerText(const TmsMessage& message, bool fullHeaders);
    static QString missingFileText(const QString& path);

    // Tab stops of an editor that shows the summary lines.
    static void setSummaryTabs(QTextEdit* edit);
    // The strip's pictures (32 x 32), by image index.
    static QIcon attachmentIcon(int image);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void applyColumnWidths();
    void startDrag();
    void updateTrashButton();
    void showMessageFile();
    bool saveAttachment(const MailAttachment& a, const QString& folder, const QString& chosen);

    Parts m_p;
    Printer m_printer;
    ContactAdder m_contactAdder;
    // The message on display, kept apart from the shared message object, which other
    // operations load in between: an attachment is always saved from the message shown.
    QList<MailAttachment> m_shownAttachments;
    QString m_saveFolder;
    QPoint m_pressPos;
    bool m_pressed = false;
    int m_sortColumn = 2;
    int m_sortOrder = 1; // Qt::DescendingOrder
    QPointer<QWidget> m_bigView;
};

} // namespace vumo
