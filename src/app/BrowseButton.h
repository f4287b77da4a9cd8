#pragma once

#include <QString>
#include <functional>

class QToolButton;

// A "…" button beside a file field: `browse` chooses the file, as a
// double-click in the field does.
QToolButton* makeBrowseButton(const char* name, std::function<void()> browse);

// Where a file dialog for a field starts: the file the field names when its
// folder exists, else the home folder.
QString browseStart(const QString& fieldText);
