#pragma once

#include <QString>
#include <stdexcept>

namespace dox {

// A failure with a message meant for the user.  The window shows it in a
// message box; the command-line tool prints it and exits non-zero.
class Error : public std::runtime_error {
public:
    explicit Error(const QString& message)
        : std::runtime_error(message.toStdString()), m_message(message) {}
    QString message() const { return m_message; }

private:
    QString m_message;
};

// A run the user stopped.  What was written before it stays.
class Cancelled : public Error {
public:
    Cancelled() : Error(QStringLiteral("The run was cancelled.")) {}
};

// The user-readable text of any exception.
inline QString messageOf(const std::exception& e) {
    if (auto* err = dynamic_cast<const Error*>(&e))
        return err->message();
    return QString::fromLocal8Bit(e.what());
}

} // namespace dox
