// The suite's caption band: the window's title painted on the suite's gradient above the
// window's own content. The window manager owns the real title bar, so the caption is shown
// in both. Dialogs derive from TGradientForm; the main window, which is no dialog, puts the
// same band over its client area with addGradientCaption.
#pragma once

#include <QColor>
#include <QDialog>

namespace vumo
{

class GradientCaption : public QWidget
{
    Q_OBJECT
public:
    // Shows the title of window (the top-level window that holds the band) and follows it.
    GradientCaption(QWidget* window, QWidget* parent);
    QSize sizeHint() const override;

    static QColor captionTextColor() { return Qt::black; }
    static QColor gradientStartColor() { return {0xff, 0xff, 0xe1}; } // clInfoBk
    static QColor gradientStopColor() { return Qt::blue; }

protected:
    void paintEvent(QPaintEvent*) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* m_window;
};

// Fills host with the caption band of window over an empty client area, which it returns.
QWidget* addGradientCaption(QWidget* window, QWidget* host, GradientCaption** band = nullptr);

class TGradientForm : public QDialog
{
    Q_OBJECT
public:
    explicit TGradientForm(QWidget* parent = nullptr);

    // Sets the window title, which the caption band shows.
    void setCaption(const QString& caption) { setWindowTitle(caption); }
    QString caption() const { return windowTitle(); }

    // The area below the caption band that holds the window's controls.
    QWidget* clientArea() const { return m_client; }
    GradientCaption* captionBand() const { return m_band; }

    QColor captionTextColor() const { return GradientCaption::captionTextColor(); }
    QColor gradientStartColor() const { return GradientCaption::gradientStartColor(); }
    QColor gradientStopColor() const { return GradientCaption::gradientStopColor(); }
    bool useWin98Gradient() const { return true; }

private:
    GradientCaption* m_band = nullptr;
    QWidget* m_client;
};

} // namespace vumo
