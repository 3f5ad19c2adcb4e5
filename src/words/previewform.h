// The print preview window: the pages of a TPreviewPrinter, one or two side by side, zoomed,
// paged through and printed. Made for one showing and freed when it closes.
#pragma once

#include "core/gradientform.h"

#include <functional>
#include <optional>
#include <QPoint>
#include <QSizeF>
#include <QString>

class QComboBox;
class QFrame;
class QLabel;
class QMouseEvent;
class QPaintEvent;
class QScrollArea;
class QToolButton;

namespace vumo
{

class TPreviewPrinter;

class TPreviewForm : public TGradientForm
{
    Q_OBJECT
public:
    // ZoomBox's entries.
    enum ZoomEntry {
        FitPage,
        FitWidth,
        NoChange,
        Z25,
        Z50,
        Z75,
        Z100,
        Z125,
        Z150,
        Z200,
        Z300,
        Z400
    };
    static constexpr double MinZoom = 0.1, MaxZoom = 10.0;

    explicit TPreviewForm(TPreviewPrinter* preview, QWidget* parent = nullptr);

    QToolButton* GridBut = nullptr;
    QToolButton* ZoomCursorBut = nullptr;
    QToolButton* HandCursorBut = nullptr;
    QToolButton* OnePageBut = nullptr;
    QToolButton* TwoPageBut = nullptr;
    QToolButton* FitPageBut = nullptr;
    QToolButton* FitWidthBut = nullptr;
    QToolButton* BtnLastPage = nullptr; // goes to the first page
    QToolButton* BtnPriorPage = nullptr;
    QToolButton* NextPageSpeed = nullptr;
    QToolButton* LastPageSpeed = nullptr;
    QToolButton* PageNumSpeed = nullptr;
    QLabel* CurPageLabel = nullptr;
    QLabel* ZoomLabel = nullptr;
    QComboBox* ZoomBox = nullptr;
    QToolButton* BtnPrint = nullptr;
    QToolButton* BtnExit = nullptr;
    QScrollArea* ScrollBox1 = nullptr;
    QWidget* ContainPanel = nullptr;
    QFrame* PagePanel = nullptr;
    QFrame* PagePanel2 = nullptr;
    QWidget* PB1 = nullptr;
    QWidget* PB2 = nullptr;

    // 1.0 shows the page at its real size on the screen.
    double zoom() const { return m_zoom; }
    int currentPage() const { return m_page; } // from 0
    bool twoPages() const { return m_two; }

    // The "Go to page" box, replaceable for tests: the text typed, or nothing on Cancel.
    std::function<std::optional<QString>(QWidget* parent, const QString& prompt)> pageNumberInput;

    // Handlers.
    void GridButClick();
    void ZoomBoxChange();
    void OnePageButClick();
    void TwoPageButClick();
    void FitPageButClick();
    void FitWidthButClick();
    void BtnLastPageClick();
    void BtnPriorPageClick();
    void NextPageSpeedClick();
    void LastPageSpeedClick();
    void PageNumSpeedClick();
    void BtnPrintClick();

    // The zoom a ZoomBox entry gives now (the fit entries by the scroll box's size).
    double zoomOf(int entry) const;
    void goToPage(int index);

    // The paint areas' work.
    void paintPageBox(QWidget* box, QPaintEvent* e);
    void pageBoxPress(QWidget* box, QMouseEvent* e);
    void pageBoxMove(QMouseEvent* e);
    void pageBoxRelease();

protected:
    void showEvent(QShowEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildControls();
    void selectEntry(int entry);
    void layoutPanels();
    void updateNavigation();
    void updateCursor();
    QSizeF pageInches() const;
    double screenDpiX() const;
    double screenDpiY() const;

    TPreviewPrinter* m_preview;
    double m_zoom = 1.0;
    int m_page = 0;
    bool m_two = false;
    bool m_laying = false;
    bool m_dragging = false;
    QPoint m_pressAt;     // global
    QPoint m_pressScroll; // the scroll position then
};

} // namespace vumo
