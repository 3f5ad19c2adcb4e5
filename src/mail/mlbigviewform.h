// The "Big View" of a mail message: the viewer's text in a larger, read-only window.
#pragma once

#include "core/gradientform.h"

class QMenu;
class QTextEdit;

namespace vumo
{

class TMlBigViewForm : public TGradientForm
{
    Q_OBJECT
public:
    // menu: the viewer's menu, also the editor's right-click menu here.
    explicit TMlBigViewForm(QMenu* menu, QWidget* parent = nullptr);

    QTextEdit* MlBvRichEdit;

    // Shows the text with the caret at its start.
    void setText(const QString& text);

    void FormDblClick();

protected:
    void mouseDoubleClickEvent(QMouseEvent* e) override;
    void showEvent(QShowEvent* e) override;
};

} // namespace vumo
