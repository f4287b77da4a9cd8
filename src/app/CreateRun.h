#pragma once

#include "docgen/Generation.h"

#include <QString>

class ObjectPlaces;
class OutputPages;
class QLabel;
class RunControl;
namespace dox {
class Catalogue;
class DescFile;
struct Session;
class ObjectTree;
} // namespace dox

// What Create needs of the window.
struct CreateContext {
    dox::Catalogue* catalogue = nullptr;
    dox::Session* session = nullptr;
    const dox::DescFile* descriptionFile = nullptr; // null: none is open
    const dox::ObjectTree* tree = nullptr;          // the ticked objects are documented
    dox::RunSettings settings;
    OutputPages* pages = nullptr;
    RunControl* run = nullptr;
    ObjectPlaces* places = nullptr; // where each object's text begins in the panes
    QLabel* status = nullptr;       // the status bar's messages
    QString scrollTo;               // the object the preview shows first; empty: the top
};

// Create: documents the tree's ticked objects into the four text panes,
// with progress and Cancel, and shows the page in the preview; each pane
// holds its text until its page is opened.  The panes and the page show
// what the run wrote however it ended; a failure of the run or of showing
// it is thrown after that.
void createFromWindow(const CreateContext& context);
