#pragma once

#include "db/Catalogue.h"

#include <QList>
#include <QString>
#include <optional>

namespace dox {

class DescFile;

// Relations the database does not declare, kept by a team in the
// description file under the referencing object's section, a key each:
//   _Relation.<name>=<column>[, <column>…] -> [<schema>.]<object>(<column>[, <column>…])
// The columns pair up in order.  An object without a schema is in the
// referencing object's.  A name that holds ".", ",", "(", ")", "[", "]" or
// "->", or blanks at either end, is written in brackets with "]" doubled:
// [Order Lines].  Everything that shows relations reads these beside the
// declared foreign keys, marked as not declared; sync leaves them alone.

// A relation's name (or text) as outputs show it: one the database does not
// declare says so, "OrderRegion (not declared)".
QString relationName(const QString& name, bool declared);
inline QString relationName(const ForeignKeyRow& relation) {
    return relationName(relation.FKEY_NAME, relation.declared);
}

// Whether a key of a section holds a relation.
bool isRelationKey(const QString& key);

// The relation of one key, as a foreign key of `schema`'s object that is
// not declared; none, with what is wrong in `fault`, when the text is not
// a relation.
std::optional<ForeignKeyRow> parseRelation(const QString& key, const QString& value,
                                           const QString& schema, QString* fault = nullptr);

// The line that holds `relation` of an object of `schema` in the file;
// empty when the file cannot hold its name as a key.
QString relationLine(const ForeignKeyRow& relation, const QString& schema);

// A relation of the file that cannot stand: its text is no relation, or a
// column or object it names is not there.
struct RelationFault {
    QString key;
    QString message;
};

// The object's foreign keys: the declared ones, then the file's relations
// for it whose columns and objects exist (spelt as the database spells the
// columns).  The others go to `faults`.
QList<ForeignKeyRow> objectRelations(Catalogue& catalogue, const DescFile* file, const QString& schema,
                                     const QString& object, const QList<ColumnRow>& columns,
                                     QList<RelationFault>* faults = nullptr);

} // namespace dox
