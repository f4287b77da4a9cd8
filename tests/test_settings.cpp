/*
 * Saves and loads StoredSettings through SettingsStore and checks the result from three sides: the
 * loaded struct, the settings file on disk and the fake keyring. SaveSet and LoadSet work on the
 * same file that the fixture opens raw or writes byte for byte, so a test can prepare a file by
 * hand or inspect what a save left. QTest calls init() before every test function and data row,
 * which empties the fixture and rebuilds the store. One test goes past the fake and calls the
 * system keyring to check its threading.
 */
#include "Error.h"
#include "FakeVault.h"
#include "TestKey.h"
#include "SettingsFixture.h"
#include "settings/SettingsStore.h"

#include <QTest>

using namespace dox;

namespace {


// The lists as the window hands them in: eDEP has its two design entries.
StoredSettings designState() {
    StoredSettings s;
    // LoadSet keeps entries already in properties and appends the file's after them, so a test
    // that expects these two must start from this state and not from a default StoredSettings.
    s.properties = QStringList{QStringLiteral("MS_Description"), QStringLiteral("CAPTION")};
    return s;
}

QStringList mruKeys(const SettingsFixture& fx) {
    QSettings raw = fx.raw();
    raw.beginGroup(QStringLiteral("MSSQL/MRU"));
    return raw.childKeys();
}

} // namespace

class TestSettings : public QObject {
    Q_OBJECT
    SettingsFixture fx;
    // Declared before store, which takes its address: members are constructed in this order and
    // destroyed in reverse, so the vault outlives the store.
    FakeVault vault;
    SettingsStore store{testKey(), &vault};

private slots:
    void init() {
        fx.clear();
        // Assigned in place, so the vault's address stays the same while its contents and
        // availability go back to their defaults.
        vault = FakeVault();
        store = SettingsStore(testKey(), &vault);
    }

    void firstStart() {
        StoredSettings s = designState();
        // Set beforehand to show that a load with nothing stored overwrites the name with an empty
        // one instead of leaving it alone.
        s.userName = QStringLiteral("SYSDBA");
        QCOMPARE(store.LoadSet(s), QStringList());
        QCOMPARE(s.userName, QString());
        QCOMPARE(s.password, QString());
        QCOMPARE(s.osAuth, true);
        QCOMPARE(s.listServers, false);
        QCOMPARE(s.includeIndices, true);
        // The panel width and window width are optionals: no value means nothing was stored, which
        // differs from a stored 0.
        QVERIFY(!s.leftPanelWidth && !s.left && !s.width);
        QCOMPARE(s.servers, QStringList());
        QCOMPARE(s.properties, designState().properties);
    }

    void roundTrip() {
        StoredSettings s = designState();
        s.userName = QStringLiteral("ops user");
        s.password = QStringLiteral("pa;ss}word");
        s.osAuth = false;
        s.listServers = true;
        s.includeIndices = false;
        s.leftPanelWidth = 280;
        s.left = 10, s.top = 20, s.height = 700, s.width = 1000;
        // QSettings reads a bare backslash in an INI value as an escape and a bare comma as a list
        // separator, so the last two names come back whole only if they are escaped or quoted on
        // writing.
        s.servers = QStringList{QStringLiteral("db1"), QStringLiteral("db2\\SQLEXPRESS"),
                                QStringLiteral("host,1433")};
        s.databases = QStringList{QStringLiteral("Shop")};
        s.styleSheets = QStringList{QStringLiteral("/tmp/a b.css")};
        s.templates = QStringList{QStringLiteral("/tmp/shop.ini")};
        // The loading side starts with the two design entries, so the list must come back with
        // three entries, not five.
        s.properties << QStringLiteral("Remark");
        store.SaveSet(s);

        // The user name is stored scrambled; the password never in the file.
        QSettings raw = fx.raw();
        const QString storedUser = raw.value(QStringLiteral("MSSQL/Username")).toString();
        QVERIFY(!storedUser.isEmpty() && storedUser != s.userName);
        QVERIFY(!raw.contains(QStringLiteral("MSSQL/Pwd")));
        QFile file(fx.filePath());
        QVERIFY(file.open(QIODevice::ReadOnly));
        // Searching the raw bytes catches the password under any key, where the check above covers
        // one name.
        QVERIFY(!file.readAll().contains("pa;ss"));
        QCOMPARE(vault.stored, std::optional<QString>(s.password));

        StoredSettings back = designState();
        QCOMPARE(store.LoadSet(back), QStringList());
        QCOMPARE(back.userName, s.userName);
        QCOMPARE(back.password, s.password);
        QCOMPARE(back.osAuth, false);
        QCOMPARE(back.listServers, true);
        QCOMPARE(back.includeIndices, false);
        QCOMPARE(back.leftPanelWidth, s.leftPanelWidth);
        QCOMPARE(back.left, s.left);
        QCOMPARE(back.top, s.top);
        QCOMPARE(back.height, s.height);
        QCOMPARE(back.width, s.width);
        QCOMPARE(back.servers, s.servers);
        QCOMPARE(back.databases, s.databases);
        QCOMPARE(back.styleSheets, s.styleSheets);
        QCOMPARE(back.templates, s.templates);
        QCOMPARE(back.properties, s.properties);
    }

