/*
 * Paints a band with a window's title on a left-to-right gradient and repaints it when that title
 * changes. addGradientCaption stacks the band over a client widget in a host. TGradientForm
 * applies this to itself, so a dialog's controls go in clientArea, not on the dialog.
 */
#include "core/gradientform.h"

#include <QEvent>
#include <QLinearGradient>
#include <QPainter>
#include <QVBoxLayout>

namespace vumo
{

GradientCaption::GradientCaption(QWidget* window, QWidget* parent)
    : QWidget(parent), m_window(window)
{
    setObjectName(QStringLiteral("GradientCaption"));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // The band filters the window's events to catch title changes; every event is passed on.
    m_window->installEventFilter(this);
}

QSize GradientCaption::sizeHint() const
{
    QFont f = font();
    f.setBold(true);
    // Height is the bold font's line height plus 6. The width is only a hint, since the band
    // expands.
    return {200, QFontMetrics(f).height() + 6};
}

bool GradientCaption::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_window && event->type() == QEvent::WindowTitleChange)
        update();
    return QWidget::eventFilter(watched, event);
}

void GradientCaption::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    QLinearGradient g(rect().topLeft(), rect().topRight());
    g.setColorAt(0, gradientStartColor());
    g.setColorAt(1, gradientStopColor());
    p.fillRect(rect(), g);
    QFont f = font();
    f.setBold(true);
    p.setFont(f);
    p.setPen(captionTextColor());
    p.drawText(rect().adjusted(4, 0, -4, 0), Qt::AlignVCenter | Qt::AlignLeft,
               m_window->windowTitle());
}

QWidget* addGradientCaption(QWidget* window, QWidget* host, GradientCaption** band)
{
    auto* b = new GradientCaption(window, host);
    auto* client = new QWidget(host);
    client->setObjectName(QStringLiteral("ClientArea"));
    // Gives host this layout, so host must not already have one. The client's stretch of 1 gives
    // it all spare height.
    auto* lay = new QVBoxLayout(host);
    lay->setContentsMargins(0, 0, 0, 0);
    lay->setSpacing(0);
    lay->addWidget(b);
    lay->addWidget(client, 1);
    if (band)
        *band = b;
    return client;
}

TGradientForm::TGradientForm(QWidget* parent) : QDialog(parent)
{
    m_client = addGradientCaption(this, this, &m_band);
}

} // namespace vumo
