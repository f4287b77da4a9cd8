#pragma once

#include "settings/PasswordVault.h"
#include "settings/Scrambler.h"

#include <QStringList>
#include <optional>

namespace dox {

// What the settings store keeps per user.  The defaults are the window's
// design states, used where nothing is stored.
struct StoredSettings {
    QString userName;
    QString password; // kept in the keyring, never in the settings file
    QString odbcDriver = QStringLiteral("FreeTDS"); // "ODBCDriver"
    bool osAuth = true;
    bool listServers = false;
    bool includeIndices = true;
    bool includeDiagram = false; // "IncludeDiagram"
    bool includeDetails = false; // "IncludeDetails"
    std::optional<int> leftPanelWidth; // "LPW"
    // Seconds a server may stay silent at sign-in and per catalogue
    // statement; absent: the connection's defaults (15 and 120).
    std::optional<int> loginTimeout, queryTimeout; // "LoginTimeout", "QueryTimeout"
    std::optional<int> left, top, height, width;
    QStringList servers, databases, styleSheets, templates, properties;
    // The description file last used with each database, the latest first:
    // "database<TAB>file" ("DescFor%1" in the list group).
    QStringList descriptionFiles;
    // What the fields held when the settings were last saved: filled in on
    // start.  "LastServer", "LastDB", "LastCSS", "LastTemplate".
    QString lastServer, lastDatabase, lastStyleSheet, lastTemplate;
};

// The per-user store: QSettings("Varnost", "Quillon"), group "MSSQL" with the
// lists in "MSSQL/MRU".  Value and group names match without regard to case.
class SettingsStore {
public:
    SettingsStore(std::optional<ScrambleKey> key, PasswordVault* vault);

    // Reads the stored settings into `s`; lists are appended to.  A value of
    // the wrong type is ignored and described in the returned problems, one
    // line each; everything else still loads.
    QStringList LoadSet(StoredSettings& s);

    // Writes `s`; the list group is rewritten whole.  Throws Error when the
    // user name cannot be scrambled, before anything is written.
    void SaveSet(const StoredSettings& s);

    // True once a keyring call has found no keyring answering.
    bool keyringUnavailable() const { return m_keyringUnavailable; }
    // True once the user cancelled the keyring's prompt or it denied access.
    bool keyringRefused() const { return m_keyringRefused; }
    // Why the password is not remembered, for the status bar; empty while
    // the keyring answers.
    QString keyringProblem() const;

private:
    QString scramble(const QString& text) const;
    QString unscramble(const QString& text) const;
    void noteVault(PasswordVault::Status status);

    std::optional<ScrambleKey> m_key;
    PasswordVault* m_vault;
    bool m_keyringUnavailable = false;
    bool m_keyringRefused = false;
};

} // namespace dox
