// The contact list's print window: paper size, order, categories and notes; OK prints the
// list straight to the default printer.
#pragma once

#include "core/gradientform.h"
#include "core/printing.h"

#include <memory>
#include <QStringList>

class QCheckBox;
class QGroupBox;
class QPushButton;
class QRadioButton;

namespace vumo
{

class CategoryCheckList;
class Dataset;

class TContPrtForm : public TGradientForm
{
    Q_OBJECT
public:
    // Private instances of contacts and cbnotes, open; the window orders and filters them
    // as it prints, so the main window's current contact stays where it is.
    TContPrtForm(std::unique_ptr<Dataset> contacts, std::unique_ptr<Dataset> notes,
                 QWidget* parent = nullptr);
    ~TContPrtForm() override;

    // How OK readies the printer; empty: the default printer, or a PDF file when there is
    // none. Tests print to a file of their own.
    PrinterSetup printerSetup;

    QRadioButton* RadBtnLetter;
    QRadioButton* RadBtnHalf;
    QRadioButton* RadBtnLastName;
    QRadioButton* RadBtnCompany;
    QRadioButton* RadBtnCategory;
    QCheckBox* CkBxNotes;
    QCheckBox* CkBxAllCats;
    CategoryCheckList* CkLstCategories;
    QPushButton* BtnPreview;
    QPushButton* BtnCancel;

    // OK: prints and closes; stays open when no category is checked, when there is nothing
    // to print or when the job was not sent.
    void BtnPreviewClick();
    void CkBxAllCatsClick();
    // The categories chosen at the last OK.
    QStringList chosenCategories() const { return m_chosen; }

private:
    std::unique_ptr<Dataset> m_contacts;
    std::unique_ptr<Dataset> m_notes;
    QStringList m_chosen;
};

} // namespace vumo
