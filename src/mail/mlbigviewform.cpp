/*
 * Builds a read-only window that shows plain text in a scrolling editor, with the caller's menu,
 * when given, as the editor's right-click menu. setText loads the text and moves the caret to its
 * start. A left double click on the window's own area closes it through FormDblClick. Each time it
 * is shown, the window is centred on its screen.
 */
#include "mail/mlbigviewform.h"

#include <QGuiApplication>
#include <QMenu>
#include <QMouseEvent>
#include <QScreen>
#include <QTextEdit>
#include <QVBoxLayout>

namespace vumo
{

TMlBigViewForm::TMlBigViewForm(QMenu* menu, QWidget* parent) : TGradientForm(parent)
{
    setObjectName(QStringLiteral("MlBigViewForm"));
    setCaption(QStringLiteral("  Email Big View"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowCloseButtonHint);
    auto* lay = new QVBoxLayout(clientArea());
    // A narrow band of the window itself stays around the editor: a double click there
    // closes the window.
    lay->setContentsMargins(3, 3, 3, 3);
    MlBvRichEdit = new QTextEdit(clientArea());
    MlBvRichEdit->setObjectName(QStringLiteral("MlBvRichEdit"));
    MlBvRichEdit->setReadOnly(true);
    MlBvRichEdit->setAcceptRichText(false);
    MlBvRichEdit->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    QFont f(QStringLiteral("MS Sans Serif"));
    f.setStyleHint(QFont::SansSerif);
    f.setPixelSize(13);
    MlBvRichEdit->setFont(f);
    if (menu) {
        MlBvRichEdit->setContextMenuPolicy(Qt::CustomContextMenu);
        connect(MlBvRichEdit, &QWidget::customContextMenuRequested, this,
                [this, menu](const QPoint& p) {
                    // p arrives in viewport coordinates, so it is mapped through the viewport to
                    // get the global position of the popup.
                    menu->popup(MlBvRichEdit->viewport()->mapToGlobal(p));
                });
    }
    lay->addWidget(MlBvRichEdit);
    // A dialog border: the designed size is the floor (window managers will not maximise
    // a window of fixed size).
    clientArea()->setMinimumSize(594, 401);
    // Starts the window at its size hint, which includes the 594 x 401 floor of the client area.
    resize(sizeHint());
}

void TMlBigViewForm::setText(const QString& text)
{
    MlBvRichEdit->setPlainText(text);
    QTextCursor c = MlBvRichEdit->textCursor();
    c.movePosition(QTextCursor::Start);
    // Putting the caret at the start makes a long text open at its first line.
    MlBvRichEdit->setTextCursor(c);
}

void TMlBigViewForm::FormDblClick()
{
    close();
}

void TMlBigViewForm::mouseDoubleClickEvent(QMouseEvent* e)
{
    // Only a left double click closes the window. Double clicks on the editor reach the editor,
    // not this handler.
    if (e->button() == Qt::LeftButton) {
        FormDblClick();
        return;
    }
    TGradientForm::mouseDoubleClickEvent(e);
}

void TMlBigViewForm::showEvent(QShowEvent* e)
{
    TGradientForm::showEvent(e);
    // screen() can be null before the window is placed, so the primary screen is used instead. If
    // there is no screen at all, the position is left as it is.
    QScreen* scr = screen() ? screen() : QGuiApplication::primaryScreen();
    if (scr)
        move(scr->availableGeometry().center() - QPoint(width() / 2, height() / 2));
}

} // namespace vumo
