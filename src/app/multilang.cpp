#include "app/multilang.h"

#include "core/messages.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QFile>
#include <QGroupBox>
#include <QHeaderView>
#include <QIdentityProxyModel>
#include <QLabel>
#include <QSignalBlocker>
#include <QStackedWidget>
#include <QStyle>
#include <QTableView>
#include <QTabWidget>
#include <QToolButton>

#include <stdexcept>

namespace vumo
{

// ---- the table file ----------------------------------------------------------------------

namespace
{

// One record of the file: its fields, the line it starts on, and whether it is well formed.
struct CsvRecord {
    QStringList fields;
    int line = 0;
    QString fault;
};

// Splits RFC 4180 text into records. A quoted field may hold commas, doubled quote marks and
// line breaks; a quote mark elsewhere, or a quoted field left open, makes the record faulty.
QList<CsvRecord> csvRecords(const QString& text)
{
    QList<CsvRecord> records;
    CsvRecord rec;
    QString field;
    int line = 1;
    rec.line = line;
    bool quoted = false;    // inside a quoted field
    bool wasQuoted = false; // the current field was quoted and is closed
    const auto endField = [&] {
        rec.fields << field;
        field.clear();
        wasQuoted = false;
    };
    const auto endRecord = [&] {
        endField();
        records << rec;
        rec = CsvRecord();
        rec.line = line;
    };
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = text[i];
        if (quoted) {
            if (c == QLatin1Char('"')) {
                if (i + 1 < n && text[i + 1] == QLatin1Char('"')) {
                    field += c;
                    ++i;
                } else {
                    quoted = false;
                    wasQuoted = true;
                }
            } else {
                if (c == QLatin1Char('\n'))
                    ++line;
                field += c;
            }
            continue;
        }
        if (c == QLatin1Char(',')) {
            endField();
        } else if (c == QLatin1Char('\n')) {
            ++line;
            endRecord();
        } else if (c == QLatin1Char('\r') && i + 1 < n && text[i + 1] == QLatin1Char('\n')) {
            // A CRLF file saved by a spreadsheet reads the same.
        } else if (c == QLatin1Char('"')) {
            if (field.isEmpty() && !wasQuoted)
                quoted = true;
            else if (rec.fault.isEmpty())
                rec.fault = QStringLiteral("a quote mark inside an unquoted field");
        } else {
            if (wasQuoted && rec.fault.isEmpty())
                rec.fault = QStringLiteral("text after a closing quote mark");
            field += c;
        }
    }
    if (quoted) {
        rec.fault = QStringLiteral("a quoted field is not closed");
        endRecord();
    } else if (!field.isEmpty() || !rec.fields.isEmpty() || wasQuoted) {
        endRecord();
    }
    return records;
}

} // namespace

LangTable readLangTable(const QByteArray& csv, CsvMode mode)
{
    const auto fail = [](int line, const QString& why) {
        throw std::runtime_error(QStringLiteral("line %1: %2").arg(line).arg(why).toStdString());
    };
    QString text = QString::fromUtf8(csv);
    if (text.startsWith(QChar(0xFEFF)))
        text.remove(0, 1);
    const QList<CsvRecord> records = csvRecords(text);
    LangTable table;
    if (records.isEmpty() || records[0].fields.size() < 2 || !records[0].fault.isEmpty() ||
        records[0].fields[0] != QLatin1String("Key")) {
        // Without the header the languages are unknown: no table at all.
        const QString why = QStringLiteral("the header line must be Key followed by the languages");
        if (mode == CsvMode::Strict)
            fail(1, why);
        qWarning("Language table not read: %s", qPrintable(why));
        return table;
    }
    table.languages = records[0].fields.mid(1);
    const qsizetype width = table.languages.size() + 1;
    for (qsizetype r = 1; r < records.size(); ++r) {
        const CsvRecord& rec = records[r];
        QString fault = rec.fault;
        if (fault.isEmpty() && rec.fields.size() != width)
            fault = QStringLiteral("%1 fields where %2 belong").arg(rec.fields.size()).arg(width);
        if (fault.isEmpty() && rec.fields[0].isEmpty())
            fault = QStringLiteral("a row without a key");
        if (!fault.isEmpty()) {
            if (mode == CsvMode::Strict)
                fail(rec.line, fault);
            qWarning("Language table, line %d skipped: %s", rec.line, qPrintable(fault));
            continue;
        }
        table.words << rec.fields;
    }
    return table;
}