    void listReading_data() {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<QStringList>("servers");
        QTest::addColumn<QStringList>("properties");
        QTest::newRow("gap ends the list")
            << QByteArray("[MSSQL]\nOSAuth=1\n[MSSQL/MRU]\nServer1=a\nServer2=b\nServer4=d\n")
            << QStringList{"a", "b"} << QStringList{"MS_Description", "CAPTION"};
        QTest::newRow("empty value ends the list")
            << QByteArray("[MSSQL/MRU]\nServer1=a\nServer2=\nServer3=c\n") << QStringList{"a"}
            << QStringList{"MS_Description", "CAPTION"};
        // DEP1 and DEP3 match the design entries without regard to case and are skipped. DEP2 adds
        // Extra, DEP4 matches that new entry, and DEP5 is still read, so a skipped repeat does not
        // end the list. The first spelling stays.
        QTest::newRow("repeated servers stay, repeated properties do not")
            << QByteArray("[MSSQL/MRU]\nServer1=a\nServer2=A\nDEP1=ms_description\nDEP2=Extra\n"
                          "DEP3=caption\nDEP4=EXTRA\nDEP5=Last\n")
            << QStringList{"a", "A"} << QStringList{"MS_Description", "CAPTION", "Extra", "Last"};
        QTest::newRow("names in other letter case")
            << QByteArray("[mssql/mru]\nserver1=x\nSERVER2=y\ndep1=Other\n") << QStringList{"x", "y"}
            << QStringList{"MS_Description", "CAPTION", "Other"};
        QTest::newRow("no list group") << QByteArray("[MSSQL]\nOSAuth=0\n") << QStringList()
                                       << QStringList{"MS_Description", "CAPTION"};
    }
    void listReading() {
        QFETCH(QByteArray, file);
        QFETCH(QStringList, servers);
        QFETCH(QStringList, properties);
        fx.write(file);
        StoredSettings s = designState();
        QCOMPARE(store.LoadSet(s), QStringList());
        QCOMPARE(s.servers, servers);
        QCOMPARE(s.properties, properties);
    }

    void threeHundredWrittenTwoHundredFiftySixRead() {
        StoredSettings s;
        for (int i = 1; i <= 300; ++i)
            s.servers << QStringLiteral("server%1").arg(i);
        store.SaveSet(s);
        // The limit applies to reading: a save writes all 300, and a load stops after server256.
        QVERIFY(mruKeys(fx).contains(QStringLiteral("Server300")));
        StoredSettings back;
        store.LoadSet(back);
        QCOMPARE(back.servers, s.servers.mid(0, 256));
    }

    void listGroupRewrittenWhole() {
        // The two last keys are not numbered list entries, yet a save removes them as well;
        // nothing added to this group by hand survives.
        fx.write("[MSSQL/MRU]\nServer1=old\nServer2=older\nHandAdded=1\nmru_note=x\n");
        StoredSettings s;
        s.servers = QStringList{QStringLiteral("new")};
        store.SaveSet(s);
        QCOMPARE(mruKeys(fx), QStringList{QStringLiteral("Server1")});
        QCOMPARE(fx.raw().value(QStringLiteral("MSSQL/MRU/Server1")).toString(),
                 QStringLiteral("new"));
    }

    // A value of the wrong type is reported and ignored; the rest loads.
    void wrongTypedValue() {
        fx.write("[MSSQL]\nOSAuth=abc\nListServers=1\nLPW=wide\nWidth=900\n"
                 "[MSSQL/MRU]\nServer1=s1\n");
        StoredSettings s = designState();
        const QStringList problems = store.LoadSet(s);
        // OSAuth and LPW are the two bad values, reported in that order. Each field then holds
        // what it has on a first start: true, and no width.
        QCOMPARE(problems.size(), 2);
        QVERIFY(problems.at(0).contains(QStringLiteral("\"OSAuth\"")));
        QVERIFY(problems.at(0).contains(QStringLiteral("\"abc\"")));
        QVERIFY(problems.at(1).contains(QStringLiteral("\"LPW\"")));
        QCOMPARE(s.osAuth, true);
        QCOMPARE(s.listServers, true);
        QVERIFY(!s.leftPanelWidth);
        QCOMPARE(s.width, std::optional<int>(900));
        QCOMPARE(s.servers, QStringList{QStringLiteral("s1")});
    }

    void valueNamesWithoutCase() {
        fx.write("[mssql]\nosauth=0\nincludeindices=0\nlpw=200\n");
        StoredSettings s;
        store.LoadSet(s);
        QCOMPARE(s.osAuth, false);
        QCOMPARE(s.includeIndices, false);
        QCOMPARE(s.leftPanelWidth, std::optional<int>(200));
        // Saving leaves one spelling of each name.
        s.osAuth = true;
        store.SaveSet(s);
        QSettings raw = fx.raw();
        // The group is opened under the file's own spelling; it is the value name inside it that
        // must change to OSAuth.
        raw.beginGroup(QStringLiteral("mssql"));
        QVERIFY(!raw.contains(QStringLiteral("osauth")));
        QCOMPARE(raw.value(QStringLiteral("OSAuth")).toInt(), 1);
    }

