#include "core/entermoveson.h"

#include <QKeyEvent>
#include <QPointer>
#include <QPushButton>
#include <QWidget>

namespace vumo
{

namespace
{

// QWidget::focusNextPrevChild is protected; reached through a member pointer it is the
// window's own Tab step, with its focus policies and wrapping.
struct FocusChain : QWidget {
    using QWidget::focusNextPrevChild;
};

class EnterFilter : public QObject
{
public:
    explicit EnterFilter(QWidget* window) : QObject(window), m_window(window) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (isEnterKey(event) && m_window) {
            bool (QWidget::*moveOn)(bool) = &FocusChain::focusNextPrevChild;
            (m_window->*moveOn)(true);
            return true;
        }
        return QObject::eventFilter(watched, event);
    }

private:
    QPointer<QWidget> m_window;
};

} // namespace

bool isEnterKey(const QEvent* event)
{
    if (event->type() != QEvent::KeyPress)
        return false;
    const int key = static_cast<const QKeyEvent*>(event)->key();
    return key == Qt::Key_Return || key == Qt::Key_Enter;
}

void enterMovesOn(QWidget* window)
{
    auto* filter = new EnterFilter(window);
    window->installEventFilter(filter);
    const auto children = window->findChildren<QWidget*>();
    for (QWidget* w : children) {
        // Drop-down lists and their like open windows of their own: those keep their keys.
        if (w->window() != window || w->focusPolicy() == Qt::NoFocus)
            continue;
        w->installEventFilter(filter);
        if (auto* b = qobject_cast<QPushButton*>(w)) {
            b->setAutoDefault(false);
            b->setDefault(false);
        }
    }
}

} // namespace vumo
