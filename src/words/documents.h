// The document tabs of the word processor: new, open, save, close, print, undo, insert
// file, the plain-text box, the status bar, the right-click menu and the automatic backups.
#pragma once

#include "words/vumorichedit.h"

#include <array>
#include <functional>
#include <optional>
#include <QObject>
#include <QPointer>
#include <QStringList>

class QAbstractButton;
class QCheckBox;
class QLabel;
class QMenu;
class QPrinter;
class QTabWidget;

namespace vumo
{

class Settings;

struct DocumentsUi {
    QWidget* page = nullptr;           // the whole word-processor page (its right-click menu)
    QTabWidget* tabs = nullptr;        // PageControl1
    TvumoRichEdit* first = nullptr;    // the editor the first tab was built with (set up only)
    QCheckBox* textBox = nullptr;      // CkBoxText
    std::array<QLabel*, 6> sections{}; // WpStatusBar's six sections
    QMenu* menu = nullptr;             // WpMenu
};

class Documents : public QObject
{
    Q_OBJECT
public:
    static QString untitled() { return QStringLiteral("[Untitled]"); }
    static QString saveFilters();
    // The question a save asks before it writes a file without what the document holds:
    // "This document holds tables and pictures that Vumo Words cannot keep. Save anyway?"
    static QString saveAnywayQuestion(const QStringList& what);

    Documents(const DocumentsUi& ui, const QString& programFolder, Settings* settings,
              QObject* parent = nullptr);

    TvumoRichEdit* current() const { return m_current; }
    QWidget* currentTab() const;
    QString caption(int tab) const;
    TvumoRichEdit* editor(int tab) const;
    int count() const;
    // The hidden scratch editor other features load and convert text with.
    TvumoRichEdit* richEditLoad() const { return m_load; }

    // Dialogs, replaceable so tests can answer them.
    std::function<QString(QWidget*, const QString& title, const QString& folder)> openDialog;
    // Returns the chosen path; *filter in: the filter to select, out: the one chosen.
    std::function<QString(QWidget*, const QString& folder, const QString& proposed,
                          const QString& filters, QString* filter, const QString& suffix)>
        saveDialog;
    std::function<bool(QWidget*, QPrinter*)> printDialog;
    std::function<std::optional<QString>(QWidget*)> goToLineInput;

    // Commands.
    void WpBtnFileNewClick();
    void WpBtnFileOpenClick();
    bool WpBtnFileSaveClick();
    // False when the user cancelled (nothing closed).
    bool WpBtnFileCloseClick();
    void WpBtnFilePrintClick();
    void WpBtnUndoClick();
    void CkBoxTextClick(bool checked);
    void InsertFile1Click();
    // The character map: inserts the chosen character into the current document.
    void Character1Click();
    void setAlignment(Qt::Alignment a);
    void setBullet();
    void goToLine();
    void statusClick(int section);
    // With two or more tabs the current one goes with its editor, unasked, and the first tab
    // becomes current; a single tab stays.
    void dropCurrentTab();

    // Closes every document, first tab first, asking for each changed one; false when the
    // user cancelled, which stops the close.
    bool closeAll();
    // Writes Backup/BK000001 onward for the changed documents in tab order.
    void backupPass();
    // Reopens every backup file, each in its own tab, then a fresh empty tab.
    void restoreBackups();

    void statusRefresh();
    QString backupFolder() const { return m_folder + QStringLiteral("Backup/"); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    TvumoRichEdit* createEditor(QWidget* parent);
    void setupEditor(TvumoRichEdit* e);
    void setupMenu();
    void tabChanged(int index);
    void updateFormatChecks();
    void setLockSections();
    void showPlainTextFlag();
    // Asks before a save of the editor drops what the user has not yet agreed to lose in
    // this tab; false when the user said No.
    bool agreeToLosses(TvumoRichEdit* e);

    DocumentsUi m_ui;
    QString m_folder;
    Settings* m_settings;
    QPointer<TvumoRichEdit> m_current;
    TvumoRichEdit* m_load;
    QAction *m_left = nullptr, *m_center = nullptr, *m_right = nullptr, *m_bullet = nullptr;
    bool m_insertLock = false;
};

} // namespace vumo