    // A password an older install left in the file moves to the keyring.
    void legacyPasswordMoves_data() {
        QTest::addColumn<bool>("keyring");
        QTest::newRow("keyring answers") << true;
        QTest::newRow("no keyring") << false;
    }
    void legacyPasswordMoves() {
        QFETCH(bool, keyring);
        // Set after init() has reset the vault; the store holds a pointer to it and so sees the
        // change.
        vault.available = keyring;
        QSettings raw = fx.raw();
        // Scrambled with the same key the store was built with, otherwise the load could not
        // recover the text.
        raw.setValue(QStringLiteral("MSSQL/Pwd"), Scramble(QStringLiteral("old secret"), testKey()));
        // Writes the pending change to disk before the store reads the file.
        raw.sync();

        StoredSettings s;
        store.LoadSet(s);
        QCOMPARE(s.password, QStringLiteral("old secret"));
        QCOMPARE(vault.stored.has_value(), keyring);
        QCOMPARE(store.keyringUnavailable(), !keyring);
        // The entry goes in both rows. Without a keyring this load is therefore the last one to
        // return the old password.
        QVERIFY(!fx.raw().contains(QStringLiteral("MSSQL/Pwd")));
    }

    void noKeyringRemembersNoPassword() {
        vault.available = false;
        StoredSettings s;
        s.password = QStringLiteral("secret");
        store.SaveSet(s);
        // The missing keyring does not make the save throw; the caller learns of it through this
        // flag.
        QVERIFY(store.keyringUnavailable());
        StoredSettings back;
        store.LoadSet(back);
        QCOMPARE(back.password, QString());
        QFile file(fx.filePath());
        QVERIFY(file.open(QIODevice::ReadOnly));
        QVERIFY(!file.readAll().contains("secret"));
    }

    void emptyPasswordClearsKeyring() {
        vault.stored = QStringLiteral("before");
        store.SaveSet(StoredSettings());
        // The optional must have no value at all; one holding an empty string would fail here.
        QVERIFY(!vault.stored);
    }

    // The system keyring is asked on a thread of its own: whatever it answers
    // (no keyring may run here), the caller's own events wait for its event
    // loop, so nothing of the window runs inside a read or a write.  A service
    // of the tests' own, so that a developer's stored password is not touched.
    void keyringLeavesTheCallersEventsAlone() {
        const auto keyring = makeKeyringVault(QStringLiteral("Doxtera tests"));
        int ran = 0;
        // A queued call runs when this thread next processes events. If a keyring call ran an
        // event loop here while waiting, ran would already be 1 after it.
        const auto post = [&] {
            QMetaObject::invokeMethod(this, [&] { ++ran; }, Qt::QueuedConnection);
        };
        post();
        const auto written = keyring->write(QStringLiteral("secret"));
        QCOMPARE(ran, 0);
        QString password;
        const auto read = keyring->read(password);
        QCOMPARE(ran, 0);
        // Writing an empty password removes the test entry again, and must succeed or fail just as
        // the first write did.
        QCOMPARE(keyring->write(QString()) == PasswordVault::Status::Ok,
                 written == PasswordVault::Status::Ok);
        QCOMPARE(ran, 0);
        // test_keyring runs this beside a keyring of its own
        if (qEnvironmentVariableIsSet("DOXTERA_TEST_KEYRING"))
            QCOMPARE(written, PasswordVault::Status::Ok);
        // Where no keyring answers, the contents cannot be compared and the event counts are the
        // whole test.
        if (written == PasswordVault::Status::Ok) {
            QCOMPARE(read, PasswordVault::Status::Ok);
            QCOMPARE(password, QStringLiteral("secret"));
        }
        QCoreApplication::processEvents();
        // Shows that the call really was pending, so the zeros above mean it was held back, not
        // lost.
        QCOMPARE(ran, 1);
    }

    // A user name over 256 characters fails the save before anything is written.
    void longUserNameWritesNothing() {
        fx.write("[MSSQL/MRU]\nServer1=kept\n");
        StoredSettings s;
        // One character over the limit of 256.
        s.userName = QString(257, QLatin1Char('u'));
        s.servers = QStringList{QStringLiteral("other")};
        try {
            store.SaveSet(s);
            QFAIL("a 257-character user name was saved");
        } catch (const Error& e) {
            QCOMPARE(e.message(), QStringLiteral("Cannot encrypt string longer than 256 chars."));
        }
        // Had the lists been written before the user name was checked, this would read "other".
        QCOMPARE(fx.raw().value(QStringLiteral("MSSQL/MRU/Server1")).toString(),
                 QStringLiteral("kept"));
        QVERIFY(!fx.raw().contains(QStringLiteral("MSSQL/Username")));
    }
};

// Creates a QCoreApplication without a GUI, so the tests need no display but still have the event
// queue used above.
QTEST_GUILESS_MAIN(TestSettings)
#include "test_settings.moc"
