#pragma once

#include <QList>
#include <QStringList>

namespace dox {

class PascalUnit;

// One argument row of a stored procedure or function, in order: its name,
// type text, placeholder and direction code.
struct RoutineArgument {
    QString name, type, placeholder;
    int direction = 0;
};

// The call of one stored procedure or function: a Pascal constant holding
// the call as a format string, declared in the unit, and a T-SQL script
// that calls it.
void WriteRoutineCallCode(QStringList& code, PascalUnit& unit, const QString& schema,
                          const QString& routine, int kind,
                          const QList<RoutineArgument>& arguments);
void WriteRoutineCallSql(QStringList& sql, const QString& schema, const QString& routine, int kind,
                         const QList<RoutineArgument>& arguments);

} // namespace dox
