/*
 * Checks that text survives scrambling and unscrambling, and that a key file is accepted only with
 * usable values. The text tests run Scramble and Unscramble with testKey() and compare with fixed
 * literals where the exact stored characters matter. The key tests load a ScrambleKey from a file
 * instead: either one written to a temporary directory, or one of the two real copies, which must
 * agree with testKey(). Qt Test calls a slot once, or once per row when a slot of the same name
 * ending in _data supplies rows.
 */
#include "Error.h"
#include "TestKey.h"
#include "settings/Scrambler.h"

#include <QTemporaryDir>
#include <QCoreApplication>
#include <QDir>
#include <QTest>

using namespace dox;

namespace {


// The character that scrambles to `target` when it stands first.
QString characterScrambledTo(char16_t target, const ScrambleKey& key) {
    // The mask for the first character is the low three bits of the key's start value. XOR undoes
    // itself: with a mask of 7, target 1 gives character 6, and 6 ^ 7 is 1 again.
    return QString(QChar(char16_t(target ^ (key.start & 7u))));
}

} // namespace

class TestScrambler : public QObject {
    Q_OBJECT
private slots:
    void storedForm_data() {
        QTest::addColumn<QString>("plain");
        QTest::addColumn<QString>("stored");
        QTest::newRow("empty") << QString() << QString();
        // The first mask is 7 ('s' ^ 't') and the second 4 ('a' ^ 'e'). In the next row the second
        // mask is 6 ('d' ^ 'b'), so a mask depends on the text before it, not on the position
        // alone.
        QTest::newRow("two letters") << "sa" << "te";
        QTest::newRow("name") << "Admin" << "Fbloh";
        // '$' ^ 7 is '#': the substitute code stands in its place.
        QTest::newRow("hash result") << "$" << QString(QChar(char16_t(1)));
        QTest::newRow("a typed hash") << "#" << "$";
    }
    void storedForm() {
        QFETCH(QString, plain);
        QFETCH(QString, stored);
        QCOMPARE(Scramble(plain, testKey()), stored);
        QCOMPARE(Unscramble(stored, testKey()), plain);
    }

    void roundTrip_data() {
        QTest::addColumn<QString>("plain");
        QTest::newRow("ascii") << "sa";
        QTest::newRow("blanks and symbols") << " user name #1; }{=\"' ";
        QTest::newRow("non-ascii") << QStringLiteral("Grüße € 日本 👍");
        QTest::newRow("256 characters") << QString(256, QLatin1Char('x'));
        QTest::newRow("every printable ascii")
            << [] {
                   QString s;
                   for (char16_t c = 32; c < 127; ++c)
                       s += QChar(c);
                   return s;
               }();
        QTest::newRow("control characters") << QString::fromUtf16(u"\u0000\u0001\u0002\u0003\u0005\u0007ab");
    }
    void roundTrip() {
        QFETCH(QString, plain);
        QCOMPARE(Unscramble(Scramble(plain, testKey()), testKey()), plain);
    }

    // Wherever scrambling would produce "#", the substitute code is stored.
    void neverStoresHash() {
        // The character stands twice because its second copy can meet a different mask from the
        // first.
        for (char16_t c = 1; c < 512; ++c) {
            const QString plain = QStringLiteral("ab") + QChar(c) + QChar(c) + QStringLiteral("#$");
            const QString stored = Scramble(plain, testKey());
            QVERIFY2(!stored.contains(QLatin1Char('#')), qPrintable(QString::number(c)));
            QCOMPARE(Unscramble(stored, testKey()), plain);
        }
    }

    // A character whose scrambled code equals the substitute or escape code
    // is stored in two characters and still reads back as typed.
    void substituteCodeCase_data() {
        QTest::addColumn<char16_t>("target");
        QTest::addColumn<QString>("stored");
        // With a first mask of 7, character 6 scrambles to 1 and character 5 to 2. A lone 1
        // already stands for "#", as the "hash result" row shows, so a real 1 is stored as the
        // escape code 2 followed by 1, and a real 2 as 2 twice.
        QTest::newRow("substitute") << char16_t(1) << QString::fromUtf16(u"\u0002\u0001");
        QTest::newRow("escape") << char16_t(2) << QString::fromUtf16(u"\u0002\u0002");
    }
    void substituteCodeCase() {
        QFETCH(char16_t, target);
        QFETCH(QString, stored);
        const QString plain = characterScrambledTo(target, testKey());
        QCOMPARE(Scramble(plain, testKey()), stored);
        QCOMPARE(Unscramble(stored, testKey()), plain);
        // The same character between others keeps its neighbours intact.
        const QString longer = QStringLiteral("x") + plain + QStringLiteral("#y") + plain;
        QCOMPARE(Unscramble(Scramble(longer, testKey()), testKey()), longer);
    }

