// The document editor: a rich-text editor with page margins, a plain-text mode and the
// file forms of a document (RTF, or plain text).
#pragma once

#include <QMarginsF>
#include <QObject>
#include <QTextEdit>

class QPrinter;

namespace vumo
{

// Page margins of an editor, in thousandths of an inch or hundredths of a millimetre.
class TMargin : public QObject
{
    Q_OBJECT
public:
    enum TMeasurementUnits { muInches, muMillimeters };
    Q_ENUM(TMeasurementUnits)

    explicit TMargin(QObject* parent = nullptr);

    int Top() const { return m_top; }
    int Bottom() const { return m_bottom; }
    int Left() const { return m_left; }
    int Right() const { return m_right; }
    TMeasurementUnits Units() const { return m_units; }
    void setTop(int v);
    void setBottom(int v);
    void setLeft(int v);
    void setRight(int v);
    // Converts the four stored values to the new unit; the twips stay as they were.
    void setUnits(TMeasurementUnits u);

    // The margins in twips (1/1440 inch), computed when a margin value is set.
    int topTwips() const { return m_twips[0]; }
    int bottomTwips() const { return m_twips[1]; }
    int leftTwips() const { return m_twips[2]; }
    int rightTwips() const { return m_twips[3]; }
    // The margins in inches (left, top, right, bottom), as printing takes them.
    QMarginsF inches() const;

private:
    void recompute();
    int m_top = 1000, m_bottom = 1000, m_left = 1000, m_right = 1000;
    TMeasurementUnits m_units = muInches;
    int m_twips[4] = {1440, 1440, 1440, 1440};
};

// Prints the document with the editor's margins measured from the paper's edge (never inside
// the printer's unprintable border), laid out as the print preview shows it. False when the
// job failed.
bool printWithMargins(const QTextDocument* doc, QPrinter* printer, const TMargin* margins);

// Prints the document on the default printer, no print dialog, under the job title and with
// the same margin, in inches, on every side. With no printer set up the user is told so and
// may save a PDF file instead. False when nothing was printed: declined, or the printer
// reported an error (the user has been told).
bool printOnDefaultPrinter(QWidget* parent, const QTextDocument& doc, const QString& jobTitle,
                           double inches);

class TvumoRichEdit : public QTextEdit
{
    Q_OBJECT
public:
    static constexpr int MaxLength = 5000000;

    explicit TvumoRichEdit(QWidget* parent = nullptr);

    TMargin* Margins() const { return m_margins; }

    // Read and written as plain text instead of RTF.
    bool plainTextMode() const { return m_plain; }
    void setPlainTextMode(bool on) { m_plain = on; }

    bool isModified() const;
    void setModified(bool on);
    // Holds no text at all.
    bool isEmpty() const;
    // Empties the editor and forgets what the last RTF read held besides its text.
    void clearDocument();

    // The content in the editor's file form: RTF, or UTF-8 text with CR LF line ends in
    // plain-text mode.
    QByteArray saveToBytes() const;
    // Reads the file form; in rich mode bytes that are not RTF are read as plain text.
    void loadFromBytes(const QByteArray& bytes);
    // Both report the platform's error text through errorText and return false.
    bool saveToFile(const QString& path, QString* errorText) const;
    bool loadFromFile(const QString& path, QString* errorText);
    // A backup keeps all the document holds: RTF when plain text would drop some of it,
    // otherwise the editor's own file form.
    bool saveBackupToFile(const QString& path, QString* errorText) const;
    // Inserts the bytes at the caret, replacing the selection: RTF when they are RTF,
    // otherwise their plain text; the document keeps to MaxLength.
    void insertBytes(const QByteArray& bytes);

    // The display lines (a wrapped paragraph counts as several lines).
    int lineCount() const;
    // Zero-based display line and column of a document position.
    int lineOfPosition(int pos) const;
    int lineStart(int line) const;

    // Opens a link's address, as Ctrl+click does: only http, https and ftp addresses with a
    // host and mailto addresses go to the desktop, since the document, not the user, chose
    // the link; any other is refused with a message naming it. False when refused.
    bool openLink(const QString& address);

protected:
    void keyPressEvent(QKeyEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    // Rich text from other programs comes as RTF ("text/rtf") and is read as a file is; in
    // plain-text mode only plain text is taken.
    bool canInsertFromMimeData(const QMimeData* source) const override;
    void insertFromMimeData(const QMimeData* source) override;
    // Qt's own forms and RTF, so that other word processors keep the formatting.
    QMimeData* createMimeDataFromSelection() const override;

private:
    void layoutHints(int from, int removed, int added);
    void applyLayoutHints();
    int length() const;
    // Reads the RTF at the caret as one undo step, dropping what passes MaxLength.
    bool insertRtf(const QByteArray& bytes);
    void insertPlain(QString text);
    TMargin* m_margins;
    bool m_plain = false;
    bool m_unshaped = false;      // drawn without shaping, for a very long paragraph
    bool m_autoDirection = false; // right-to-left text may be there
    bool m_reading = false;       // loadFromBytes at work
};

} // namespace vumo
