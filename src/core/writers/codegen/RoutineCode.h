#pragma once

#include <QStringList>

namespace dox {

class PascalUnit;

// The call of one stored procedure or function: a Pascal constant holding
// the call as a format string, and a T-SQL script that calls it.  Written in
// three parts around the routine's argument rows.
class RoutineCall {
public:
    // Writes the opening part.
    RoutineCall(QStringList& code, PascalUnit& unit, QStringList& sql, const QString& schema,
                const QString& routine, int kind);

    // One argument row, in order: its name, type text, placeholder and
    // direction code.
    void argument(const QString& name, const QString& type, const QString& placeholder,
                  int direction);

    // Writes the closing part.
    void close();

private:
    QStringList& m_code;
    QStringList& m_sql;
    QString m_object; // [schema].[routine]
    bool m_function;
    bool m_tableFunction = true; // until a result row of a value says otherwise
    QString m_rcPrefix;
    QStringList m_argList; // a procedure's arguments, "name=value"
    struct FunctionArgument {
        QString name, type, placeholder;
    };
    QList<FunctionArgument> m_functionArgs; // a function's, its result aside
};

} // namespace dox
