// The webmark list's print window: all categories or the checked ones; OK writes the list
// into the scratch editor and prints it straight to the default printer.
#pragma once

#include "core/gradientform.h"

#include <functional>
#include <memory>

class QCheckBox;
class QPushButton;
class QTextDocument;

namespace vumo
{

class CategoryCheckList;
class Dataset;
class TvumoRichEdit;

class TWmPrtForm : public TGradientForm
{
    Q_OBJECT
public:
    // How the list reaches the printer: printOnDefaultPrinter's shape. Tests replace it.
    using Printer = std::function<bool(QWidget* parent, const QTextDocument& doc,
                                       const QString& jobTitle, double inches)>;

    // webmarks: a private instance, open; scratch: the hidden editor the list is written
    // into (its margins and font are put back afterwards, whatever happens).
    TWmPrtForm(std::unique_ptr<Dataset> webmarks, TvumoRichEdit* scratch,
               QWidget* parent = nullptr);
    ~TWmPrtForm() override;

    Printer printer;

    QCheckBox* CkBxAllCats;
    CategoryCheckList* CkLstCategories;
    QPushButton* BtnOK;
    QPushButton* BtnCancel;

    void CkBxAllCatsClick();
    // OK: prints and closes; stays open when no category is checked or nothing was printed.
    void BtnOKClick();

private:
    void writeList();
    std::unique_ptr<Dataset> m_webmarks;
    TvumoRichEdit* m_scratch;
};

} // namespace vumo
