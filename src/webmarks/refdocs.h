// The reference documents of the Reference tab: the sorted list of their names, the display
// window (with its copy into a new document) and the maintenance window. The documents are
// the records of the reference table other than the settings record; the table rests on
// the settings record and shows the documents only while one of the windows is open.
#pragma once

#include <functional>
#include <QObject>
#include <QPointer>
#include <QStringList>

class QComboBox;
class QTextDocument;
class QWidget;

namespace vumo
{

class Dataset;
class Documents;
class TvumoRichEdit;

struct RefDocsContext {
    QWidget* window = nullptr; // parent of the windows
    Dataset* table = nullptr;  // the shared reference table
    // The table's three filters: the settings record alone (at rest), every document, or
    // one document by name.
    std::function<void()> filterSetup;
    std::function<void()> filterDocuments;
    std::function<void(const QString& name)> filterName;
    // Makes the word processor's tab current and returns its documents (null without).
    std::function<Documents*()> words;
};

class RefDocs : public QObject
{
    Q_OBJECT
public:
    // list: RfCmBxDocs, kept equal to the stored names while the windows change them.
    RefDocs(RefDocsContext context, QComboBox* list, QObject* parent = nullptr);

    // "Display this document": the document chosen in the list, in the display window.
    void RfBtnDocSrchClick();
    // "Add - Edit - Delete": the maintenance window over every document.
    void BtnRefDocFileClick();
    // The display window's copy: a new document (or the empty current one) holding the text
    // with its formatting.
    void copyToNewDocument(const QTextDocument& doc);

    // The list's items in name order (letters compared without regard to case), equal names
    // in the order given; the first item current.
    static void setNames(QComboBox* list, QStringList names);
    // One name into its place in the order, after names that compare equal.
    static void addName(QComboBox* list, const QString& name);
    static void renameName(QComboBox* list, const QString& oldName, const QString& newName);
    static void removeName(QComboBox* list, const QString& name);

    // A document's text as stored (RTF; text from elsewhere is shown as plain text) into an
    // editor, and an editor's text in its stored form.
    static void loadMemo(TvumoRichEdit* editor, const QString& memo);
    static QString memoOf(const TvumoRichEdit* editor);

private:
    RefDocsContext m_ctx;
    QPointer<QComboBox> m_list;
};

} // namespace vumo
