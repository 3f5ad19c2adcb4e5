// Acts on the application's modal dialogs as they come up, one step per dialog, in order,
// from the event loop they run in. A dialog a step left open is closed after a while, so a
// faulty test fails, not hangs.
#pragma once

#include <functional>
#include <QApplication>
#include <QElapsedTimer>
#include <QList>
#include <QMetaObject>
#include <QObject>
#include <QPair>
#include <QPointer>
#include <QTimer>
#include <QWidget>

class Modals : public QObject
{
public:
    using Action = std::function<void(QWidget*)>;
    Modals()
    {
        m_timer.setInterval(5);
        connect(&m_timer, &QTimer::timeout, this, &Modals::poll);
        m_timer.start();
    }
    void expect(const char* className, Action act) { m_steps.append({className, std::move(act)}); }
    bool done() const { return m_steps.isEmpty(); }

private:
    void poll()
    {
        if (m_last && m_last->isVisible() && m_acted.elapsed() > 5000) {
            qWarning("closing %s left open", m_last->metaObject()->className());
            QMetaObject::invokeMethod(m_last, "reject");
            m_acted.restart();
        }
        if (m_steps.isEmpty())
            return;
        QWidget* w = QApplication::activeModalWidget();
        if (!w || !w->isVisible() || w == m_last || !w->inherits(m_steps.first().first))
            return;
        m_last = w;
        m_acted.restart();
        const auto step = m_steps.takeFirst();
        step.second(w);
    }
    QList<QPair<const char*, Action>> m_steps;
    QPointer<QWidget> m_last;
    QElapsedTimer m_acted;
    QTimer m_timer;
};
