/*
 * Scrambles a short text character by character with a running mask, undoes it, and loads the key
 * that drives both. The mask depends on the key and on the codes stored so far, so Scramble and
 * Unscramble must feed RunningKey the same stored codes in the same order; one missed code garbles
 * what follows. ScrambleKey::load checks the key's values before either function can use them.
 */
#include "Scrambler.h"

#include "Error.h"
#include "Version.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QSettings>

namespace dox {

namespace {

constexpr char16_t kHash = u'#';
constexpr int kMaxScrambleLength = 256;

class RunningKey {
public:
    // Holds a reference, so the key must outlive this object.
    explicit RunningKey(const ScrambleKey& key) : m_key(key), m_value(key.start) {}
    // The low three bits give a mask from 0 to 7: "A" (65) with mask 5 is stored as 68, "D".
    char16_t mask() const { return char16_t(m_value & 7u); }
    // Every stored code, in both directions, advances the key the same way.
    void feed(char16_t stored) {
        // With value 10, stored code 68, multiplier 5 and addend 1 the next value is 391, whose
        // mask is 7.
        m_value = (m_value + stored) * m_key.multiplier + m_key.addend;
    }

private:
    const ScrambleKey& m_key;
    quint32 m_value; // wraps modulo 2^32
};

bool isPrintableAscii(uint code) { return code >= 32 && code <= 126; }

} // namespace

QString Scramble(const QString& text, const ScrambleKey& key) {
    if (text.size() > kMaxScrambleLength)
        throw Error(QStringLiteral("Cannot encrypt string longer than 256 chars."));
    QString out;
    out.reserve(text.size());
    RunningKey running(key);
    auto put = [&](char16_t code) {
        out.append(QChar(code));
        running.feed(code);
    };
    for (QChar ch : text) {
        // The mask is taken before anything is fed. XOR with the same mask undoes itself, which
        // Unscramble relies on.
        const char16_t code = ch.unicode() ^ running.mask();
        if (code == kHash) {
            put(key.substitute);
        } else if (code == key.substitute || code == key.escape) {
            // The pair feeds the key twice but uses up one mask, as on reading.
            put(key.escape);
            put(code);
        } else {
            put(code);
        }
    }
    return out;
}

QString Unscramble(const QString& stored, const ScrambleKey& key) {
    QString out;
    out.reserve(stored.size());
    RunningKey running(key);
    for (int i = 0; i < stored.size(); ++i) {
        const char16_t mask = running.mask();
        char16_t code = stored.at(i).unicode();
        // Feeds the code as stored, before it is turned back into "#", because Scramble fed the
        // substitute too.
        running.feed(code);
        if (code == key.substitute) {
            code = kHash;
        } else if (code == key.escape && i + 1 < stored.size()) {
            code = stored.at(++i).unicode();
            running.feed(code);
        }
        out.append(QChar(char16_t(code ^ mask)));
    }
    return out;
}

ScrambleKey ScrambleKey::load(const QString& path) {
    if (!QFileInfo(path).isFile())
        throw Error(QStringLiteral("The scrambling key file \"%1\" does not exist.").arg(path));
    QSettings file(path, QSettings::IniFormat);
    if (file.status() != QSettings::NoError)
        throw Error(QStringLiteral("The scrambling key file \"%1\" cannot be read.").arg(path));
    file.beginGroup(QStringLiteral("Scramble"));
    auto number = [&](const char* name) -> quint16 {
        bool ok = false;
        // A missing entry reads as an empty text, which toUInt refuses, as it does a negative
        // number.
        const uint value = file.value(QLatin1String(name)).toString().trimmed().toUInt(&ok);
        if (!ok || value > 0xFFFF)
            throw Error(QStringLiteral("The scrambling key file \"%1\": %2 must be a number "
                                       "from 0 to 65535.")
                            .arg(path, QLatin1String(name)));
        return quint16(value);
    };
    ScrambleKey key;
    key.start = number("Start");
    key.multiplier = number("Multiplier");
    key.addend = number("Addend");
    key.substitute = number("Substitute");
    key.escape = number("Escape");
    // With equal codes, Unscramble could not tell a stored "#" from the start of an escape pair.
    if (isPrintableAscii(key.substitute) || isPrintableAscii(key.escape) ||
        key.substitute == key.escape)
        throw Error(QStringLiteral("The scrambling key file \"%1\": Substitute and Escape must "
                                   "differ and lie outside printable ASCII.")
                        .arg(path));
    return key;
}

// The data folder's path is returned without a check that the file is there; installed() makes
// that check.
QString ScrambleKey::installedPath() {
    const QString name = QStringLiteral("doxtera-key.ini");
    const QString beside = QCoreApplication::applicationDirPath() + QLatin1Char('/') + name;
    if (QFileInfo::exists(beside))
        return beside;
    // Installed: <prefix>/bin and <prefix>/share/doxtera, under any prefix.
    return QDir::cleanPath(QCoreApplication::applicationDirPath() + QLatin1Char('/') +
                           QLatin1String(kDataDirFromPrograms) + QLatin1Char('/') + name);
}

// Having no key file is a normal case and gives no value; a file that is present but faulty throws
// from load().
std::optional<ScrambleKey> ScrambleKey::installed() {
    const QString path = installedPath();
    if (!QFileInfo::exists(path))
        return std::nullopt;
    return load(path);
}

} // namespace dox
