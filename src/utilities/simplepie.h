// A flat 3-D pie gauge: the used share as a sector of an elliptic top face over a rim.
#pragma once

#include <QColor>
#include <QImage>
#include <QWidget>

namespace vumo
{

class TSimplePie : public QWidget
{
    Q_OBJECT
public:
    explicit TSimplePie(QWidget* parent = nullptr);

    int position() const { return m_position; }
    void setPosition(int percent); // clamped to 0-100

    QColor basecolor() const { return m_base; }
    void setBasecolor(const QColor& c);
    QColor usedcolor() const { return m_used; }
    void setUsedcolor(const QColor& c);

    // Side shades: every channel of the colour halved.
    static QColor shade(const QColor& c);

    // The picture as painted, rebuilt when the position, a colour or the size changes (a
    // hidden widget gets no resize event, so the size is checked here too).
    const QImage& picture() const;

    QSize sizeHint() const override { return {128, 64}; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void render() const;

    int m_position = 64;
    QColor m_base = Qt::magenta;
    QColor m_used = QColor(0, 0, 255);
    mutable QImage m_picture;
};

} // namespace vumo