    void lengthLimit() {
        QCOMPARE(Scramble(QString(256, QLatin1Char('p')), testKey()).size(), 256);
        try {
            Scramble(QString(257, QLatin1Char('p')), testKey());
            QFAIL("a 257-character text was scrambled");
        } catch (const Error& e) {
            QCOMPARE(e.message(), QStringLiteral("Cannot encrypt string longer than 256 chars."));
        }
        // Reading has no limit.
        QCOMPARE(Unscramble(QString(1000, QLatin1Char('p')), testKey()).size(), 1000);
    }

    void keyFile_data() {
        QTest::addColumn<QString>("content");
        QTest::addColumn<QString>("problem"); // empty: loads
        // Leaves out the last two values so that the rows built on it can add their own.
        // Start=40503 has 7 in its low three bits, which turns 'A' (0x41) into 'F' (0x46).
        const QString good = "[Scramble]\nStart=40503\nMultiplier=31337\nAddend=12289\n";
        QTest::newRow("valid") << good + "Substitute=1\nEscape=2\n" << QString();
        QTest::newRow("missing value") << good + "Substitute=1\n" << "Escape must be a number";
        // 70000 is above 65535, the largest 16-bit value.
        QTest::newRow("over 16 bits") << "[Scramble]\nStart=70000\nMultiplier=1\nAddend=1\n"
                                         "Substitute=1\nEscape=2\n"
                                      << "Start must be a number";
        QTest::newRow("printable substitute") << good + "Substitute=65\nEscape=2\n"
                                              << "outside printable ASCII";
        QTest::newRow("same codes") << good + "Substitute=2\nEscape=2\n" << "must differ";
    }
    void keyFile() {
        QFETCH(QString, content);
        QFETCH(QString, problem);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("doxtera-key.ini"));
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(content.toUtf8());
        // Closing writes out the buffered bytes; load opens the file by its path and could
        // otherwise find it empty.
        f.close();
        try {
            const ScrambleKey key = ScrambleKey::load(path);
            QVERIFY2(problem.isEmpty(), "the key file was accepted");
            QCOMPARE(Scramble(QStringLiteral("Admin"), key), QStringLiteral("Fbloh"));
        } catch (const Error& e) {
            // contains() is true for an empty string, so without the second condition the valid
            // row would pass even when load throws.
            QVERIFY2(e.message().contains(problem) && !problem.isEmpty(), qPrintable(e.message()));
            QVERIFY(e.message().contains(path));
        }
    }

    // The key shipped with the program, and the copy beside the built
    // programs, read a user name stored by this version: changing either
    // would make every stored user name unreadable.
    void shippedKey_data() {
        QTest::addColumn<QString>("path");
        QTest::newRow("shipped") << QStringLiteral(DOXTERA_SOURCE_DIR "/data/doxtera-key.ini");
        QTest::newRow("beside the programs")
            << QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("doxtera-key.ini"));
    }
    void shippedKey() {
        QFETCH(QString, path);
        const ScrambleKey key = ScrambleKey::load(path);
        // "Username" as a settings file written today holds it for "Admin".
        QCOMPARE(Unscramble(QStringLiteral("Fbloh"), key), QStringLiteral("Admin"));
        // The literal above notices a change made to this key and testKey() together; this longer
        // text checks that the two keys still agree beyond five characters.
        QCOMPARE(Scramble(QStringLiteral("reader@example"), key),
                 Scramble(QStringLiteral("reader@example"), testKey()));
    }

    void missingKeyFile() {
        QTemporaryDir dir;
        QVERIFY_THROWS_EXCEPTION(Error, ScrambleKey::load(dir.filePath(QStringLiteral("none.ini"))));
    }
};

// Creates a QCoreApplication without a GUI; applicationDirPath() in shippedKey_data needs one.
QTEST_GUILESS_MAIN(TestScrambler)
#include "test_scrambler.moc"
