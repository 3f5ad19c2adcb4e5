// The structure of a QTextDocument as the RTF interop checks compare it: tables (rows,
// columns, merged cells, column widths, nesting), pictures and their sizes, heading levels,
// link addresses and paragraph spacing; and the same read from pandoc's JSON. The shape and
// the comparison are those of tests/interop/structure.py, which reads LibreOffice's flat ODF,
// so a structure LibreOffice describes can be compared with the one the reader builds.
// Lengths are pixels at 96 per inch, as the document measures (an RTF twip is 1/15 pixel).
#pragma once

#include <cmath>
#include <functional>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMap>
#include <QStringList>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextTable>
#include <QUrl>
#include <QVariant>

namespace vumo::rtftest
{

// Widths and picture sizes may differ by 2 % (and a hundredth of a pixel of rounding);
// spacing by one twip.
inline constexpr double SizeTolerance = 0.02;
// One twip in pixels. It is both the spacing tolerance and the threshold below which a paragraph's
// margin counts as none.
inline constexpr double Twip = 1.0 / 15;

// These are the aspect names compareStructures understands. Their order is the order in which
// differences are reported.
inline QStringList structureAspects()
{
    return {QStringLiteral("tables"),      QStringLiteral("rows/cells"), QStringLiteral("merges"),
            QStringLiteral("widths"),      QStringLiteral("nesting"),    QStringLiteral("images"),
            QStringLiteral("image sizes"), QStringLiteral("headings"),   QStringLiteral("links"),
            QStringLiteral("spacing")};
}

// What pandoc 2.17 reads of RTF: it drops merges, widths, nesting and spacing.
inline QStringList pandocAspects()
{
    // A subset of structureAspects. It leaves out every aspect that needs data pandocView removes
    // or pandocStructure never builds.
    return {QStringLiteral("tables"), QStringLiteral("rows/cells"), QStringLiteral("images"),
            QStringLiteral("headings"), QStringLiteral("links")};
}

// A paragraph's key: its text without white space or object marks, 40 characters.
inline QString textKey(const QString& text)
{
    // For example, "Heading one" becomes "Headingone". Two paragraphs whose first 40 non-blank
    // characters match share one key.
    QString key;
    for (QChar c : text)
        if (!c.isSpace() && c != QChar::ObjectReplacementCharacter)
            key += c;
    return key.left(40);
}

// Rounds to the given number of decimals, so rounded(12.3456) is 12.35. This keeps floating-point
// noise out of the JSON.
inline double rounded(double v, int digits = 2)
{
    const double f = std::pow(10.0, digits);
    return std::round(v * f) / f;
}

// Counts only table ancestors, starting from the parent, so the frame itself is never counted. A
// top-level table has depth 0 and a table inside one of its cells has depth 1, whatever other
// frames lie between.
inline int tableDepth(const QTextFrame* frame)
{
    int depth = 0;
    for (const QTextFrame* p = frame->parentFrame(); p; p = p->parentFrame())
        if (qobject_cast<const QTextTable*>(p))
            ++depth;
    return depth;
}

// Walks frames depth first: a table comes before the tables nested in it, and those come before
// its later siblings. Tables are later paired by this index, so the order matters. Each anchor
// cell is recorded as [row, column, rowSpan, columnSpan], and each grid position inside a span
// adds one to "covered".
inline void collectTables(const QTextFrame* frame, QJsonArray& tables)
{
    if (const auto* t = qobject_cast<const QTextTable*>(frame)) {
        QJsonArray cells;
        int covered = 0;
        for (int r = 0; r < t->rows(); ++r)
            for (int c = 0; c < t->columns(); ++c) {
                const QTextTableCell cell = t->cellAt(r, c);
                if (cell.row() == r && cell.column() == c)
                    cells.append(QJsonArray{r, c, cell.rowSpan(), cell.columnSpan()});
                else
                    ++covered;
            }
        QJsonArray widths;
        const QList<QTextLength> constraints = t->format().columnWidthConstraints();
        // A column without a constraint, or with a percentage or variable one, gets null. near
        // then matches null only with null.
        for (int c = 0; c < t->columns(); ++c) {
            // Only a width in pixels says how wide the column is on its own.
            if (c < constraints.size() && constraints[c].type() == QTextLength::FixedLength)
                widths.append(rounded(constraints[c].rawValue()));
            else
                widths.append(QJsonValue::Null);
        }
        tables.append(QJsonObject{{QStringLiteral("depth"), tableDepth(t)},
                                  {QStringLiteral("rows"), t->rows()},
                                  {QStringLiteral("columns"), t->columns()},
                                  {QStringLiteral("cells"), cells},
                                  {QStringLiteral("covered"), covered},
                                  {QStringLiteral("widths"), widths}});
    }
    for (const QTextFrame* child : frame->childFrames())
        collectTables(child, tables);
}

// The size a picture shows at: the format's, else the image's own (scaled when one is given).
inline QSizeF imageSize(const QTextDocument* doc, const QTextImageFormat& f)
{
    // Unset format sizes read as 0. With a 40×30 resource and only the width set to 96, the height
    // becomes 30 × 96 / 40 = 72. If the resource is not a non-empty image, the format's values are
    // returned unchanged.
    double w = f.width(), h = f.height();
    if (w <= 0 || h <= 0) {
        const QVariant res = doc->resource(QTextDocument::ImageResource, QUrl(f.name()));
        QSizeF own;
        if (res.canConvert<QImage>())
            own = res.value<QImage>().size();
        if (own.isEmpty())
            return {w, h};
        if (w <= 0 && h <= 0)
            return own;
        if (w <= 0)
            w = own.width() * h / own.height();
        else
            h = own.height() * w / own.width();
    }
    return {w, h};
}

// The block iteration goes through every block in document order, including those inside table
// cells, so headings, pictures and links in tables are counted too.
inline QJsonObject structureOf(const QTextDocument* doc)
{
    QJsonArray tables, images, headings, links;
    QJsonObject spacing;
    collectTables(doc->rootFrame(), tables);
    QString lastLink;
    for (QTextBlock b = doc->begin(); b.isValid(); b = b.next()) {
        const QTextBlockFormat bf = b.blockFormat();
        if (bf.headingLevel() > 0)
            headings.append(bf.headingLevel());
        const QString key = textKey(b.text());
        const double top = bf.topMargin(), bottom = bf.bottomMargin();
        // A margin must round to at least one twip to count. 48 px (720 twips) is recorded, while
        // 0.03 px (0.45 twip) is not. Only the first paragraph with a given key is kept.
        if (!key.isEmpty() && !spacing.contains(key) &&
            (std::lround(top / Twip) != 0 || std::lround(bottom / Twip) != 0))
            spacing.insert(key, QJsonArray{rounded(top, 3), rounded(bottom, 3)});
        for (auto it = b.begin(); !it.atEnd(); ++it) {
            const QTextFragment frag = it.fragment();
            const QTextCharFormat cf = frag.charFormat();
            if (cf.isImageFormat()) {
                const QSizeF s = imageSize(doc, cf.toImageFormat());
                // One fragment can hold several object characters with the same image format. Each
                // one is a separate picture, so each adds its own entry.
                for (int i = 0; i < frag.length(); ++i)
                    images.append(QJsonArray{rounded(s.width()), rounded(s.height())});
            }
            // A link split into runs of different formatting is one link.
            const QString href = cf.isAnchor() ? cf.anchorHref() : QString();
            if (!href.isEmpty() && href != lastLink)
                links.append(href);
            lastLink = href;
        }
    }
    return {{QStringLiteral("tables"), tables},
            {QStringLiteral("images"), images},
            {QStringLiteral("headings"), headings},
            {QStringLiteral("links"), links},
            {QStringLiteral("spacing"), spacing}};
}

// What pandoc's JSON (pandoc -t json) holds: tables with their rows and cells, pictures,
// heading levels and link addresses.
inline QJsonObject pandocStructure(const QJsonDocument& json)
{
    // The JSON follows pandoc's AST, where each element is an object with "t" for its kind and "c"
    // for its contents.
    QJsonArray tables, images, headings, links;
    const auto rowsOf = [](const QJsonArray& table) {
        // Table attr caption colspecs head bodies foot; a body: attr columns head-rows rows.
        QJsonArray rows = table.at(3).toArray().at(1).toArray();
        for (const QJsonValue& body : table.at(4).toArray()) {
            for (const QJsonValue& r : body.toArray().at(2).toArray())
                rows.append(r);
            for (const QJsonValue& r : body.toArray().at(3).toArray())
                rows.append(r);
        }
        for (const QJsonValue& r : table.at(5).toArray().at(1).toArray())
            rows.append(r);
        return rows;
    };
    // depth grows only when descending into a Table's contents. A table met inside another table's
    // cells is therefore recorded one level deeper, matching the depths from tableDepth.
    std::function<void(const QJsonValue&, int)> walk = [&](const QJsonValue& v, int depth) {
        if (v.isArray()) {
            for (const QJsonValue& item : v.toArray())
                walk(item, depth);
            return;
        }
        if (!v.isObject())
            return;
        const QJsonObject o = v.toObject();
        const QString t = o.value(QStringLiteral("t")).toString();
        const QJsonValue c = o.value(QStringLiteral("c"));
        if (t == QLatin1String("Table")) {
            const QJsonArray rows = rowsOf(c.toArray());
            int cells = 0;
            for (const QJsonValue& r : rows)
                cells += int(r.toArray().at(1).toArray().size());
            tables.append(QJsonObject{{QStringLiteral("depth"), depth},
                                      {QStringLiteral("rows"), int(rows.size())},
                                      {QStringLiteral("cells"), cells}});
            walk(c, depth + 1);
            return;
        }
        // Image and Link contents are [attr, inlines, target], where target is [address, title].
        // An image is recorded by its address, which only the count-based "images" aspect uses. A
        // Header's first element is its level.
        if (t == QLatin1String("Image"))
            images.append(c.toArray().at(2).toArray().at(0));
        else if (t == QLatin1String("Header"))
            headings.append(c.toArray().at(0));
        else if (t == QLatin1String("Link"))
            links.append(c.toArray().at(2).toArray().at(0));
        // Walking on into the contents finds pictures, links and headings nested inside the
        // element just recorded.
        walk(c, depth);
    };
    walk(json.object().value(QStringLiteral("blocks")), 0);
    return {{QStringLiteral("tables"), tables},
            {QStringLiteral("images"), images},
            {QStringLiteral("headings"), headings},
            {QStringLiteral("links"), links}};
}

// What pandoc could show of a structure: tables with their rows and cells (no columns, merges,
// widths), pictures, headings and links.
inline QJsonObject pandocView(const QJsonObject& structure)
{
    // Reduces a structure from structureOf to what pandocStructure can hold. Each table keeps its
    // depth and rows, and its cells become a count of anchor cells, so columns, merges and widths
    // drop out. Spacing is removed.
    QJsonArray tables;
    for (const QJsonValue& t : structure.value(QStringLiteral("tables")).toArray()) {
        const QJsonObject o = t.toObject();
        tables.append(QJsonObject{
            {QStringLiteral("depth"), o.value(QStringLiteral("depth"))},
            {QStringLiteral("rows"), o.value(QStringLiteral("rows"))},
            {QStringLiteral("cells"), int(o.value(QStringLiteral("cells")).toArray().size())}});
    }
    QJsonObject out = structure;
    out.insert(QStringLiteral("tables"), tables);
    out.remove(QStringLiteral("spacing"));
    return out;
}

// An undefined value, such as a spacing key present on only one side, prints as "none". Arrays and
// objects print as one-line JSON.
inline QString compact(const QJsonValue& v)
{
    if (v.isUndefined())
        return QStringLiteral("none");
    if (v.isArray())
        return QString::fromUtf8(QJsonDocument(v.toArray()).toJson(QJsonDocument::Compact));
    if (v.isObject())
        return QString::fromUtf8(QJsonDocument(v.toObject()).toJson(QJsonDocument::Compact));
    return v.toVariant().toString();
}

// The tolerance is taken from the first value, so the test is not symmetric. With a = 100, a
// relative tolerance of 0.02 and an absolute one of 0.01, a difference of up to 2.01 passes, so
// 102 matches and 102.02 does not.
inline bool near(const QJsonValue& a, const QJsonValue& b, double relative, double absolute)
{
    if (a.isNull() || b.isNull())
        return a.isNull() && b.isNull();
    return std::abs(a.toDouble() - b.toDouble()) <= std::abs(a.toDouble()) * relative + absolute;
}

// Arrays of different lengths never match, whatever their values.
inline bool nearAll(const QJsonArray& a, const QJsonArray& b, double relative, double absolute)
{
    if (a.size() != b.size())
        return false;
    for (qsizetype i = 0; i < a.size(); ++i)
        if (!near(a[i], b[i], relative, absolute))
            return false;
    return true;
}

// Each aspect of `aspects` that differs between the two structures, as "aspect: what".
inline QStringList compareStructures(const QJsonObject& a, const QJsonObject& b,
                                     const QStringList& aspects)
{
    // An empty list means every requested aspect agrees. Each aspect adds at most one line, and
    // names it does not recognise add nothing.
    QStringList out;
    const QJsonArray ta = a.value(QStringLiteral("tables")).toArray();
    const QJsonArray tb = b.value(QStringLiteral("tables")).toArray();
    // When the table counts differ, every per-table aspect reports the same count message.
    // Otherwise only the first differing table is reported, numbered from 1.
    const auto perTable = [&](const std::function<QString(QJsonObject, QJsonObject)>& fn) {
        if (ta.size() != tb.size())
            return QStringLiteral("%1 tables against %2").arg(ta.size()).arg(tb.size());
        for (qsizetype i = 0; i < ta.size(); ++i) {
            const QString d = fn(ta[i].toObject(), tb[i].toObject());
            if (!d.isEmpty())
                return QStringLiteral("table %1: %2").arg(i + 1).arg(d);
        }
        return QString();
    };
    // Cells may be an array of anchor cells (own structure) or a plain count (pandoc or
    // pandocView). Both shapes therefore reduce to one number.
    const auto cellCount = [](const QJsonObject& t) {
        const QJsonValue c = t.value(QStringLiteral("cells"));
        return c.isArray() ? int(c.toArray().size()) : c.toInt();
    };
    // Only spanning cells are listed, sorted so cell order does not matter, followed by the
    // covered count. For the generated merged table this gives "[0,0,1,2] [1,2,2,1] (2 covered)".
    const auto spans = [](const QJsonObject& t) {
        QStringList s;
        for (const QJsonValue& c : t.value(QStringLiteral("cells")).toArray()) {
            const QJsonArray cell = c.toArray();
            if (cell.at(2).toInt() > 1 || cell.at(3).toInt() > 1)
                s.append(compact(cell));
        }
        s.sort();
        return s.join(QLatin1Char(' ')) +
               QStringLiteral(" (%1 covered)").arg(t.value(QStringLiteral("covered")).toInt());
    };
    for (const QString& aspect : aspects) {
        QString d;
        if (aspect == QLatin1String("tables")) {
            if (ta.size() != tb.size())
                d = QStringLiteral("%1 against %2").arg(ta.size()).arg(tb.size());
        } else if (aspect == QLatin1String("rows/cells")) {
            d = perTable([&](const QJsonObject& x, const QJsonObject& y) {
                const QString fx = QStringLiteral("%1 rows, %2 columns, %3 cells")
                                       .arg(x.value(QStringLiteral("rows")).toInt())
                                       .arg(x.value(QStringLiteral("columns")).toInt())
                                       .arg(cellCount(x));
                const QString fy = QStringLiteral("%1 rows, %2 columns, %3 cells")
                                       .arg(y.value(QStringLiteral("rows")).toInt())
                                       .arg(y.value(QStringLiteral("columns")).toInt())
                                       .arg(cellCount(y));
                return fx == fy ? QString() : fx + QStringLiteral(" against ") + fy;
            });
        } else if (aspect == QLatin1String("merges")) {
            d = perTable([&](const QJsonObject& x, const QJsonObject& y) {
                return spans(x) == spans(y) ? QString()
                                            : spans(x) + QStringLiteral(" against ") + spans(y);
            });
        } else if (aspect == QLatin1String("widths")) {
            d = perTable([&](const QJsonObject& x, const QJsonObject& y) {
                const QJsonArray wx = x.value(QStringLiteral("widths")).toArray();
                const QJsonArray wy = y.value(QStringLiteral("widths")).toArray();
                // Each width may differ by 2 % of the first structure's value plus 0.01 px of
                // rounding.
                return nearAll(wx, wy, SizeTolerance, 0.01)
                           ? QString()
                           : compact(wx) + QStringLiteral(" against ") + compact(wy);
            });
        } else if (aspect == QLatin1String("nesting")) {
            QJsonArray dx, dy;
            for (const QJsonValue& t : ta)
                dx.append(t.toObject().value(QStringLiteral("depth")));
            for (const QJsonValue& t : tb)
                dy.append(t.toObject().value(QStringLiteral("depth")));
            if (dx != dy)
                d = QStringLiteral("depths ") + compact(dx) + QStringLiteral(" against ") +
                    compact(dy);
        } else if (aspect == QLatin1String("images")) {
            const qsizetype na = a.value(QStringLiteral("images")).toArray().size();
            const qsizetype nb = b.value(QStringLiteral("images")).toArray().size();
            if (na != nb)
                d = QStringLiteral("%1 against %2").arg(na).arg(nb);
        } else if (aspect == QLatin1String("image sizes")) {
            const QJsonArray ia = a.value(QStringLiteral("images")).toArray();
            const QJsonArray ib = b.value(QStringLiteral("images")).toArray();
            bool same = ia.size() == ib.size();
            // Pictures are paired in document order, and each [width, height] pair must agree
            // within the same tolerance as widths.
            for (qsizetype i = 0; same && i < ia.size(); ++i)
                same = nearAll(ia[i].toArray(), ib[i].toArray(), SizeTolerance, 0.01);
            if (!same)
                d = compact(ia) + QStringLiteral(" against ") + compact(ib);
        } else if (aspect == QLatin1String("headings") || aspect == QLatin1String("links")) {
            const QJsonArray x = a.value(aspect).toArray(), y = b.value(aspect).toArray();
            if (x != y)
                d = compact(x) + QStringLiteral(" against ") + compact(y);
        } else if (aspect == QLatin1String("spacing")) {
            const QJsonObject x = a.value(aspect).toObject(), y = b.value(aspect).toObject();
            // A paragraph spaced on only one side is a difference. The 1e-6 keeps a gap of exactly
            // one twip, after rounding to three decimals, within tolerance.
            QStringList keys = x.keys() + y.keys();
            keys.removeDuplicates();
            keys.sort();
            QStringList bad;
            for (const QString& k : keys)
                if (!x.contains(k) || !y.contains(k) ||
                    !nearAll(x[k].toArray(), y[k].toArray(), 0, Twip + 1e-6))
                    bad.append(k + QStringLiteral(": ") + compact(x.value(k)) +
                               QStringLiteral(" against ") + compact(y.value(k)));
            // Only the first three differing keys, in sorted order, are reported.
            d = bad.mid(0, 3).join(QStringLiteral("; "));
        }
        if (!d.isEmpty())
            out.append(aspect + QStringLiteral(": ") + d);
    }
    return out;
}

} // namespace vumo::rtftest
