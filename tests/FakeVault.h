#pragma once

#include "settings/PasswordVault.h"

#include <optional>

// A keyring in memory that can be made to not answer.
class FakeVault : public dox::PasswordVault {
public:
    bool available = true;
    bool refuses = false; // the user cancels the keyring's prompt
    std::optional<QString> stored;

    Status read(QString& password) override {
        if (!available)
            return Status::Unavailable;
        if (refuses)
            return Status::Refused;
        if (!stored)
            return Status::NotFound;
        password = *stored;
        return Status::Ok;
    }
    Status write(const QString& password) override {
        if (!available)
            return Status::Unavailable;
        if (refuses)
            return Status::Refused;
        if (password.isEmpty())
            stored.reset();
        else
            stored = password;
        return Status::Ok;
    }
};
