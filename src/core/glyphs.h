// The suite's button pictures: those the style has no standard icon for are painted here,
// once, the first time a button shows them. Buttons that do related things share a picture.
#pragma once

#include <QIcon>
#include <QStyle>

namespace vumo
{

enum class Pic {
    Printer,
    Envelope,
    Fax,
    Magnifier,
    Person,
    Note,
    Pencil,
    Globe,
    Clock,
    Checklist,
    YearGrid,
    Key,
    Lock,
    OpenLock,
    Clipboard,
    Gear,
    Door,
    Chip,
    Letter,
    Spell,
    FontA,
    Money,
    Convert,
    Zip,
    Undo,
    Plug,
    Network,
};

// A small badge in the lower right corner that tells apart the add, delete and direction
// variants of one picture.
enum class Mark { None, Plus, Cross, Left, Right, Down };

// The picture with its badge; the same picture and badge give the same icon everywhere.
QIcon glyph(Pic pic, Mark mark = Mark::None);
// One of the style's standard icons, made when first shown.
QIcon standardGlyph(QStyle::StandardPixmap sp);

} // namespace vumo
