#pragma once

#include "Prompter.h"

#include <functional>

class QComboBox;
class QToolButton;

// A "…" button beside a file field: an open dialog with the field's file
// filter, starting in the folder of the file the field names (else the home
// folder); the file chosen fills the field, then `chosen` runs.
QToolButton* makeBrowseButton(QComboBox* field, const char* name, const FileDialogSpec& spec,
                              Prompter* prompter, std::function<void()> chosen = {});
