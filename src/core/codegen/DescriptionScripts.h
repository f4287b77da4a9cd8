#pragma once

#include <QString>

namespace dox {

// Lines that store descriptions as extended properties with
// sp_addextendedproperty.  Every line names the chosen property.
// Descriptions keep their "\n" marks; names become literals with their
// line-break marks turned into CR LF.

// The level-1 type under which SQL Server keeps an object's properties:
// "table", "view", "synonym", "procedure" or "function", from the tree's
// kind and the object's kind text (a table node may be a synonym).
QString propertyLevelType(int kind, const QString& kindText);

// The object's own line, or with `memberType` ("column", "parameter") and
// `member`, a member's.
QString descriptionScriptLine(const QString& property, const QString& description,
                              const QString& schema, const QString& levelType,
                              const QString& object, const QString& memberType = QString(),
                              const QString& member = QString());

} // namespace dox