const LangTable& mainWindowTable()
{
    static const LangTable table = [] {
        QFile f(QStringLiteral(":/lang/mainwindow.csv"));
        if (!f.open(QIODevice::ReadOnly))
            return LangTable();
        return readLangTable(f.readAll(), CsvMode::Lenient);
    }();
    return table;
}

// ---- the translation component ---------------------------------------------------------

namespace
{

QList<TBaseMultiLang*>& registry()
{
    static QList<TBaseMultiLang*> list;
    return list;
}

} // namespace

TBaseMultiLang::TBaseMultiLang(QWidget* owner) : QObject(owner), m_owner(owner)
{
    registry() << this;
}

TBaseMultiLang::~TBaseMultiLang()
{
    registry().removeOne(this);
}

const QList<TBaseMultiLang*>& TBaseMultiLang::instances()
{
    return registry();
}

QString TBaseMultiLang::text(int row) const
{
    const int base = row * (m_languages + 1);
    QString t = Words.value(base + 1 + m_active);
    if (t.isEmpty() && m_defaultEnabled && m_default >= 0 && m_default < m_languages)
        t = Words.value(base + 1 + m_default);
    return t;
}

void TBaseMultiLang::setActiveLanguage(int index)
{
    // A list without a selection hands over -1, which is no language either.
    if (index < 0 || index >= m_languages) {
        msg::show(m_owner, msg::Kind::Information,
                  QStringLiteral("Value must not be higher than\nnumber of available languages."),
                  QMessageBox::Cancel);
        return;
    }
    bool allow = true;
    if (BeforeLanguageChange)
        BeforeLanguageChange(this, index, allow);
    if (!allow)
        return;
    m_active = index;
    walk(m_owner);
    if (AfterLanguageChanged)
        AfterLanguageChanged(this, index);
}

void TBaseMultiLang::setDefaultLanguage(int index)
{
    m_default = index;
    walk(m_owner);
}

void TBaseMultiLang::setDefaultEnabled(bool on)
{
    m_defaultEnabled = on;
    walk(m_owner);
}

void TBaseMultiLang::applyTo(QObject* root)
{
    walk(root);
}

void TBaseMultiLang::walk(QObject* root)
{
    if (!root)
        return;
    const int rows = rowCount();
    int pos = 0;
    while (pos < rows) {
        const QString name = key(pos);
        if (name == FormKey) {
            if (root == m_owner)
                m_owner->setWindowTitle(text(pos));
            ++pos;
            continue;
        }
        QObject* c = root->objectName() == name ? root : root->findChild<QObject*>(name);
        if (!c) {
            ++pos;
            continue;
        }
        const int before = pos;
        try {
            translate(c, pos);
        } catch (const std::exception& e) {
            qWarning("Language table, row %d (%s): %s", before + 1, qPrintable(name), e.what());
            return;
        }
        // A step always moves on, so a faulty step cannot hold the walk.
        if (pos <= before)
            pos = before + 1;
    }
}

// ---- the window's kinds of control ----------------------------------------------------

namespace
{

// The titles a grid shows in one window, over the model it shares with other windows.
class TitleLayer : public QIdentityProxyModel
{
public:
    TitleLayer(Qt::Orientation o, QObject* parent) : QIdentityProxyModel(parent), m_o(o) {}
    QStringList titles;
    QVariant headerData(int section, Qt::Orientation o, int role) const override
    {
        if (o == m_o && role == Qt::DisplayRole && section >= 0 && section < titles.size())
            return titles[section];
        return QIdentityProxyModel::headerData(section, o, role);
    }
    void changed()
    {
        const int n = m_o == Qt::Horizontal ? columnCount() : rowCount();
        if (n > 0)
            Q_EMIT headerDataChanged(m_o, 0, n - 1);
    }

private:
    Qt::Orientation m_o;
};

// The header that carries a grid's titles: the column titles, or the row titles of a grid
// laid on its side.
QHeaderView* titleHeader(QTableView* grid)
{
    if (grid->horizontalHeader()->isHidden() && !grid->verticalHeader()->isHidden())
        return grid->verticalHeader();
    return grid->horizontalHeader();
}

// Gives each title the room it needs; the grid's own widths stay as floors.
void fitTitles(QHeaderView* header, const QStringList& titles)
{
    const QFontMetrics fm = header->fontMetrics();
    const int margin =
        2 * header->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, header) + 8;
    if (header->orientation() == Qt::Horizontal) {
        for (int i = 0; i < titles.size() && i < header->count(); ++i) {
            const int need = fm.horizontalAdvance(titles[i]) + margin;
            if (header->sectionSize(i) < need &&
                header->sectionResizeMode(i) == QHeaderView::Interactive)
                header->resizeSection(i, need);
        }
    } else {
        int need = 0;
        for (const QString& t : titles)
            need = qMax(need, fm.horizontalAdvance(t) + margin);
        if (header->width() < need)
            header->setFixedWidth(need);
    }
}

