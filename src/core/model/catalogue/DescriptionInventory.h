#pragma once

#include <QList>
#include <QString>
#include <functional>

namespace dox {

class Catalogue;
class DescFile;
class ObjectTree;

// One column or parameter and its description in the description file and
// in the database's extended property.
struct DescribedMember {
    QString type; // "column", "parameter"; with details "trigger" or "constraint"
    QString name;
    QString file, database; // as stored: "\n" marks, "@@" links
};

// One table, view, procedure or function and its descriptions.
struct DescribedObject {
    QString name;
    int kind = 0;      // the tree's object kind
    QString levelType; // "table", "view", "synonym", "procedure", "function"
    QString file, database;
    QList<DescribedMember> members;
    // Names the description file may hold keys for in the object's section
    // that are not members here: a routine's result row, and the triggers
    // and constraints of a table or view.
    QStringList otherKeys;
};

// A section or key of the description file that matches nothing in the
// database: a section for an object the schema lacks, or a key for a
// column or parameter the object lacks (a misspelt or renamed one).  The
// keys the program itself writes (_Description, _Note, _Scope, _FootNote,
// _Checked) are never such.
struct OrphanEntry {
    QString section; // as the file spells it
    QString key;     // as spelt; empty: the whole section
    QString value;   // the key's; for a section, its _Description
    QString missing; // what the database lacks: "object", "column", "parameter" or "key"
    // A member of the same object the file holds no description for, when
    // it is likely the key's new name (one such member, or the one whose
    // name is nearest).
    QString renamedTo;
};

// The orphans of the description file against the objects of a schema.
QList<OrphanEntry> findOrphans(const DescFile* tmp, const QList<DescribedObject>& inventory);
// The orphans of several schemas read with one description file (a list
// per schema): an entry stays only where no schema explains it.  A section
// stays when no schema has its object; a key when every schema either
// lacks its object or lacks it as a member.
void keepOrphansOfEverySchema(const QList<QList<OrphanEntry>*>& schemas);
// "in file, no such column", and so on.
QString orphanStateName(const QString& missing);

// Whether a description holds anything: blanks and line-break marks alone
// do not describe.
bool isBlankDescription(const QString& text);
// Whether an item counts as described: the file or the database holds a
// description that is not blank.
inline bool isDescribed(const QString& file, const QString& database) {
    return !isBlankDescription(file) || !isBlankDescription(database);
}

// Every object of `schema` with its own and its members' descriptions: from
// the description file `tmp` (may be none) and from the database's property,
// by kind (tables, views, procedures, functions), then name.
// A live catalogue answers it in a few statements.  `tree`, when given, is
// the schema's object tree already read, so its objects are not listed again.
// `alsoRead`, when given, hears each object while the schema's details are
// read at once, to take more of them in the same reading.  With `details`,
// the triggers and the check and unique constraints of tables and views are
// members too, where the catalogue knows them.  Without `details`, the
// triggers and constraints of the objects whose sections hold keys that are
// not their columns are read (in one more reading of the schema) into
// their otherKeys.
QList<DescribedObject> describeSchema(
    Catalogue& catalogue, const QString& schema, const QString& property, const DescFile* tmp,
    const ObjectTree* tree = nullptr,
    const std::function<void(const DescribedObject&)>& alsoRead = {}, bool details = false);

} // namespace dox
