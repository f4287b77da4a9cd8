#pragma once

#include <QString>
#include <optional>

namespace dox {

// The key of the user-name scrambler.  It is installed with the program in
// doxtera-key.ini, never compiled in.
struct ScrambleKey {
    quint16 start = 0;
    quint16 multiplier = 0;
    quint16 addend = 0;
    char16_t substitute = 0; // stands in the stored text for a scrambled "#"
    char16_t escape = 0;     // starts the two-character form of substitute/escape

    // Reads a key file; throws Error naming the file and the bad value.
    static ScrambleKey load(const QString& path);
    // The installed key file: beside the program, else in the data folder.
    static QString installedPath();
    // The installed key, or none when no key file is installed.
    static std::optional<ScrambleKey> installed();
};

// Scrambles a text of at most 256 characters; a longer one throws
// Error("Cannot encrypt string longer than 256 chars.").  No stored character
// is ever "#".  A scrambled character that would equal the substitute or the
// escape code is stored as the escape code followed by that code, so every
// text reads back as typed; all other texts are stored one for one.
QString Scramble(const QString& text, const ScrambleKey& key);

// Gives back the text that Scramble stored.  No length limit.
QString Unscramble(const QString& stored, const ScrambleKey& key);

} // namespace dox
