// The display window of one reference document: its name over its formatted text, read
// only, and a command that copies the text into a new word-processor document.
#pragma once

#include "core/gradientform.h"

#include <functional>

class QFrame;
class QLabel;
class QTextDocument;
class QToolButton;

namespace vumo
{

class Dataset;
class TvumoRichEdit;

class TRefDocForm : public TGradientForm
{
    Q_OBJECT
public:
    static QString windowCaption() { return QStringLiteral("    Display Reference Documents"); }

    // Shows the current record of table (the document the caller filtered it to); none
    // shows an empty window.
    explicit TRefDocForm(Dataset* table, QWidget* parent = nullptr);

    // Runs on the copy command with the displayed text, before the window closes.
    std::function<void(const QTextDocument&)> onCopy;

    // Copies the whole text, with its formatting, to the clipboard, hands it to onCopy and
    // closes the window.
    void BtnCopyClick();

    QFrame* Panel1;
    QToolButton* BtnCopy;
    QToolButton* BtnExit;
    QLabel* LblDocName;
    TvumoRichEdit* RichEdit1;
};

} // namespace vumo
