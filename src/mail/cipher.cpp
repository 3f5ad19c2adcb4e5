/*
 * Implements the password cipher. Each character is added to the previous hex value modulo 255,
 * xored with a key character and written as two hex digits, after a leading seed pair. The seeded
 * encipher does a single pass; the public one tries seeds until decipher gives the text back. run
 * picks one of the two directions by Action.
 */
#include "mail/cipher.h"

#include "core/settings.h"

#include <QRandomGenerator>

namespace vumo
{

namespace
{

// The key character for the i-th enciphered character, cycling through the key.
int keyCode(const QString& key, int i)
{
    // Only the low byte of each key character counts; an empty key gives 0, so the xor leaves the
    // value unchanged.
    return key.isEmpty() ? 0 : int(key.at(i % key.size()).unicode() & 0xff);
}

QString hexPair(int v)
{
    // Any value from 0 to 255 becomes exactly two upper-case digits; for example, 10 becomes "0A".
    return QStringLiteral("%1").arg(v, 2, 16, QLatin1Char('0')).toUpper();
}

int hexDigit(QChar c)
{
    const char16_t u = c.unicode();
    if (u >= u'0' && u <= u'9')
        return u - u'0';
    if (u >= u'A' && u <= u'F')
        return u - u'A' + 10;
    if (u >= u'a' && u <= u'f')
        return u - u'a' + 10;
    return -1;
}

bool isLatin1(const QString& text)
{
    for (QChar c : text) {
        if (c.unicode() > 0xff)
            return false;
    }
    return true;
}

} // namespace

void TKivoEncryption::run()
{
    Output.clear();
    // Output is cleared first so that it stays empty if the call throws.
    Output = Action == atEncryption ? encipher(Input, Key) : decipher(Input, Key);
}

QString TKivoEncryption::keyFrom(const Settings& settings)
{
    const QString key = settings.line(KeyLine);
    // An empty key line falls back to the default key.
    return key.isEmpty() ? DefaultKey() : key;
}

QString TKivoEncryption::encipher(const QString& text, const QString& key, int seed)
{
    int s = seed & 0xff;
    QString out = hexPair(s);
    for (int i = 0; i < text.size(); ++i) {
        // Example: with seed 16, text "A" (65) and a key character of code 48, (16 + 65) % 255 =
        // 81 and 81 xor 48 = 97, so the output is "1061".
        s = ((s + int(text.at(i).unicode() & 0xff)) % 255) ^ keyCode(key, i);
        out += hexPair(s);
    }
    return out;
}

QString TKivoEncryption::encipher(const QString& text, const QString& key)
{
    if (text.isEmpty())
        return {};
    if (!isLatin1(text))
        throw CipherError(QStringLiteral("The password holds a character that cannot be stored"));
    // The chaining loses a character when a step lands on 255 (and NUL never survives):
    // a seed under which the text does not read back is passed over for the next one.
    const int start = int(QRandomGenerator::global()->bounded(256));
    for (int n = 0; n < 256; ++n) {
        const QString out = encipher(text, key, (start + n) % 256);
        if (decipher(out, key) == text)
            return out;
    }
    throw CipherError(QStringLiteral("The password holds a character that cannot be stored"));
}

QString TKivoEncryption::decipher(const QString& hex, const QString& key)
{
    if (hex.isEmpty())
        return {};
    if (hex.size() % 2 != 0)
        throw CipherError(QStringLiteral("'%1' is not a valid enciphered password").arg(hex));
    QList<int> values;
    for (int i = 0; i < hex.size(); i += 2) {
        const int hi = hexDigit(hex.at(i));
        const int lo = hexDigit(hex.at(i + 1));
        if (hi < 0 || lo < 0)
            throw CipherError(QStringLiteral("'%1' is not a valid enciphered password").arg(hex));
        values << hi * 16 + lo;
    }
    QString out;
    // The first pair is the seed and gives no character.
    int prev = values.first();
    for (int i = 1; i < values.size(); ++i) {
        const int v = values.at(i);
        const int c = v ^ keyCode(key, i - 1);
        // Undoes the encipher step: for "1061", 97 xor 48 = 81, and 81 - 16 = 65, which is "A".
        // When the difference is not positive, 255 is added back.
        out += QChar(char16_t(prev < c ? c - prev : c - prev + 255));
        prev = v;
    }
    return out;
}

QString TKivoEncryption::passwordProblem(const QString& password)
{
    // More than 64 characters would not fit the field once enciphered, since 2 + 2 × 64 = 130
    // digits.
    if (password.size() > MaxPasswordLength)
        return QStringLiteral("The POP Password can be at most %1 characters long.")
            .arg(MaxPasswordLength);
    for (QChar c : password) {
        // Both NUL and characters above Latin-1 are rejected; the message names the first such
        // character.
        if (c.unicode() == 0 || c.unicode() > 0xff)
            return QStringLiteral("The POP Password may hold only Latin-1 characters; \"%1\" "
                                  "is not one.")
                .arg(c);
    }
    return {};
}

} // namespace vumo
