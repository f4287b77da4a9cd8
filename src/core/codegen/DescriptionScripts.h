#pragma once

#include <QString>

namespace dox {

// Lines that store descriptions as extended properties with
// sp_addextendedproperty.  Descriptions keep their "\n" marks; names become
// literals with their line-break marks turned into CR LF.
QString tableScriptLine(const QString& description, const QString& schema, const QString& table);
QString columnScriptLine(const QString& description, const QString& schema, const QString& table,
                         const QString& column);
// The routine line names the property the window names; the others always
// name MS_Description.
QString routineScriptLine(const QString& property, const QString& description,
                          const QString& schema, const QString& routine);
QString parameterScriptLine(const QString& description, const QString& schema,
                            const QString& routine, const QString& parameter);

} // namespace dox
