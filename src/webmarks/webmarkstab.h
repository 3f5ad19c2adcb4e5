// The Webmarks tab: the grid of webmarks in the chosen order (or those a search found),
// adding, editing and deleting them through the entry window, opening one in the desktop's
// browser through the chosen proxy prefix, and the proxy list. Given the tables and the
// tab's page, so it runs with or without the main window.
#pragma once

#include <QObject>
#include <QPointer>

class QWidget;

namespace vumo
{

class Dataset;
class DataSource;
class GridLink;
class WebmarksPage;

struct WebmarksContext {
    Dataset* table = nullptr;     // WebMarksTbl: every webmark, in the chosen order
    DataSource* source = nullptr; // its data source: the entry window edits through it
    Dataset* query = nullptr;     // WmQuery: the search view, parameter "searchstring"
    QWidget* window = nullptr;    // owner of the message boxes and the entry window
};

class WebmarksTab : public QObject
{
    Q_OBJECT
public:
    // Connects the page's controls and enables them for the normal view.
    WebmarksTab(const WebmarksContext& context, WebmarksPage* page, QObject* parent = nullptr);

    // The dataset the grid shows: every webmark or the search results.
    Dataset* shownWebmarks() const;
    bool searchMode() const;

    // Adds a webmark, from either view; in the search view the search runs again.
    void WmBtnAddClick();
    // Edits the current webmark; with none, adds one.
    void WmBtnEditClick();
    void WmBtnDeleteClick();
    void WmComboBoxSortChange(int index);
    void WmCheckBoxSearchClick();
    void WmBtnSearchClick();
    // Opens the grid's current webmark.
    void WmDBGridDblClick();
    void CmBxProxyExit();
    void BtnDelProxyClick();

    // Opens an address in the desktop's browser with the proxy prefix in front; a message
    // says why when it cannot. True when it was handed over.
    static bool openAddress(QWidget* parent, const QString& address, const QString& proxy);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    enum class Entry { Add, Edit };
    void runEntryForm(Entry mode);
    void setNormalViewEnabled(bool on);

    WebmarksContext m_ctx;
    QPointer<WebmarksPage> m_page;
    GridLink* m_link;
};

} // namespace vumo