void setGridTitles(QTableView* grid, const QStringList& titles)
{
    QHeaderView* header = titleHeader(grid);
    QAbstractItemModel* model = grid->model();
    if (!model)
        return;
    auto* layer = dynamic_cast<TitleLayer*>(header->model());
    if (!layer || layer->sourceModel() != model) {
        // Nothing to lay over while the titles are the model's own (the window starts so).
        bool same = true;
        for (int i = 0; i < titles.size() && same; ++i)
            same = model->headerData(i, header->orientation()).toString() == titles[i];
        if (same)
            return;
        // A new header model forgets the section sizes the grid's code gave; keep them.
        QList<int> sizes;
        for (int i = 0; i < header->count(); ++i)
            sizes << header->sectionSize(i);
        layer = new TitleLayer(header->orientation(), header);
        layer->setSourceModel(model);
        header->setModel(layer);
        for (int i = 0; i < sizes.size() && i < header->count(); ++i)
            header->resizeSection(i, sizes[i]);
        // The grid's code sets its widths again whenever the table is read anew; the titles
        // need their room again after that.
        QObject::connect(layer, &QAbstractItemModel::modelReset, header,
                         [header, layer] { fitTitles(header, layer->titles); });
    }
    layer->titles = titles;
    layer->changed();
    fitTitles(header, titles);
}

bool pictureOnly(QObject* c)
{
    auto* b = qobject_cast<QToolButton*>(c);
    return b && b->text().isEmpty() && !b->icon().isNull();
}

// The tab widget showing page as one of its tabs, and the tab's index there.
QTabWidget* tabOf(QWidget* page, int* index)
{
    auto* stack = qobject_cast<QStackedWidget*>(page->parentWidget());
    auto* tabs = stack ? qobject_cast<QTabWidget*>(stack->parentWidget()) : nullptr;
    *index = tabs ? tabs->indexOf(page) : -1;
    return *index >= 0 ? tabs : nullptr;
}

} // namespace

QStringList TMultiLang::viewTitles(QAbstractItemView* grid)
{
    auto* table = qobject_cast<QTableView*>(grid);
    if (!table)
        return {};
    auto* layer = dynamic_cast<TitleLayer*>(titleHeader(table)->model());
    return layer && layer->sourceModel() == table->model() ? layer->titles : QStringList();
}

QStringList TMultiLang::dittoTexts(int& pos)
{
    QStringList texts{text(pos++)};
    while (isDitto(pos))
        texts << text(pos++);
    return texts;
}

void TMultiLang::translate(QObject* c, int& pos)
{
    if (auto* combo = qobject_cast<QComboBox*>(c)) {
        const QStringList items = dittoTexts(pos);
        // Rewriting the items is no choice of the user's: the selection and its handler stay.
        const QSignalBlocker quiet(combo);
        for (int i = 0; i < combo->count(); ++i)
            combo->setItemText(i, items.value(i));
        // Sized once for the first texts it showed, a list would clip longer ones.
        if (combo->sizeAdjustPolicy() == QComboBox::AdjustToContentsOnFirstShow)
            combo->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    } else if (auto* grid = qobject_cast<QTableView*>(c)) {
        setGridTitles(grid, dittoTexts(pos));
    } else if (auto* box = qobject_cast<QGroupBox*>(c)) {
        box->setTitle(text(pos++));
    } else if (auto* button = qobject_cast<QAbstractButton*>(c)) {
        button->setText(text(pos++));
    } else if (auto* label = qobject_cast<QLabel*>(c)) {
        label->setText(text(pos++));
    } else if (auto* w = qobject_cast<QWidget*>(c)) {
        int index = -1;
        if (QTabWidget* tabs = tabOf(w, &index))
            tabs->setTabText(index, text(pos));
        ++pos;
    } else {
        ++pos;
    }
    if (auto* w = qobject_cast<QWidget*>(c); w && isHint(pos)) {
        const QString hint = text(pos);
        if (!hint.isEmpty()) {
            w->setToolTip(hint);
            if (pictureOnly(w))
                w->setAccessibleName(hint);
            ++pos;
        }
    }
}

} // namespace vumo
