#pragma once

#include "catalogue/DescriptionInventory.h"

#include <QStringList>
#include <functional>

namespace dox {

class DescriptionStore;

// How a description in the description file stands to the database's.
// Orphan: a section or key of the file that matches no object or member.
enum class SyncState { Same, OnlyInFile, OnlyInDatabase, Different, Orphan };
// Where a difference goes.
enum class SyncDirection { Skip, ToDatabase, ToFile, RemoveFromFile };

struct SyncItem {
    QString object;
    QString levelType; // of the object: "table", "view", "synonym", "procedure", "function"
    QString memberType; // "column", "parameter"; empty for the object itself
    QString member;
    QString file, database; // as stored
    SyncState state = SyncState::Same;
    // What the user chose; by default an item only on one side fills the
    // other, and a conflict is skipped until someone decides.
    SyncDirection direction = SyncDirection::Skip;
    bool unsupported = false; // the server cannot store it
    // An orphan's: what the database lacks ("object", "column", "parameter",
    // "key"), and the member it was perhaps renamed to.
    QString missing, renamedTo;
};

// The direction an item takes unless the user chooses another.
SyncDirection defaultDirection(SyncState state);
// What a direction is called: "to database", "to file", "remove from
// file", "skip".
QString directionName(SyncDirection direction);

// Marks the parameter items as unsupported when the server cannot store
// properties of parameters (asked once per connection).  Returns how many
// were marked.
int markUnsupported(QList<SyncItem>& items, DescriptionStore& server, const QString& schema);

// Whether anything differs that a push or pull could change (unsupported
// items aside).
bool differs(const QList<SyncItem>& items);

// The differences as JSON: {"schema", "differences": [{object, levelType,
// memberType, member, state, file, database, push, unsupported}],
// "descriptions"}.
QString syncJson(const QList<SyncItem>& items, const QString& schema, bool dropMissing);

// The text as the database would store it: the "\n" mark a line break, "@@"
// marks dropped, blanks at either end ignored (the description file reads
// values without them).
QString storedForm(const QString& text);

// Every object and member of the inventory, classified; then the orphans
// of the description file.
QList<SyncItem> compareDescriptions(const QList<DescribedObject>& inventory,
                                    const QList<OrphanEntry>& orphans = {});

// A state as a report names it: "same", "only in file", "only in database",
// "different"; an orphan's "in file, no such column" and so on.
QString stateName(SyncState state);
QString stateName(const SyncItem& item);
// The differences as a table to read: object, member, state, file text,
// database text, push action.
QStringList syncTable(const QList<SyncItem>& items, bool dropMissing);

// What a push does with an item: "update or add", "drop", or nothing (also
// for what the server cannot store).
QString pushAction(const SyncItem& item, bool dropMissing);

// The T-SQL that brings the database's property in step with the file, one
// statement per item that differs or is only in the file: the property is
// updated where it exists and added where it does not, so running it twice
// changes nothing the second time.  With `dropMissing`, properties only in
// the database are dropped.
QStringList pushStatements(const QList<SyncItem>& items, const QString& schema,
                           const QString& property, bool dropMissing);
// The statements as a script file: all or nothing in one transaction.
QStringList pushScript(const QStringList& statements);

// Runs the statements on the live server in one transaction; a failure
// rolls it back and throws Error naming the statement that failed.
// `progress` hears (statements done, statements) before each statement and
// once all ran, before the commit; a Cancelled thrown by it or by the
// server's wait rolls the transaction back and is thrown on.
void applyStatements(DescriptionStore& server, const QStringList& statements,
                     const std::function<void(int, int)>& progress = {});

// The description file's lines with the database's values filled in where
// the file has none (and, with `overwrite`, where they differ): new keys in
// an object's section, new sections in the file's own shape for objects it
// has none for.  Every other line stays as it is.
QStringList pullIntoLines(const QStringList& lines, const QList<SyncItem>& items, bool overwrite);
// The items a pull leaves out because the file cannot hold their names (an
// object that cannot be a section name, a member that cannot be a key), as
// "object" or "object.member".
QStringList unpullable(const QList<SyncItem>& items, bool overwrite);
// Pulls into the file at `path` (created when missing); the file is
// replaced only once the new text is complete.  Returns the values filled.
int pullIntoFile(const QString& path, const QList<SyncItem>& items, bool overwrite);
// Removes the orphans among `items` from the file at `path`: a key's line,
// or a section's header and keys; comments and every other line stay.
// Returns how many were removed.
int removeFromFile(const QString& path, const QList<SyncItem>& items);

} // namespace dox
