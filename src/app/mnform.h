// The main window: the top panel, the seven tabs, the remembered window state, and what
// the program does when the window is first shown and when it closes. A tab's page is
// built the first time the tab is shown or a feature asks for it through page().
#pragma once

#include "app/mnformui.h"

#include <QMainWindow>
#include <QStringListModel>

#include <array>
#include <functional>
#include <vector>

namespace vumo
{

class CalendarPage;
class ContactsPage;
class Documents;
class EmailPage;
class GradientCaption;
class ReferencePage;
class TDataMod;
class TMultiLang;
class TSetupForm;
class UtilitiesPage;
class WebmarksPage;
class WordsPage;

// The tabs of the main window, in tab order.
enum class MnTab { Words, Contacts, Calendar, Email, Webmarks, Reference, Utilities };
constexpr int MnTabCount = 7;

template <class Page> struct MnTabOf;
template <> struct MnTabOf<WordsPage> {
    static constexpr MnTab tab = MnTab::Words;
};
template <> struct MnTabOf<ContactsPage> {
    static constexpr MnTab tab = MnTab::Contacts;
};
template <> struct MnTabOf<CalendarPage> {
    static constexpr MnTab tab = MnTab::Calendar;
};
template <> struct MnTabOf<EmailPage> {
    static constexpr MnTab tab = MnTab::Email;
};
template <> struct MnTabOf<WebmarksPage> {
    static constexpr MnTab tab = MnTab::Webmarks;
};
template <> struct MnTabOf<ReferencePage> {
    static constexpr MnTab tab = MnTab::Reference;
};
template <> struct MnTabOf<UtilitiesPage> {
    static constexpr MnTab tab = MnTab::Utilities;
};

class TMnForm : public QMainWindow
{
    Q_OBJECT
public:
    using PageHook = std::function<void(QWidget* page)>;
    using AnyPageHook = std::function<void(MnTab tab, QWidget* page)>;

    static QString mainCaption() { return QStringLiteral(" Vumo Office 1.6"); }
    // The folders start-up creates when missing, in this order.
    static QStringList startupFolders();

    explicit TMnForm(const QString& programFolder, QWidget* parent = nullptr);
    ~TMnForm() override;

    // Checks the Data folder and creates the working folders; false (after showing why)
    // when start-up must stop.
    bool FormCreate();
    // Hands over the data module and the settings dialog, which exist from here on.
    void attach(TDataMod* dm, TSetupForm* setup);

    // The window title, which the caption band shows too.
    void setCaption(const QString& caption) { setWindowTitle(caption); }
    QString caption() const { return windowTitle(); }
    QWidget* clientArea() const { return m_client; }

    // The page of a tab, built (and handed to every hook for it) the first time it is asked
    // for or its tab is shown. Every feature reaches its controls through here.
    QWidget* page(MnTab tab);
    template <class Page> Page* page() { return static_cast<Page*>(page(MnTabOf<Page>::tab)); }
    bool isPageBuilt(MnTab tab) const { return m_pages[size_t(tab)] != nullptr; }
    // Makes a tab current, building its page first.
    void showTab(MnTab tab);
    // Runs hook on the page of tab when it is built, at once when it already is. Hooks run
    // in the order they were added.
    void onPageBuilt(MnTab tab, PageHook hook);
    // Runs hook on every page when it is built (and at once on those already built), after
    // the page's own hooks: for what applies to the whole window (texts, enabling rules).
    void onEveryPageBuilt(AnyPageHook hook);
    // The proxy list of the Webmarks page, kept while the page is not built.
    QStringListModel* proxies() { return &m_proxies; }

    QString programFolder() const { return m_folder; }
    TDataMod* dataModule() const { return m_dm; }
    MnFormUi ui;
    // The document tabs of the word processor (set when its feature is wired).
    Documents* documents = nullptr;

    // Closes every open document, asking to save changed ones; false when the user
    // cancelled, which stops the whole close. Set by the word processor.
    std::function<bool()> closeDocuments;
    // Reopens the automatic backups left by an abnormal end. Set by the word processor.
    std::function<void()> restoreBackups;

    // The window's translation table; the language shown is its active language.
    TMultiLang* MultiLang = nullptr;

    // Handlers.
    void MnComboBoxLangChange();
    void MnBtnExitClick();
    void MnBtnHelpClick();
    void MnBtnAboutClick();
    void MnBtnSetupClick();
    void TrayIconClick();
    // Brings the window forward (a second start asked for it).
    void bringToFront();

    // Where the help pages are.
    QString helpFile() const;

protected:
    void showEvent(QShowEvent* e) override;
    void closeEvent(QCloseEvent* e) override;

private:
    void FormShow();
    bool FormClose();
    void loadProxies();
    bool saveProxies();
    void applyWindowState();
    void fillRefDocs(ReferencePage* refs);
    QWidget* sheet(MnTab tab) const;
    QWidget* buildPage(MnTab tab);

    QString m_folder;
    TDataMod* m_dm = nullptr;
    TSetupForm* m_setup = nullptr;
    bool m_shown = false;
    bool m_closing = false;
    QWidget* m_client = nullptr;
    GradientCaption* m_band = nullptr;
    std::array<QWidget*, MnTabCount> m_pages{};
    std::array<std::vector<PageHook>, MnTabCount> m_hooks;
    std::vector<AnyPageHook> m_anyHooks;
    QStringListModel m_proxies;
};

} // namespace vumo
