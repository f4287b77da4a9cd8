#pragma once

#include <QString>

namespace dox {

// Lines that store descriptions as extended properties with
// sp_addextendedproperty.  Every line names the chosen property.
// Descriptions keep their "\n" marks; names become literals with their
// line-break marks turned into CR LF.

// The object's own line, or with `memberType` ("column", "parameter") and
// `member`, a member's.  A description longer than the server keeps is not
// scripted: a comment says so in its place.
QString descriptionScriptLine(const QString& property, const QString& description,
                              const QString& schema, const QString& levelType,
                              const QString& object, const QString& memberType = QString(),
                              const QString& member = QString());

} // namespace dox
