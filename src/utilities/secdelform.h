// The secure delete window: choose a file and a number of passes; the file is overwritten
// that many times and deleted, with progress shown and Cancel working meanwhile.
#pragma once

#include "core/gradientform.h"

#include <functional>

class QLabel;
class QPushButton;
class QSpinBox;

namespace vumo
{

class TSecDelForm : public TGradientForm
{
    Q_OBJECT
public:
    // While a file is overwritten the status box shows the newest progress, and input from
    // the window system is taken, this often (milliseconds). Posted events run every kilobyte.
    static constexpr int StatusInterval = 15;

    explicit TSecDelForm(QWidget* parent = nullptr);

    QLabel* Label1;
    QLabel* LblFileName;
    QLabel* Label2;
    QLabel* LblStatusDisplay;
    QLabel* Label3;
    QSpinBox* SpinEdit;
    QPushButton* BtnChooseFile;
    QPushButton* BtnCancel;
    QPushButton* BtnOK;
    QLabel* LblNote;

    // Asks for the file to delete; an empty path is a cancel. Tests replace it.
    std::function<QString(QWidget*, const QString& title)> openDialog;
    // Sees every progress text, one per kilobyte written (tests).
    std::function<void(const QString&)> onStatus;

    // Handlers.
    void BtnChooseFileClick();
    void BtnCancelClick();

    bool busy() const { return m_busy; }

    void reject() override;

private:
    void setStatus(const QString& text);
    bool m_cancel = false;
    bool m_busy = false;
};

} // namespace vumo
