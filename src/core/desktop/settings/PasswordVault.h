#pragma once

#include <QString>
#include <memory>

namespace dox {

// Where the sign-in password is remembered between runs.  It is never the
// settings file.
class PasswordVault {
public:
    // Refused: the keyring answered but the user cancelled its prompt (to
    // unlock it, or to choose a password for a new one) or denied access.
    enum class Status { Ok, NotFound, Unavailable, Refused };

    virtual ~PasswordVault() = default;
    // Reads the remembered password into `password` when the status is Ok.
    virtual Status read(QString& password) = 0;
    // Remembers the password; an empty one removes the entry.
    virtual Status write(const QString& password) = 0;
};

// The system keyring (Secret Service, KWallet, …) through QtKeychain: one
// entry of `service`.
std::unique_ptr<PasswordVault> makeKeyringVault(const QString& service = QStringLiteral("Doxtera"));

} // namespace dox
