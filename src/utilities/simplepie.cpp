#include "utilities/simplepie.h"

#include <algorithm>
#include <cmath>
#include <QEvent>
#include <QPainter>
#include <QPainterPath>

namespace vumo
{
namespace
{
constexpr int RimDepth = 11; // the lower half of the face moved down this far: a 12-pixel rim
}

TSimplePie::TSimplePie(QWidget* parent) : QWidget(parent)
{
    resize(128, 64);
    render();
}

void TSimplePie::setPosition(int percent)
{
    percent = std::clamp(percent, 0, 100);
    if (percent == m_position)
        return;
    m_position = percent;
    render();
    update();
}

void TSimplePie::setBasecolor(const QColor& c)
{
    m_base = c;
    render();
    update();
}

void TSimplePie::setUsedcolor(const QColor& c)
{
    m_used = c;
    render();
    update();
}

QColor TSimplePie::shade(const QColor& c)
{
    return QColor(c.red() / 2, c.green() / 2, c.blue() / 2);
}

const QImage& TSimplePie::picture() const
{
    if (m_picture.size() != size())
        render();
    return m_picture;
}

void TSimplePie::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.drawImage(0, 0, picture());
}

void TSimplePie::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    render();
}

void TSimplePie::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::PaletteChange)
        render();
}

void TSimplePie::render() const
{
    const int w = std::max(width(), 1);
    const int h = std::max(height(), 1);
    m_picture = QImage(w, h, QImage::Format_RGB32);
    m_picture.fill(palette().color(QPalette::Button));
    if (w < 2 || h < RimDepth + 2)
        return;

    QPainter p(&m_picture);
    p.setRenderHint(QPainter::Antialiasing, false);
    const QRectF face(0, 0, w - 1, h - 1 - RimDepth);
    const QRectF low = face.translated(0, RimDepth);
    const QPointF centre = face.center();

    // Qt counts angles anticlockwise from three o'clock; the used share starts at nine o'clock
    // and runs clockwise, so the point at a share s lies at 180 - 3.6 s degrees.
    const double end = 180.0 - m_position * 3.6;

    // The rim between two angles of the front (lower) half, from <from> down to <to>.
    auto rim = [&](double from, double to) {
        QPainterPath path;
        path.arcMoveTo(face, from);
        path.arcTo(face, from, to - from);
        QPainterPath lower;
        lower.arcMoveTo(low, to);
        path.lineTo(lower.currentPosition());
        path.arcTo(low, to, from - to);
        path.closeSubpath();
        return path;
    };
    p.setPen(Qt::NoPen);
    if (m_position > 51)
        p.fillPath(rim(0.0, end), shade(m_used));
    if (m_position < 98)
        p.fillPath(rim(std::min(end, 0.0), -180.0), shade(m_base));

    p.setPen(Qt::black);
    p.setBrush(Qt::NoBrush);
    p.drawArc(low, 180 * 16, 180 * 16);
    p.drawLine(QPointF(face.left(), centre.y()), QPointF(face.left(), centre.y() + RimDepth));
    p.drawLine(QPointF(face.right(), centre.y()), QPointF(face.right(), centre.y() + RimDepth));

    p.setBrush(m_base);
    p.drawEllipse(face);
    if (m_position > 0) {
        p.setBrush(m_used);
        if (m_position >= 100)
            p.drawEllipse(face);
        else
            p.drawPie(face, 180 * 16, -int(std::lround(m_position * 3.6 * 16)));
    }
}

} // namespace vumo
