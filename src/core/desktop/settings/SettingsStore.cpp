/*
 * Loads and saves the program's settings through QSettings, with the user name scrambled and the
 * password kept in a PasswordVault. Tables of names and member pointers drive both LoadSet and
 * SaveSet, so a setting added to a table is read and written alike. LoadSet gathers problems and
 * carries on, while SaveSet throws before it writes if the user name cannot be scrambled. Names
 * are matched without regard to case on reading, and saving leaves one exact spelling.
 */
#include "SettingsStore.h"

#include "Error.h"
#include "Version.h"
#include "settings/PasswordVault.h"

#include <QSettings>

namespace dox {

namespace {

const QString kMainGroup = QStringLiteral("MSSQL");
const QString kListGroup = QStringLiteral("MRU");
const QString kUserName = QStringLiteral("Username");
// Read in order to move an old password to the vault; SaveSet removes it and does not write it.
const QString kLegacyPassword = QStringLiteral("Pwd");
const QString kOdbcDriver = QStringLiteral("ODBCDriver");
constexpr int kMaxListEntries = 256;

// The settings, declared once: name, field, and (for lists) whether a
// repeated entry is dropped on reading.
struct SwitchSetting {
    const char* name;
    // A pointer to member: s.*sw.field reaches this field in whichever StoredSettings is being
    // loaded or saved.
    bool StoredSettings::*field;
};
const SwitchSetting kSwitches[] = {
    {"OSAuth", &StoredSettings::osAuth},
    {"ListServers", &StoredSettings::listServers},
    {"IncludeIndices", &StoredSettings::includeIndices},
    {"IncludeDiagram", &StoredSettings::includeDiagram},
    {"IncludeDetails", &StoredSettings::includeDetails},
};

struct NumberSetting {
    const char* name;
    // Optional, so that a number not stored stays apart from 0.
    std::optional<int> StoredSettings::*field;
};
const NumberSetting kNumbers[] = {
    {"LPW", &StoredSettings::leftPanelWidth}, {"Left", &StoredSettings::left},
    {"Top", &StoredSettings::top},            {"Height", &StoredSettings::height},
    {"Width", &StoredSettings::width},
    {"LoginTimeout", &StoredSettings::loginTimeout},
    {"QueryTimeout", &StoredSettings::queryTimeout},
};

struct TextSetting {
    const char* name;
    QString StoredSettings::*field;
};
const TextSetting kLastUsed[] = {
    {"LastServer", &StoredSettings::lastServer},
    {"LastDB", &StoredSettings::lastDatabase},
    {"LastCSS", &StoredSettings::lastStyleSheet},
    {"LastTemplate", &StoredSettings::lastTemplate},
};

struct ListSetting {
    // "%1" takes the entry's number, counted from 1: "Server1", "Server2" and so on.
    const char* pattern;
    QStringList StoredSettings::*field;
    bool dropRepeats;
};
const ListSetting kLists[] = {
    {"Server%1", &StoredSettings::servers, false},
    {"DB%1", &StoredSettings::databases, false},
    {"CSS%1", &StoredSettings::styleSheets, false},
    {"Template%1", &StoredSettings::templates, false},
    {"DEP%1", &StoredSettings::properties, true},
    {"DescFor%1", &StoredSettings::descriptionFiles, false},
};

// The stored spelling of `name` among `names`, compared without regard to
// case; `name` itself when none matches.
QString storedName(const QStringList& names, const QString& name) {
    // When several spellings are present, the first in the list wins.
    for (const QString& n : names)
        if (n.compare(name, Qt::CaseInsensitive) == 0)
            return n;
    return name;
}

// Enters the group `name` as it is spelt in the file.
void beginGroup(QSettings& st, const QString& name) {
    st.beginGroup(storedName(st.childGroups(), name));
}

// Text of a stored value.  A hand-written list ("a,b") reads as one text.
std::optional<QString> textOf(const QVariant& v) {
    if (v.typeId() == QMetaType::QStringList)
        return v.toStringList().join(QLatin1Char(','));
    // No value tells the caller that this is not a text at all, which an empty text would hide.
    if (v.canConvert<QString>())
        return v.toString();
    return std::nullopt;
}

// Removes every stored spelling of `name` but the exact one.
void removeOtherSpellings(QSettings& st, const QString& name) {
    // childKeys() returns its own list, so removing keys does not disturb the loop.
    for (const QString& k : st.childKeys())
        if (k != name && k.compare(name, Qt::CaseInsensitive) == 0)
            st.remove(k);
}

// With an old "username" left beside "Username", storedName could pick the old one on the next
// load.
void setValue(QSettings& st, const QString& name, const QVariant& value) {
    removeOtherSpellings(st, name);
    st.setValue(name, value);
}

} // namespace

// The vault may be null, in which case passwords are not remembered; each use below checks for
// that.
SettingsStore::SettingsStore(std::optional<ScrambleKey> key, PasswordVault* vault)
    : m_key(std::move(key)), m_vault(vault) {}

// An empty name passes without a key, so settings without a user name can be saved when no key is
// installed.
QString SettingsStore::scramble(const QString& text) const {
    if (text.isEmpty())
        return text;
    if (!m_key)
        throw Error(QStringLiteral("No scrambling key is installed (doxtera-key.ini); "
                                   "the user name cannot be stored."));
    return Scramble(text, *m_key);
}

QString SettingsStore::unscramble(const QString& text) const {
    if (text.isEmpty())
        return text;
    if (!m_key)
        throw Error(QStringLiteral("No scrambling key is installed (doxtera-key.ini); "
                                   "the stored user name cannot be read."));
    return Unscramble(text, *m_key);
}

// A refusal is reported ahead of an unavailable keyring when both have been noted. An empty text
// means that there is nothing to report.
QString SettingsStore::keyringProblem() const {
    if (m_vault && m_keyringRefused)
        return QStringLiteral("The keyring's prompt was cancelled: the password is not remembered.");
    if (!m_vault || m_keyringUnavailable)
        return QStringLiteral("No system keyring answered: the password is not remembered.");
    return QString();
}

// Ok and NotFound leave both flags as they were.
void SettingsStore::noteVault(PasswordVault::Status status) {
    if (status == PasswordVault::Status::Unavailable)
        m_keyringUnavailable = true;
    if (status == PasswordVault::Status::Refused)
        m_keyringRefused = true;
}

// Returns the problems found, one message each. Most fields with no stored value keep what the
// caller put in `s`, so defaults belong there beforehand; the user name and password are cleared
// first. List entries are appended, so the lists should come in empty.
QStringList SettingsStore::LoadSet(StoredSettings& s) {
    QStringList problems;
    QSettings st{QLatin1String(kCompany), QLatin1String(kProduct)};
    beginGroup(st, kMainGroup);
    const QStringList keys = st.childKeys();
    // Looks in the current group, so it may be used just while the main group is open. The key
    // list is taken once; contains() covers an entry removed since then.
    auto stored = [&](const QString& name) -> std::optional<QVariant> {
        const QString k = storedName(keys, name);
        if (!st.contains(k))
            return std::nullopt;
        return st.value(k);
    };
    // True means that the key was there and its text could be read, even if that text is empty. In
    // every other case `into` is left empty.
    auto readText = [&](const QString& name, QString& into) {
        into.clear();
        if (auto v = stored(name)) {
            const auto text = textOf(*v);
            if (!text) {
                problems << QStringLiteral("The setting \"%1\" is not a text; it was ignored.")
                                .arg(name);
                return false;
            }
            try {
                into = unscramble(*text);
            } catch (const Error& e) {
                // A missing scrambling key ends up here as a message, so the remaining settings
                // still load.
                problems << e.message();
                return false;
            }
            return true;
        }
        return false;
    };

    readText(kUserName, s.userName);

    // A password stored by an older install moves to the keyring and
    // leaves the settings file.
    if (readText(kLegacyPassword, s.password)) {
        if (m_vault)
            noteVault(m_vault->write(s.password));
        // Removed under the spelling found in the file. If the old text could not be read, this
        // branch is not taken: the entry stays and the keyring is asked instead.
        st.remove(storedName(keys, kLegacyPassword));
    } else if (m_vault) {
        QString password;
        const auto status = m_vault->read(password);
        noteVault(status);
        if (status == PasswordVault::Status::Ok)
            s.password = password;
    }

    // A blank driver name counts as not stored and leaves s.odbcDriver alone.
    if (const auto v = stored(kOdbcDriver)) {
        const auto driver = textOf(*v);
        if (driver && !driver->trimmed().isEmpty())
            s.odbcDriver = driver->trimmed();
    }

    auto readNumber = [&](const char* name) -> std::optional<int> {
        const auto v = stored(QLatin1String(name));
        if (!v)
            return std::nullopt;
        bool ok = false;
        // Text is trimmed and must be a number throughout: " 30 " gives 30, "30s" is reported and
        // ignored.
        const int n = v->typeId() == QMetaType::QString ? v->toString().trimmed().toInt(&ok)
                                                          : v->toInt(&ok);
        if (!ok) {
            problems << QStringLiteral("The setting \"%1\" holds \"%2\" where a number belongs; "
                                       "it was ignored.")
                            .arg(QLatin1String(name), textOf(*v).value_or(QString()));
            return std::nullopt;
        }
        return n;
    };
    for (const auto& sw : kSwitches) {
        // Compares an optional with a number: an absent value equals neither 1 nor 0, so it leaves
        // the switch as it was, and so does a stored 2.
        const auto n = readNumber(sw.name);
        if (n == 1)
            s.*sw.field = true;
        else if (n == 0)
            s.*sw.field = false;
    }
    for (const auto& num : kNumbers)
        if (const auto n = readNumber(num.name))
            s.*num.field = n;
    // A stored value that is not a text empties the field without a message.
    for (const auto& last : kLastUsed)
        if (const auto v = stored(QLatin1String(last.name)))
            s.*last.field = textOf(*v).value_or(QString()).trimmed();

    // The lists are only read when their group exists; it is not created.
    if (st.childGroups().contains(kListGroup, Qt::CaseInsensitive)) {
        beginGroup(st, kListGroup);
        const QStringList listKeys = st.childKeys();
        for (const auto& list : kLists) {
            QStringList& into = s.*list.field;
            // The first missing or empty entry ends the list: with Server1 and Server3 stored,
            // just Server1 is read. A dropped repeat is merely skipped, and the entries after it
            // still count.
            for (int n = 1; n <= kMaxListEntries; ++n) {
                const QString k = storedName(listKeys, QString::fromLatin1(list.pattern).arg(n));
                const auto text = st.contains(k) ? textOf(st.value(k)) : std::nullopt;
                if (!text || text->isEmpty())
                    break;
                if (list.dropRepeats && into.contains(*text, Qt::CaseInsensitive))
                    continue;
                into << *text;
            }
        }
        st.endGroup();
    }
    st.endGroup();
    return problems;
}

// The vault and the settings are separate stores: a vault that fails is noted for
// keyringProblem(), and the other settings are still written.
void SettingsStore::SaveSet(const StoredSettings& s) {
    const QString user = scramble(s.userName); // may throw: nothing written yet

    QSettings st{QLatin1String(kCompany), QLatin1String(kProduct)};
    beginGroup(st, kMainGroup);
    setValue(st, kUserName, user);
    removeOtherSpellings(st, kLegacyPassword);
    st.remove(kLegacyPassword);
    // An empty password is passed on as well, which removes the remembered one.
    if (m_vault)
        noteVault(m_vault->write(s.password));
    setValue(st, kOdbcDriver, s.odbcDriver);
    // Written as 1 or 0, the two numbers that LoadSet accepts for a switch.
    for (const auto& sw : kSwitches)
        setValue(st, QLatin1String(sw.name), (s.*sw.field) ? 1 : 0);
    // A number without a value leaves the stored one in place, whereas an empty last-used text
    // below removes its key.
    for (const auto& num : kNumbers)
        if (const auto& n = s.*num.field)
            setValue(st, QLatin1String(num.name), *n);
    for (const auto& last : kLastUsed) {
        removeOtherSpellings(st, QLatin1String(last.name));
        if ((s.*last.field).isEmpty())
            st.remove(QLatin1String(last.name));
        else
            st.setValue(QLatin1String(last.name), s.*last.field);
    }

    // The list group is rewritten whole: entries added by hand are dropped.
    for (const QString& g : st.childGroups())
        if (g.compare(kListGroup, Qt::CaseInsensitive) == 0)
            st.remove(g);
    // Every spelling of the group has just been removed, so the exact name can be used without a
    // lookup.
    st.beginGroup(kListGroup);
    for (const auto& list : kLists) {
        const QStringList& entries = s.*list.field;
        // Numbered from 1 without gaps, because LoadSet stops at the first missing number.
        for (int i = 0; i < entries.size(); ++i)
            st.setValue(QString::fromLatin1(list.pattern).arg(i + 1), entries.at(i));
    }
    st.endGroup();
    st.endGroup();
    st.sync();
}

} // namespace dox
