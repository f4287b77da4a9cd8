#pragma once

#include <QString>

namespace dox {

// Markdown text: every character that could start markup escaped, so
// names and descriptions render as themselves; a line break becomes <br>
// (table cells cannot hold one).
QString markdownText(const QString& text);

} // namespace dox
