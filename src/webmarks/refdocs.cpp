/*
 * Connects the Reference tab's document list and buttons to the shared reference table. Each
 * command narrows the table with one of the context's filters and runs a modal window over it. A
 * scope guard puts the table back on filterSetup however the window ends. The maintenance window's
 * signals keep the combo box in step with the stored names. The static helpers keep that list in
 * compareNames order and convert memos between their stored text and an editor's RTF.
 */
#include "webmarks/refdocs.h"

#include "core/dataset.h"
#include "core/store.h"
#include "webmarks/refdocfileform.h"
#include "webmarks/refdocform.h"
#include "words/documents.h"
#include "words/rtf.h"
#include "words/vumorichedit.h"

#include <algorithm>
#include <QComboBox>
#include <QScopeGuard>

namespace vumo
{

RefDocs::RefDocs(RefDocsContext context, QComboBox* list, QObject* parent)
    : QObject(parent), m_ctx(std::move(context)), m_list(list)
{
}

void RefDocs::RfBtnDocSrchClick()
{
    // A missing list gives an empty name, which is passed to filterName as it is.
    const QString name = m_list ? m_list->currentText() : QString();
    // The table goes back to the settings record however the window ends.
    const auto restore = qScopeGuard([this] { m_ctx.filterSetup(); });
    // The filter must be in place before the form is built, because its constructor reads the
    // current record.
    m_ctx.filterName(name);
    TRefDocForm form(m_ctx.table, m_ctx.window);
    // copyToNewDocument calls filterSetup itself, and the guard calls it a second time when exec
    // returns.
    form.onCopy = [this](const QTextDocument& doc) { copyToNewDocument(doc); };
    form.exec();
}

void RefDocs::BtnRefDocFileClick()
{
    const auto restore = qScopeGuard([this] { m_ctx.filterSetup(); });
    m_ctx.filterDocuments();
    TRefDocFileForm form(m_ctx.table, m_ctx.window);
    connect(&form, &TRefDocFileForm::documentAdded, this,
            [this](const QString& name) { addName(m_list, name); });
    connect(&form, &TRefDocFileForm::documentRenamed, this,
            [this](const QString& from, const QString& to) { renameName(m_list, from, to); });
    connect(&form, &TRefDocFileForm::documentDeleted, this,
            [this](const QString& name) { removeName(m_list, name); });
    form.exec();
}

void RefDocs::copyToNewDocument(const QTextDocument& doc)
{
    Documents* docs = m_ctx.words ? m_ctx.words() : nullptr;
    // The display has read its text; the table rests again before anything else runs.
    m_ctx.filterSetup();
    if (!docs)
        return;
    docs->WpBtnFileNewClick();
    if (TvumoRichEdit* editor = docs->current())
        editor->insertBytes(rtf::write(&doc));
}

void RefDocs::setNames(QComboBox* list, QStringList names)
{
    if (!list)
        return;
    // names is a copy, so the caller's list is left unsorted. stable_sort keeps names that compare
    // equal in the order given.
    std::stable_sort(names.begin(), names.end(),
                     [](const QString& a, const QString& b) { return compareNames(a, b) < 0; });
    // Repainting is held off while the list is cleared and refilled.
    list->setUpdatesEnabled(false);
    list->clear();
    list->addItems(names);
    // An empty list gets index -1, meaning no current item.
    list->setCurrentIndex(names.isEmpty() ? -1 : 0);
    list->setUpdatesEnabled(true);
}

void RefDocs::addName(QComboBox* list, const QString& name)
{
    if (!list)
        return;
    int row = 0;
    // Walks past every item that compares less than or equal. For example, adding "Banana" to
    // "Apple", "Cherry" stops at row 1, where "Cherry" compares greater, so it lands between them.
    while (row < list->count() && compareNames(list->itemText(row), name) <= 0)
        ++row;
    list->insertItem(row, name);
}

void RefDocs::renameName(QComboBox* list, const QString& oldName, const QString& newName)
{
    if (!list)
        return;
    // Removing the item can change the current one, so whether the old name was current is noted
    // first.
    const bool wasCurrent = list->currentText() == oldName;
    removeName(list, oldName);
    addName(list, newName);
    if (wasCurrent)
        list->setCurrentIndex(list->findText(newName, Qt::MatchExactly | Qt::MatchCaseSensitive));
}

void RefDocs::removeName(QComboBox* list, const QString& name)
{
    if (!list)
        return;
    // Only the first exact, case-sensitive match is removed. A name not in the list changes
    // nothing.
    const int row = list->findText(name, Qt::MatchExactly | Qt::MatchCaseSensitive);
    if (row >= 0)
        list->removeItem(row);
}

void RefDocs::loadMemo(TvumoRichEdit* editor, const QString& memo)
{
    // RTF is a byte stream; stored as text it holds one character per byte.
    const bool bytewise =
        std::all_of(memo.cbegin(), memo.cend(), [](QChar c) { return c.unicode() <= 0xff; });
    const QByteArray latin1 = bytewise ? memo.toLatin1() : QByteArray();
    editor->loadFromBytes(bytewise && rtf::isRtf(latin1) ? latin1 : memo.toUtf8());
}

QString RefDocs::memoOf(const TvumoRichEdit* editor)
{
    // The writer's RTF is 7-bit: other characters are escaped.
    return QString::fromLatin1(rtf::write(editor->document()));
}

} // namespace vumo
