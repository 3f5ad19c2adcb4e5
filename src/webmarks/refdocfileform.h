// The maintenance window of the reference documents: browses the documents of the shared
// reference table (filtered to them by the caller) and adds, edits, renames and deletes
// them. Browsing: navigation, add, edit, delete; changing: accept or cancel.
#pragma once

#include "core/gradientform.h"

class QAction;
class QFrame;
class QLabel;
class QLineEdit;
class QMenu;
class QToolButton;

namespace vumo
{

class Dataset;
class TvumoRichEdit;

class TRefDocFileForm : public TGradientForm
{
    Q_OBJECT
public:
    static QString windowCaption()
    {
        return QStringLiteral("    Reference Document File Maintenance");
    }

    explicit TRefDocFileForm(Dataset* table, QWidget* parent = nullptr);
    // A window freed while changing leaves nothing half-done in the table.
    ~TRefDocFileForm() override;

    bool isChanging() const { return m_changing; }

    void BtnAddClick();
    void BtnEditClick();
    void BtnAcceptClick();
    void BtnCancelClick();
    void BtnDeleteClick();
    // Exit, Esc and the close box: an unfinished insert or edit is cancelled.
    void reject() override;

    QFrame* Panel1;
    QLabel* Label1;
    QLineEdit* DBEdit1; // RecordName
    QToolButton *BtnFirst, *BtnPrior, *BtnNext, *BtnLast;
    QToolButton *BtnAdd, *BtnDelete, *BtnEdit, *BtnAccept, *BtnCancel, *BtnExit;
    TvumoRichEdit* DBRichEdit1; // Memo1
    QMenu* PopupMenu1;
    QAction *Cut1, *Copy1, *Paste1, *SelectAll1;

Q_SIGNALS:
    // A document was stored under a new name, renamed, or deleted.
    void documentAdded(const QString& name);
    void documentRenamed(const QString& oldName, const QString& newName);
    void documentDeleted(const QString& name);

private:
    void setChanging(bool on);
    void showRecord();
    void updateButtons();

    Dataset* m_table;
    bool m_changing = false;
};

} // namespace vumo
