#pragma once

#include <QString>
#include <QStringList>

class Prompter;
class RunControl;
namespace dox {
class Catalogue;
}

// What Publish… needs of the window.
struct PublishContext {
    dox::Catalogue* catalogue = nullptr;
    Prompter* prompter = nullptr;
    RunControl* run = nullptr;
    QString server, database, property, descriptionFile;
    QStringList styleSheet;
    QString startFolder; // where the dialog opens
};

// Publish…: asks where the site's index goes (index.html for pages,
// index.md for Markdown) and publishes every schema of the connected
// database there beside the catalogue (readBeside), the window free
// meanwhile, with its pages counted and Cancel; a folder that holds files
// no publish wrote is used only when the user agrees.  Throws Error when
// the folder cannot be made; a failure of the publish itself is shown.
void publishFromWindow(const PublishContext& context);
