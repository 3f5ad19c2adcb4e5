// The find and replace window: one window for the whole run, built the first time it is
// asked for, then only shown and hidden. It stays on top without blocking the document and
// keeps its texts and boxes between uses. It always works on the editor that is current
// when a button is pressed.
#pragma once

#include "core/gradientform.h"
#include "words/findreplace.h"

#include <functional>

class QCheckBox;
class QLineEdit;
class QPushButton;
class QTextEdit;

namespace vumo
{

class TFindReplaceForm : public TGradientForm
{
    Q_OBJECT
public:
    // currentEditor: the editor the buttons act on at the moment (may be null).
    explicit TFindReplaceForm(std::function<QTextEdit*()> currentEditor, QWidget* parent = nullptr);

    // The window of the parent, built at the first call and the same ever after.
    static TFindReplaceForm* instance(QWidget* window, std::function<QTextEdit*()> currentEditor);

    // Shows the window (and brings it forward), the search text focused.
    void open();

    void FEditChange(const QString& text);
    void BtnFindNextClick();
    void BtnReplaceClick();
    // The number of replacements made.
    int BtnReplaceAllClick();

protected:
    void showEvent(QShowEvent* e) override;

private:
    FindOptions options() const;
    // Writes back what the step changed in the options: "Start at Top" works once.
    void afterStep(const FindOptions& o);

    std::function<QTextEdit*()> m_editor;
    QLineEdit *FEdit, *REdit;
    QPushButton *BtnFindNext, *BtnReplace, *BtnReplaceAll, *BtnCancel;
    QCheckBox *mcase, *wword, *starttop, *searchup;
};

} // namespace vumo
