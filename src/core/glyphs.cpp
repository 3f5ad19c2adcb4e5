/*
 * Paints each Pic as a 32 by 32 antialiased pixmap, with an optional corner badge for its Mark.
 * The pixmap is handed out as a QIcon that paints it only when the icon is first painted or asked
 * for a pixmap. glyph and standardGlyph each keep a hash from key to icon for the whole run, so
 * every request for one key returns a copy of the same icon. LazyIconEngine holds a maker function
 * and builds the real icon on first use. standardGlyph uses the same engine to put off asking the
 * application style for its icon.
 */
#include "core/glyphs.h"

#include <QApplication>
#include <QHash>
#include <QIconEngine>
#include <QPainter>
#include <QPainterPath>

#include <functional>

namespace vumo
{

namespace
{

// Side of every painted picture in pixels; all coordinates below are in this 32 by 32 frame.
constexpr int kPicSize = 32;
const QColor kInk(60, 60, 60);

void drawMark(QPainter& p, Mark mark)
{
    if (mark == Mark::None)
        return;
    // The badge is a 14-pixel disc in the lower right corner, painted over whatever the picture
    // has there. Its fill stays the default for the three direction marks.
    const QRectF badge(17, 17, 14, 14);
    QColor fill(40, 90, 190);
    if (mark == Mark::Plus)
        fill = QColor(40, 150, 60);
    else if (mark == Mark::Cross)
        fill = QColor(200, 40, 40);
    p.setPen(QPen(Qt::white, 1));
    p.setBrush(fill);
    p.drawEllipse(badge);
    // Symbols are stroked in white about the disc's centre with no brush, so the polylines are not
    // filled.
    p.setPen(QPen(Qt::white, 2.2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Qt::NoBrush);
    const qreal x = badge.center().x();
    const qreal y = badge.center().y();
    switch (mark) {
    case Mark::Plus:
        p.drawLine(QPointF(x - 4, y), QPointF(x + 4, y));
        p.drawLine(QPointF(x, y - 4), QPointF(x, y + 4));
        break;
    case Mark::Cross:
        p.drawLine(QPointF(x - 3, y - 3), QPointF(x + 3, y + 3));
        p.drawLine(QPointF(x - 3, y + 3), QPointF(x + 3, y - 3));
        break;
    // Each arrow is a shaft plus a three-point head whose tip lies at the shaft's end, 4 pixels
    // from the centre.
    case Mark::Left:
        p.drawPolyline(QPolygonF({QPointF(x + 4, y), QPointF(x - 4, y)}));
        p.drawPolyline(
            QPolygonF({QPointF(x - 1, y - 3), QPointF(x - 4, y), QPointF(x - 1, y + 3)}));
        break;
    case Mark::Right:
        p.drawPolyline(QPolygonF({QPointF(x - 4, y), QPointF(x + 4, y)}));
        p.drawPolyline(
            QPolygonF({QPointF(x + 1, y - 3), QPointF(x + 4, y), QPointF(x + 1, y + 3)}));
        break;
    case Mark::Down:
        p.drawPolyline(QPolygonF({QPointF(x, y - 4), QPointF(x, y + 4)}));
        p.drawPolyline(
            QPolygonF({QPointF(x - 3, y + 1), QPointF(x, y + 4), QPointF(x + 3, y + 1)}));
        break;
    case Mark::None:
        break;
    }
}

void drawPage(QPainter& p, const QRectF& r, int lines)
{
    p.setPen(QPen(kInk, 1.2));
    p.setBrush(Qt::white);
    p.drawRect(r);
    p.setPen(QPen(QColor(120, 120, 140), 1));
    for (int i = 0; i < lines; ++i) {
        const qreal y = r.top() + 4 + i * 3.5;
        p.drawLine(QPointF(r.left() + 3, y), QPointF(r.right() - 3, y));
    }
}

void drawText(QPainter& p, const QRectF& r, const QString& text, int pixelSize, const QColor& c,
              bool serif = false)
{
    // If the named family is missing, the style hint lets Qt pick another serif or sans-serif
    // font. Text is always bold and centred in r.
    QFont f(serif ? QStringLiteral("DejaVu Serif") : QStringLiteral("DejaVu Sans"));
    f.setStyleHint(serif ? QFont::Serif : QFont::SansSerif);
    f.setPixelSize(pixelSize);
    f.setBold(true);
    p.setFont(f);
    p.setPen(c);
    p.drawText(r, Qt::AlignCenter, text);
}

void drawPic(QPainter& p, Pic pic)
{
    // Each case draws back to front: what comes later covers what came before, and several
    // pictures depend on that.
    const QPen outline(kInk, 1.5);
    switch (pic) {
    case Pic::Printer:
        // The top sheet is drawn first, so the body drawn next hides its lower half. The lower
        // sheet is drawn last and sits in front of the body.
        drawPage(p, QRectF(9, 3, 14, 10), 0);
        p.setPen(outline);
        p.setBrush(QColor(150, 150, 165));
        p.drawRoundedRect(QRectF(3, 11, 26, 12), 2, 2);
        drawPage(p, QRectF(9, 19, 14, 10), 2);
        break;
    case Pic::Envelope:
        p.setPen(outline);
        p.setBrush(QColor(255, 248, 210));
        p.drawRect(QRectF(3, 7, 26, 18));
        p.drawPolyline(QPolygonF({QPointF(3, 7), QPointF(16, 17), QPointF(29, 7)}));
        break;
    case Pic::Fax:
        // The sheet sticks up behind the body, a tall dark bar sits at the left edge, and the keys
        // are a 2 by 3 block of white rectangles drawn with no pen.
        drawPage(p, QRectF(13, 2, 14, 13), 2);
        p.setPen(outline);
        p.setBrush(QColor(120, 120, 135));
        p.drawRoundedRect(QRectF(8, 13, 22, 15), 2, 2);
        p.setBrush(QColor(40, 40, 40));
        p.drawRoundedRect(QRectF(2, 9, 6, 20), 3, 3);
        p.setPen(Qt::NoPen);
        p.setBrush(Qt::white);
        for (int row = 0; row < 2; ++row)
            for (int col = 0; col < 3; ++col)
                p.drawRect(QRectF(13 + col * 5, 18 + row * 4, 3, 2));
        break;
    case Pic::Magnifier:
        // The handle is drawn first so the lens, whose brush has alpha 200, lies over the handle's
        // inner end.
        p.setPen(QPen(QColor(120, 80, 40), 4, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(19, 19), QPointF(28, 28));
        p.setPen(QPen(QColor(30, 80, 170), 3));
        p.setBrush(QColor(190, 220, 250, 200));
        p.drawEllipse(QRectF(4, 4, 17, 17));
        break;
    case Pic::Person:
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(70, 110, 190));
        p.drawEllipse(QRectF(10, 3, 11, 11));
        p.drawRoundedRect(QRectF(5, 15, 21, 15), 7, 7);
        break;
    case Pic::Note:
        p.setPen(outline);
        p.setBrush(QColor(255, 235, 120));
        p.drawPolygon(QPolygonF(
            {QPointF(5, 3), QPointF(21, 3), QPointF(27, 9), QPointF(27, 29), QPointF(5, 29)}));
        p.setPen(QPen(QColor(150, 120, 40), 1));
        for (int i = 0; i < 4; ++i)
            p.drawLine(QPointF(8, 11 + i * 4), QPointF(24, 11 + i * 4));
        break;
    case Pic::Pencil:
        // Turns 45 degrees about the centre, then draws an upright pencil from the eraser at y -15
        // to the tip at 13. save and restore keep the turn from reaching the badge drawn later on
        // this painter.
        p.save();
        p.translate(16, 16);
        p.rotate(45);
        p.setPen(QPen(kInk, 1));
        p.setBrush(QColor(250, 200, 50));
        p.drawRect(QRectF(-3.5, -12, 7, 18));
        p.setBrush(QColor(240, 150, 160));
        p.drawRect(QRectF(-3.5, -15, 7, 3));
        p.setBrush(QColor(230, 200, 160));
        p.drawPolygon(QPolygonF({QPointF(-3.5, 6), QPointF(3.5, 6), QPointF(0, 13)}));
        p.restore();
        break;
    case Pic::Globe:
        p.setPen(QPen(QColor(30, 90, 160), 1.5));
        p.setBrush(QColor(150, 200, 240));
        p.drawEllipse(QRectF(3, 3, 26, 26));
        p.setBrush(Qt::NoBrush);
        // The brush is cleared so the narrow inner ellipse and the lines are stroked over the
        // filled disc without covering it.
        p.drawEllipse(QRectF(10, 3, 12, 26));
        p.drawLine(QPointF(16, 3), QPointF(16, 29));
        p.drawLine(QPointF(3, 16), QPointF(29, 16));
        p.drawLine(QPointF(6, 9.5), QPointF(26, 9.5));
        p.drawLine(QPointF(6, 22.5), QPointF(26, 22.5));
        break;
    case Pic::Clock:
        p.setPen(QPen(kInk, 2));
        p.setBrush(Qt::white);
        p.drawEllipse(QRectF(3, 3, 26, 26));
        p.setPen(QPen(kInk, 2, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(16, 16), QPointF(16, 7));
        p.drawLine(QPointF(16, 16), QPointF(22, 16));
        break;
    case Pic::Checklist:
        drawPage(p, QRectF(5, 3, 22, 26), 0);
        // Three rows 7 pixels apart, each a box and a line. Only the first two rows get a tick,
        // drawn after the box so it crosses it.
        for (int i = 0; i < 3; ++i) {
            const qreal y = 7 + i * 7;
            p.setPen(QPen(kInk, 1));
            p.setBrush(Qt::NoBrush);
            p.drawRect(QRectF(8, y, 5, 5));
            p.drawLine(QPointF(15, y + 2.5), QPointF(24, y + 2.5));
            if (i < 2) {
                p.setPen(QPen(QColor(30, 140, 50), 1.8));
                p.drawPolyline(
                    QPolygonF({QPointF(8, y + 2), QPointF(10, y + 5), QPointF(14, y - 1)}));
            }
        }
        break;
    case Pic::YearGrid:
        p.setPen(outline);
        p.setBrush(Qt::white);
        p.drawRect(QRectF(3, 5, 26, 23));
        p.setBrush(QColor(200, 50, 50));
        p.drawRect(QRectF(3, 5, 26, 6));
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(90, 90, 110));
        for (int row = 0; row < 3; ++row)
            for (int col = 0; col < 4; ++col)
                p.drawRect(QRectF(6 + col * 6, 14 + row * 5, 3, 3));
        break;
    case Pic::Key:
        p.setPen(QPen(QColor(170, 120, 20), 3));
        p.setBrush(Qt::NoBrush);
        p.drawEllipse(QRectF(3, 9, 12, 12));
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(215, 165, 40));
        p.drawRect(QRectF(14, 13.5, 15, 3.5));
        p.drawRect(QRectF(22, 16, 3, 6));
        p.drawRect(QRectF(26, 16, 3, 4));
        break;
    case Pic::Lock:
    case Pic::OpenLock: {
        // The open lock moves the shackle 5 pixels right and 2 up, drops its left leg, and shifts
        // the body and keyhole 2 pixels left.
        const bool open = pic == Pic::OpenLock;
        p.setPen(QPen(QColor(110, 110, 120), 3));
        p.setBrush(Qt::NoBrush);
        // Angles are in sixteenths of a degree, so a span of 180*16 from 0 draws the upper half of
        // the ellipse.
        p.drawArc(QRectF(open ? 15 : 10, open ? 2 : 4, 12, 16), 0, 180 * 16);
        if (!open)
            p.drawLine(QPointF(10, 12), QPointF(10, 15));
        p.drawLine(QPointF(open ? 27 : 22, 12), QPointF(open ? 27 : 22, 15));
        p.setPen(outline);
        p.setBrush(QColor(215, 165, 40));
        p.drawRoundedRect(QRectF(open ? 4 : 6, 14, 20, 15), 2, 2);
        p.setPen(Qt::NoPen);
        p.setBrush(kInk);
        p.drawEllipse(QRectF(open ? 12 : 14, 18, 4, 4));
        p.drawRect(QRectF(open ? 13 : 15, 21, 2, 5));
        break;
    }
    case Pic::Clipboard:
        p.setPen(outline);
        p.setBrush(QColor(170, 120, 70));
        p.drawRoundedRect(QRectF(5, 5, 22, 25), 2, 2);
        drawPage(p, QRectF(8, 9, 16, 18), 4);
        p.setPen(QPen(kInk, 1));
        p.setBrush(QColor(180, 180, 190));
        p.drawRoundedRect(QRectF(11, 2, 10, 6), 2, 2);
        break;
    case Pic::Gear:
        p.save();
        p.translate(16, 16);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(110, 115, 130));
        // Each tooth is the same rectangle above the centre, with the painter turning 45 degrees
        // after each one; eight turns make a full circle. The hub disc then covers the teeth's
        // inner ends.
        for (int i = 0; i < 8; ++i) {
            p.drawRect(QRectF(-3, -15, 6, 7));
            p.rotate(45);
        }
        p.drawEllipse(QRectF(-10.5, -10.5, 21, 21));
        p.setBrush(QColor(235, 235, 240));
        p.drawEllipse(QRectF(-4, -4, 8, 8));
        p.restore();
        break;
    case Pic::Door:
        p.setPen(outline);
        p.setBrush(QColor(160, 110, 60));
        p.drawRect(QRectF(4, 3, 14, 26));
        p.setPen(QPen(QColor(200, 40, 40), 3, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.drawLine(QPointF(13, 16), QPointF(28, 16));
        p.drawPolyline(QPolygonF({QPointF(23, 11), QPointF(28, 16), QPointF(23, 21)}));
        break;
    case Pic::Chip:
        p.setPen(QPen(QColor(150, 150, 150), 2));
        // Four pins per side, 4.3 pixels apart, drawn as full-length lines. The body square drawn
        // after them covers their middles, so only the ends show.
        for (int i = 0; i < 4; ++i) {
            const qreal t = 9.5 + i * 4.3;
            p.drawLine(QPointF(t, 3), QPointF(t, 29));
            p.drawLine(QPointF(3, t), QPointF(29, t));
        }
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(40, 45, 55));
        p.drawRect(QRectF(7, 7, 18, 18));
        break;
    case Pic::Letter:
        drawPage(p, QRectF(6, 3, 20, 26), 5);
        p.setPen(QPen(QColor(30, 60, 160), 1.5));
        p.setBrush(Qt::NoBrush);
        {
            // The curve is drawn with no brush, so the path is stroked and not filled.
            QPainterPath sign;
            sign.moveTo(9, 26);
            sign.cubicTo(12, 20, 14, 30, 17, 24);
            p.drawPath(sign);
        }
        break;
    case Pic::Spell:
        drawText(p, QRectF(0, 1, 32, 16), QStringLiteral("abc"), 12, QColor(30, 60, 160));
        p.setPen(QPen(QColor(30, 140, 50), 3, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.drawPolyline(QPolygonF({QPointF(8, 22), QPointF(14, 28), QPointF(25, 16)}));
        break;
    case Pic::FontA:
        drawText(p, QRectF(0, 0, 32, 32), QStringLiteral("A"), 26, QColor(30, 50, 140), true);
        break;
    case Pic::Money:
        drawText(p, QRectF(0, 0, 32, 32), QStringLiteral("$"), 26, QColor(30, 130, 50));
        break;
    case Pic::Convert:
        p.setPen(QPen(QColor(30, 80, 170), 3, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.drawLine(QPointF(4, 10), QPointF(27, 10));
        p.drawPolyline(QPolygonF({QPointF(22, 5), QPointF(27, 10), QPointF(22, 15)}));
        p.setPen(QPen(QColor(200, 60, 40), 3, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.drawLine(QPointF(28, 22), QPointF(5, 22));
        p.drawPolyline(QPolygonF({QPointF(10, 17), QPointF(5, 22), QPointF(10, 27)}));
        break;
    case Pic::Zip:
        drawPage(p, QRectF(6, 3, 20, 26), 0);
        p.setPen(Qt::NoPen);
        p.setBrush(kInk);
        for (int i = 0; i < 6; ++i)
            p.drawRect(QRectF(i % 2 ? 16 : 13, 5 + i * 3, 3, 2));
        p.setBrush(QColor(215, 165, 40));
        p.drawRoundedRect(QRectF(12, 22, 8, 6), 1.5, 1.5);
        break;
    case Pic::Undo: {
        p.setPen(QPen(QColor(30, 80, 170), 3, Qt::SolidLine, Qt::RoundCap));
        p.setBrush(Qt::NoBrush);
        QPainterPath arc;
        arc.moveTo(22, 27);
        // The curve ends at (10,10), where the filled triangle drawn after it covers the end.
        arc.cubicTo(32, 18, 24, 6, 10, 10);
        p.drawPath(arc);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(30, 80, 170));
        p.drawPolygon(QPolygonF({QPointF(3, 11), QPointF(12, 3), QPointF(13, 17)}));
        break;
    }
    case Pic::Plug: {
        p.setPen(QPen(kInk, 2.5, Qt::SolidLine, Qt::RoundCap));
        p.setBrush(Qt::NoBrush);
        QPainterPath cable;
        // The cable is drawn first so the body covers its top end; the prongs stand above the
        // body.
        cable.moveTo(16, 20);
        cable.cubicTo(16, 30, 4, 24, 4, 30);
        p.drawPath(cable);
        p.setPen(QPen(QColor(150, 150, 160), 3, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(11, 2), QPointF(11, 8));
        p.drawLine(QPointF(21, 2), QPointF(21, 8));
        p.setPen(outline);
        p.setBrush(QColor(40, 110, 200));
        p.drawRoundedRect(QRectF(7, 8, 18, 13), 3, 3);
        break;
    }
    case Pic::Network:
        p.setPen(QPen(QColor(30, 140, 50), 2.5));
        p.drawLine(QPointF(9, 14), QPointF(9, 23));
        p.drawLine(QPointF(23, 14), QPointF(23, 23));
        p.drawLine(QPointF(9, 23), QPointF(23, 23));
        p.setPen(QPen(kInk, 1.2));
        // Two screens at x 2 and x 16, each a dark case with a lighter inner panel. The cable
        // drawn before them runs down to the bottom box, which covers the middle of the cable.
        for (const qreal x : {2.0, 16.0}) {
            p.setBrush(QColor(90, 95, 110));
            p.drawRect(QRectF(x, 3, 14, 11));
            p.setBrush(QColor(150, 200, 240));
            p.drawRect(QRectF(x + 2, 5, 10, 7));
        }
        p.setBrush(QColor(90, 95, 110));
        p.drawRect(QRectF(12, 21, 8, 6));
        break;
    }
}

// Makes its picture the first time it is shown, so the buttons of tabs that are never
// opened cost nothing at start-up.
class LazyIconEngine : public QIconEngine
{
public:
    LazyIconEngine(std::function<QIcon()> make, QSize nominal)
        : m_make(std::move(make)), m_nominal(nominal)
    {
    }

    // Both painting and pixmap requests build the icon first, so whichever comes first pays for
    // it.
    void paint(QPainter* p, const QRect& r, QIcon::Mode mode, QIcon::State state) override
    {
        icon().paint(p, r, Qt::AlignCenter, mode, state);
    }

    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override
    {
        return icon().pixmap(size, mode, state);
    }

    QSize actualSize(const QSize& size, QIcon::Mode, QIcon::State) override
    {
        // With a nominal size, a request larger than it reports that size, so 64 by 64 gives 32 by
        // 32. An invalid nominal size passes the request through.
        return m_nominal.isValid() ? m_nominal.boundedTo(size) : size;
    }

    // A clone gets the maker and size but not a built icon, so it makes its own picture when first
    // used.
    QIconEngine* clone() const override { return new LazyIconEngine(m_make, m_nominal); }

private:
    QIcon& icon()
    {
        // A null result from m_make is not kept and is asked for again on the next use.
        if (m_icon.isNull())
            m_icon = m_make();
        return m_icon;
    }

    std::function<QIcon()> m_make;
    QSize m_nominal;
    QIcon m_icon;
};

} // namespace

QIcon glyph(Pic pic, Mark mark)
{
    // Kept for the whole run (never destroyed after the application).
    static auto* made = new QHash<int, QIcon>;
    // Mark has fewer than 16 values, so each pair gets its own key: Printer with Plus is 0*16+1 =
    // 1, and Envelope with None is 16.
    const int key = int(pic) * 16 + int(mark);
    auto it = made->constFind(key);
    if (it != made->constEnd())
        return *it;
    // Until first painted, the icon holds only the closure. The cached icon and the copies
    // returned for this key share one engine.
    const QIcon icon(new LazyIconEngine(
        [pic, mark] {
            QPixmap pm(kPicSize, kPicSize);
            pm.fill(Qt::transparent);
            QPainter p(&pm);
            // The badge is painted after the picture, so it lies on top.
            p.setRenderHint(QPainter::Antialiasing);
            drawPic(p, pic);
            drawMark(p, mark);
            p.end();
            return QIcon(pm);
        },
        QSize(kPicSize, kPicSize)));
    made->insert(key, icon);
    return icon;
}

QIcon standardGlyph(QStyle::StandardPixmap sp)
{
    // This cache is keyed by the style's pixmap number. The style is asked only when the icon is
    // first shown, and QSize() lets any requested size through.
    static auto* made = new QHash<int, QIcon>;
    auto it = made->constFind(int(sp));
    if (it != made->constEnd())
        return *it;
    const QIcon icon(
        new LazyIconEngine([sp] { return QApplication::style()->standardIcon(sp); }, QSize()));
    made->insert(int(sp), icon);
    return icon;
}

} // namespace vumo
