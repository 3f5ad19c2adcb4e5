// The text cipher of the stored POP3 passwords. A password of n characters is stored as
// 2 + 2n upper-case hexadecimal digits: a random seed pair, then one pair per character,
// each chained to the pair before it and mixed with the key.
#pragma once

#include <QString>
#include <stdexcept>

namespace vumo
{

class Settings;

// A stored value that is not an even run of hexadecimal digits, or a password the cipher
// cannot store. what() is the text the user sees.
class CipherError : public std::runtime_error
{
public:
    explicit CipherError(const QString& text) : std::runtime_error(text.toStdString()) {}
    QString text() const { return QString::fromUtf8(what()); }
};

class TKivoEncryption
{
public:
    enum ActionType { atEncryption, atDecryption };

    // The settings line that holds the key; empty or missing means DefaultKey.
    static constexpr int KeyLine = 42;
    static QString DefaultKey() { return QStringLiteral("0817"); }
    // Longest password the 130-character field can hold once enciphered.
    static constexpr int MaxPasswordLength = 64;

    QString Key = DefaultKey();
    QString Input;
    QString Output;
    ActionType Action = atEncryption;

    // Transforms Input into Output by Action. Throws CipherError (Output is then empty).
    void run();

    // The key stored in the settings record.
    static QString keyFrom(const Settings& settings);

    // Enciphers with a random seed. Throws CipherError for a character outside Latin-1.
    static QString encipher(const QString& text, const QString& key);
    // Enciphers with the given seed (0 to 255); no check that it reads back.
    static QString encipher(const QString& text, const QString& key, int seed);
    // Throws CipherError for a value that is not an even run of hexadecimal digits.
    static QString decipher(const QString& hex, const QString& key);

    // Why a typed password cannot be stored, or empty when it can.
    static QString passwordProblem(const QString& password);
};

} // namespace vumo
