// Base of every window of the suite: a caption band painted with the suite's gradient
// above the window's own content. The window manager owns the real title bar, so the
// caption is shown in both.
#pragma once

#include <QColor>
#include <QDialog>

namespace vumo
{

class GradientCaption;

class TGradientForm : public QDialog
{
    Q_OBJECT
public:
    explicit TGradientForm(QWidget* parent = nullptr);

    // Sets the window title and redraws the caption band.
    void setCaption(const QString& caption);
    QString caption() const { return windowTitle(); }

    // The area below the caption band that holds the window's controls.
    QWidget* clientArea() const { return m_client; }
    GradientCaption* captionBand() const { return m_band; }

    QColor captionTextColor() const { return m_textColor; }
    QColor gradientStartColor() const { return m_start; }
    QColor gradientStopColor() const { return m_stop; }
    bool useWin98Gradient() const { return true; }

private:
    friend class GradientCaption;
    GradientCaption* m_band;
    QWidget* m_client;
    QColor m_textColor{Qt::black};
    QColor m_start{0xff, 0xff, 0xe1}; // clInfoBk
    QColor m_stop{Qt::blue};
};

class GradientCaption : public QWidget
{
    Q_OBJECT
public:
    explicit GradientCaption(TGradientForm* form);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent*) override;

private:
    TGradientForm* m_form;
};

} // namespace vumo
