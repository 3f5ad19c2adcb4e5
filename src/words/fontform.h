// The font dialog of the word processor: font name, style, size, text colour and the
// editor's background, with a sample. Setup uses it for the document font (name and size).
#pragma once

#include <array>
#include <functional>
#include <optional>
#include <QColor>
#include <QDialog>
#include <QFont>
#include <QPushButton>
#include <QStringList>

class QFrame;
class QLabel;
class QLineEdit;
class QListWidget;
class QTextEdit;

namespace vumo
{

// What the dialog shows and OK applies.
struct FontChoice {
    QString name;
    QString size;  // as typed; checked when applied
    QString style; // an entry of fontStyleEntries()
    QColor color;
    QColor background;
};

// "Regular", "Italic", "Bold", "Bold Italic".
const QStringList& fontStyleEntries();
// The sizes offered in the size list.
const QStringList& fontSizeEntries();
// The colour buttons' palette, column by column (4 columns of 5).
const std::array<QColor, 20>& fontPalette();

// The style entry of a font. Only bold and italic count: underlined or struck-out text is
// not taken for bold italic, which OK would then make it.
QString fontStyleEntry(bool bold, bool italic);

// The sizes the editor can hold, in points.
inline constexpr int MinFontSize = 1;
inline constexpr int MaxFontSize = 1638;
// The size typed, or nothing with the message for the user in *error.
std::optional<int> fontSizeOf(const QString& text, QString* error);

// The font of the editor's selection (its first character; the caret's format when nothing
// is selected) and the editor's background.
FontChoice fontChoiceOf(const QTextEdit* editor);

// Applies a choice to the editor's selection (or to what is typed next) and its background,
// as one undo step. Underline and strike-out go. A size that cannot be used leaves only the
// name applied and returns the message; an empty string when all was applied.
QString applyFontChoice(QTextEdit* editor, const FontChoice& choice);

// A colour button: shows its colour; a click drops down the palette and "&Other" for any
// colour.
class TColorButton : public QPushButton
{
    Q_OBJECT
public:
    explicit TColorButton(QWidget* parent = nullptr);
    QColor color() const { return m_color; }
    void setColor(const QColor& c);
    // The palette drop-down (built at the first click).
    QFrame* popup() const { return m_popup; }
    // The free-colour chooser; a dialog of the platform unless replaced. Returns an invalid
    // colour on Cancel.
    std::function<QColor(QWidget* parent, const QColor& initial)> otherColor;

Q_SIGNALS:
    void colorChanged(const QColor& color);

private:
    void showPopup();
    void choose(const QColor& c);
    void updateIcon();

    QColor m_color = Qt::black;
    QFrame* m_popup = nullptr;
};

class TFontForm : public QDialog
{
    Q_OBJECT
public:
    explicit TFontForm(const FontChoice& start, QWidget* parent = nullptr);

    // For the document font of the settings: the style is "Regular", and neither the style
    // nor the colours can be changed.
    void setNameAndSizeOnly();

    // The values OK applies; the style is the entry selected in the style list.
    FontChoice choice() const;

    // The font, colour and background the sample shows.
    QFont sampleFont() const;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void build(const FontChoice& start);
    void fillNames();
    void updateSample();

    bool m_shown = false;
    QLineEdit* m_name = nullptr;
    QListWidget* m_nameList = nullptr;
    QLineEdit* m_style = nullptr;
    QListWidget* m_styleList = nullptr;
    QLineEdit* m_size = nullptr;
    QListWidget* m_sizeList = nullptr;
    TColorButton* m_color = nullptr;
    TColorButton* m_background = nullptr;
    QWidget* m_sample = nullptr;
    QPushButton* m_ok = nullptr;
    int m_sampleSize = 12;
};

// Opens the dialog on the editor's selection and applies the choice on OK; a size that
// cannot be used is reported. Returns true when OK was pressed.
bool runFontDialog(QTextEdit* editor, QWidget* parent = nullptr);

} // namespace vumo
