#include "core/gradientform.h"

#include <QLinearGradient>
#include <QPainter>
#include <QVBoxLayout>

namespace vumo
{

TGradientForm::TGradientForm(QWidget* parent) : QDialog(parent)
{
    m_band = new GradientCaption(this);
    m_band->setObjectName(QStringLiteral("GradientCaption"));
    m_client = new QWidget(this);
    m_client->setObjectName(QStringLiteral("ClientArea"));
    auto* lay = new QVBoxLayout(this);
    lay->setContentsMargins(0, 0, 0, 0);
    lay->setSpacing(0);
    lay->addWidget(m_band);
    lay->addWidget(m_client, 1);
}

void TGradientForm::setCaption(const QString& caption)
{
    setWindowTitle(caption);
    m_band->update();
}

GradientCaption::GradientCaption(TGradientForm* form) : QWidget(form), m_form(form)
{
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

QSize GradientCaption::sizeHint() const
{
    QFont f = font();
    f.setBold(true);
    return {200, QFontMetrics(f).height() + 6};
}

void GradientCaption::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    QLinearGradient g(rect().topLeft(), rect().topRight());
    g.setColorAt(0, m_form->gradientStartColor());
    g.setColorAt(1, m_form->gradientStopColor());
    p.fillRect(rect(), g);
    QFont f = font();
    f.setBold(true);
    p.setFont(f);
    p.setPen(m_form->captionTextColor());
    p.drawText(rect().adjusted(4, 0, -4, 0), Qt::AlignVCenter | Qt::AlignLeft,
               m_form->windowTitle());
}

} // namespace vumo
