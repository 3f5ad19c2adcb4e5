// The dialogs of Vumo Zip: adding files, extracting, the overwrite question and the comment
// editor (which the fax log viewer reuses).
#pragma once

#include "core/gradientform.h"
#include "utilities/ziparchive.h"

#include <functional>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QToolButton;

namespace vumo
{

// The desktop's file choosers and file opener as Vumo Zip uses them; tests replace them.
struct ZipDesktop {
    std::function<QString(QWidget*, const QString& caption, const QString& dir)> openArchive;
    std::function<QString(QWidget*, const QString& caption, const QString& dir)> newArchive;
    std::function<QString(QWidget*, const QString& caption, const QString& proposed)> saveAs;
    std::function<QStringList(QWidget*, const QString& caption, const QString& dir)> chooseFiles;
    std::function<QString(QWidget*, const QString& caption, const QString& dir)> chooseFolder;
    // Opens a file with the program the desktop associates with its type.
    std::function<bool(const QString& path)> openFile;

    static ZipDesktop& instance();
    // Back to the real dialogs and the real desktop.
    static void reset();
};

class TZipAddFilesForm : public TGradientForm
{
    Q_OBJECT
public:
    explicit TZipAddFilesForm(QWidget* parent = nullptr);

    // The option controls take these values; the file list starts empty.
    void setOptions(const ZipAddOptions& o);
    ZipAddOptions options() const;

    QPushButton* SelectFilesBtn;
    QLineEdit* Wildcards;
    QPushButton* AddWildCardBtn;
    QListWidget* SelectedFiles;
    QLineEdit* RootDir;
    QToolButton* RootDirBtn;
    QCheckBox* RelativeDir;
    QCheckBox* RecurseChk;
    QCheckBox* SaveDirInfoChk;
    QCheckBox* Store83Format;
    QCheckBox* MultiMode;
    QLineEdit* Password;
    QComboBox* ZipAction;
    QPushButton* OKBtn;
    QPushButton* CancelBtn;

    void SelectFilesBtnClick();
    void AddWildCardBtnClick();
    void RootDirBtnClick();
    void OKBtnClick();

protected:
    void showEvent(QShowEvent* e) override;
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    void addToList(const QString& item);
    void updateRelativeDir();
};

class TZipExtractForm : public TGradientForm
{
    Q_OBJECT
public:
    enum class Which { Selected, All, Mask };
    explicit TZipExtractForm(QWidget* parent = nullptr);

    // "Selected Files" is offered (and chosen) only when entries are selected.
    void setup(const ZipExtractOptions& o, bool haveSelection);
    // Destination, overwrite mode, folders, attributes and password as set in the dialog.
    ZipExtractOptions options() const;
    Which which() const;

    QRadioButton* SelectedFilesRadio;
    QRadioButton* AllFilesRadio;
    QRadioButton* UseMaskRadio;
    QLineEdit* ExtractMask;
    QLineEdit* DestDir;
    QToolButton* DestDirBtn;
    QComboBox* Overwrite;
    QLineEdit* Password;
    QCheckBox* RecreateDir;
    QCheckBox* RetainAttributesChk;
    QPushButton* OKBtn;
    QPushButton* CancelBtn;
};

class TZipOvrWriteForm : public TGradientForm
{
    Q_OBJECT
public:
    explicit TZipOvrWriteForm(QWidget* parent = nullptr);
    void setMessage(const QString& text);
    ZipOverwriteChoice choice() const { return m_choice; }

    QLabel* LblOvrWriteMsg;
    QPushButton* YesBtn;
    QPushButton* SkipBtn;
    QPushButton* RenameBtn;
    QPushButton* CancelBtn;

    void reject() override; // Escape and closing the window mean Skip

private:
    void answer(ZipOverwriteChoice c);
    ZipOverwriteChoice m_choice = ZipOverwriteChoice::Skip;
};

class TZipCommentForm : public TGradientForm
{
    Q_OBJECT
public:
    explicit TZipCommentForm(QWidget* parent = nullptr);
    void setText(const QString& text);
    QString text() const;

    QPlainTextEdit* CommentMemo;
    QPushButton* OKBtn;
    QPushButton* CancelBtn;

protected:
    void showEvent(QShowEvent* e) override;
};

} // namespace vumo
