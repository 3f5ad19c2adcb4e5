/*
 * Runs a modal dialog that asks for a file, passes it to wipeFile with the chosen pass count, and
 * reports the outcome. BtnChooseFileClick runs the whole wipe on the GUI thread and keeps the
 * window responsive by pumping events inside the progress callback. BtnCancelClick and reject only
 * set m_cancel; the callback reads it after pumping and returns false to stop the wipe. m_busy
 * marks a running wipe, so a second choose is ignored and the window cannot close partway through.
 */
#include "utilities/secdelform.h"

#include "core/messages.h"
#include "core/wipefile.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace vumo
{

namespace
{

// Default for openDialog: the platform file dialog, whose empty result on cancel makes
// BtnChooseFileClick do nothing.
QString defaultOpen(QWidget* parent, const QString& title)
{
    return QFileDialog::getOpenFileName(parent, title);
}

// A read-only display box: sunken, white, selectable but not editable. Its minimum height is one
// text line plus 6 pixels, so an empty box keeps its height.
QLabel* whiteBox(QWidget* parent, const char* name)
{
    auto* l = new QLabel(parent);
    l->setObjectName(QLatin1String(name));
    l->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    l->setAutoFillBackground(true);
    QPalette p = l->palette();
    p.setColor(QPalette::Window, Qt::white);
    p.setColor(QPalette::WindowText, Qt::black);
    l->setPalette(p);
    l->setMinimumWidth(360);
    l->setMinimumHeight(l->fontMetrics().height() + 6);
    l->setTextInteractionFlags(Qt::TextSelectableByMouse);
    return l;
}

QLabel* fieldLabel(QWidget* parent, const char* name, const QString& text)
{
    auto* l = new QLabel(text, parent);
    l->setObjectName(QLatin1String(name));
    return l;
}

} // namespace

TSecDelForm::TSecDelForm(QWidget* parent) : TGradientForm(parent)
{
    setObjectName(QStringLiteral("TSecDelForm"));
    setCaption(QStringLiteral("  Secure File Delete"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    setModal(true);
    // Set in the constructor so BtnChooseFileClick can always call it; callers may replace it
    // afterwards.
    openDialog = defaultOpen;
    QWidget* c = clientArea();

    Label1 = fieldLabel(c, "Label1", QStringLiteral("File"));
    LblFileName = whiteBox(c, "LblFileName");
    Label2 = fieldLabel(c, "Label2", QStringLiteral("Status"));
    LblStatusDisplay = whiteBox(c, "LblStatusDisplay");
    Label3 = fieldLabel(c, "Label3", QStringLiteral("Passes"));
    SpinEdit = new QSpinBox(c);
    SpinEdit->setObjectName(QStringLiteral("SpinEdit"));
    // The spin box allows 1 to 50 passes, default 10. Its value is read once when a file is
    // chosen, and the box is disabled during the wipe.
    SpinEdit->setRange(1, 50);
    SpinEdit->setValue(10);
    Label3->setBuddy(SpinEdit);
    BtnChooseFile = new QPushButton(QStringLiteral("Select File"), c);
    BtnChooseFile->setObjectName(QStringLiteral("BtnChooseFile"));
    BtnCancel = new QPushButton(QStringLiteral("Cancel"), c);
    BtnCancel->setObjectName(QStringLiteral("BtnCancel"));
    BtnCancel->setEnabled(false);
    BtnOK = new QPushButton(QStringLiteral("OK"), c);
    BtnOK->setObjectName(QStringLiteral("BtnOK"));
    LblNote = new QLabel(
        QStringLiteral("Copy-on-write file systems (such as Btrfs or ZFS), SSDs and backups may "
                       "keep old copies of a file that no program can reach."),
        c);
    LblNote->setObjectName(QStringLiteral("LblNote"));
    LblNote->setWordWrap(true);

    auto* grid = new QGridLayout;
    grid->addWidget(Label1, 0, 0);
    grid->addWidget(LblFileName, 0, 1, 1, 3);
    grid->addWidget(Label2, 1, 0);
    grid->addWidget(LblStatusDisplay, 1, 1, 1, 3);
    grid->addWidget(Label3, 2, 0);
    grid->addWidget(SpinEdit, 2, 1);
    grid->setColumnStretch(3, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(BtnChooseFile);
    buttons->addWidget(BtnCancel);
    buttons->addStretch(1);
    buttons->addWidget(BtnOK);
    auto* lay = new QVBoxLayout(c);
    lay->addLayout(grid);
    lay->addWidget(LblNote);
    lay->addStretch(1);
    lay->addLayout(buttons);
    resize(500, 230);

    connect(BtnChooseFile, &QPushButton::clicked, this, &TSecDelForm::BtnChooseFileClick);
    connect(BtnCancel, &QPushButton::clicked, this, &TSecDelForm::BtnCancelClick);
    // OK only closes the dialog. It is disabled while a wipe runs, and reject blocks the other
    // ways out.
    connect(BtnOK, &QPushButton::clicked, this, &QDialog::accept);
}

void TSecDelForm::setStatus(const QString& text)
{
    LblStatusDisplay->setText(text);
    if (onStatus)
        onStatus(text);
}

void TSecDelForm::BtnChooseFileClick()
{
    // A click delivered while the wipe pumps events must not start a second wipe inside the first.
    if (m_busy)
        return;
    const QString path = openDialog(this, QStringLiteral("  Select file to Securely Delete"));
    if (path.isEmpty())
        return;
    // Cleared first so a Cancel left over from an earlier run cannot stop this one at once.
    m_cancel = false;
    m_busy = true;
    // While the file is overwritten only Cancel takes effect.
    BtnCancel->setEnabled(true);
    BtnChooseFile->setEnabled(false);
    BtnOK->setEnabled(false);
    SpinEdit->setEnabled(false);
    LblFileName->setText(QStringLiteral("  ") + path);
    setStatus(QStringLiteral("  Deleting ..."));
    // Paints the disabled controls and new texts before the wipe takes the thread.
    QApplication::processEvents();

    // Every kilobyte the wipe takes what was posted meanwhile (a queued Cancel), which costs
    // next to nothing. A whole round of the event loop (input from the window system, timers,
    // painting) asks the system for new input each time, which costs more than writing the
    // kilobyte; it runs, with the status box taking the newest text, once per interval.
    QElapsedTimer shown;
    shown.start();
    // wipeFile calls this after each kilobyte with the pass number and kilobytes done; returning
    // false asks it to stop. The text is built only when something reads it.
    const WipeOutcome o = wipeFile(path, SpinEdit->value(), [&](int pass, std::int64_t k) {
        auto text = [&] {
            return QStringLiteral("  Pass %1,   %2 K   processed").arg(pass).arg(k);
        };
        if (onStatus)
            onStatus(text());
        if (shown.elapsed() >= StatusInterval) {
            LblStatusDisplay->setText(text());
            QApplication::processEvents();
            shown.restart();
        } else {
            QCoreApplication::sendPostedEvents();
        }
        // After a Cancel, the box shows the exact point where the wipe stopped, even when that
        // call fell between status intervals.
        if (m_cancel)
            LblStatusDisplay->setText(text());
        return !m_cancel;
    });

    // Controls and flags are restored before any message box, so the dialog is idle and closable
    // while the message waits.
    BtnCancel->setEnabled(false);
    BtnChooseFile->setEnabled(true);
    BtnOK->setEnabled(true);
    SpinEdit->setEnabled(true);
    m_cancel = false;
    m_busy = false;
    switch (o.result) {
    case WipeResult::Deleted:
        msg::message(this, QStringLiteral("The file\r\n") + path + QStringLiteral("\r\n") +
                               QStringLiteral("has been Securely Deleted !"));
        LblFileName->clear();
        LblStatusDisplay->clear();
        break;
    // A cancelled wipe leaves the file name and the last progress text on show.
    case WipeResult::Cancelled:
        break;
    case WipeResult::Refused:
        LblFileName->clear();
        LblStatusDisplay->clear();
        msg::show(this, msg::Kind::Warning, o.error);
        break;
    case WipeResult::Failed:
        LblFileName->clear();
        LblStatusDisplay->clear();
        msg::standardError(this, o.error);
        break;
    }
}

void TSecDelForm::BtnCancelClick()
{
    m_cancel = true;
}

void TSecDelForm::reject()
{
    // Escape and the close box cancel a running wipe; the window closes only when idle.
    if (m_busy) {
        // This only sets the flag. The progress callback sees it after its next event pump and
        // stops the wipe, while the window stays open.
        BtnCancelClick();
        return;
    }
    TGradientForm::reject();
}

} // namespace vumo
