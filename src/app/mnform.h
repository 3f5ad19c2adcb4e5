// The main window: the top panel, the seven tabs, the remembered window state, and what
// the program does when the window is first shown and when it closes.
#pragma once

#include "app/mnformui.h"
#include "core/gradientform.h"

#include <functional>

namespace vumo
{

class Documents;
class TDataMod;
class TSetupForm;

class TMnForm : public TGradientForm
{
    Q_OBJECT
public:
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

    // Handlers.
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
    void reject() override;

private:
    void FormShow();
    bool FormClose();
    void loadProxies();
    bool saveProxies();
    void fillRefDocs();
    void fillMailTree();
    void applyWindowState();

    QString m_folder;
    TDataMod* m_dm = nullptr;
    TSetupForm* m_setup = nullptr;
    bool m_shown = false;
    bool m_closing = false;
};

} // namespace vumo
