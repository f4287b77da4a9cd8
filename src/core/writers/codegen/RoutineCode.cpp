#include "RoutineCode.h"

#include "catalogue/ObjectTree.h"
#include "codegen/TableCode.h"
#include "db/Catalogue.h"

namespace dox {

RoutineCall::RoutineCall(QStringList& code, PascalUnit& unit, QStringList& sql,
                         const QString& schema, const QString& routine, int kind)
    : m_code(code), m_sql(sql), m_object(bracketed(schema) + QLatin1Char('.') + bracketed(routine)),
      m_function(kind == KindFunction) {
    m_code << QStringLiteral("const")
           << QStringLiteral("  %1 = ").arg(unit.declare(QStringLiteral("sqlExec_"), routine));
}

void RoutineCall::argument(const QString& name, const QString& type, const QString& placeholder,
                           int direction) {
    if (m_function) {
        // The row whose direction is the return value is the function's
        // result: a table, or a value that takes no placeholder.  Without
        // one the function is table-valued.  The other rows are arguments.
        if (direction == codes::ParamResult)
            m_tableFunction = type.compare(QLatin1String("table"), Qt::CaseInsensitive) == 0;
        else
            m_functionArgs.append({name, type, placeholder});
        return;
    }
    const QString declare = QStringLiteral("    'DECLARE %1 %2'+sLineBreak+");
    switch (direction) {
    case codes::ParamInput:
    case codes::ParamInputOutput:
        m_argList << name + QLatin1Char('=') + placeholder +
                         (direction == codes::ParamInputOutput ? QStringLiteral(" OUTPUT")
                                                               : QString());
        m_code << declare.arg(pascalText(name), pascalText(type));
        m_sql << QStringLiteral("DECLARE %1 %2").arg(name, type);
        break;
    case codes::ParamResult:
        m_code << declare.arg(QStringLiteral("@RC"), pascalText(type));
        m_rcPrefix = QStringLiteral("@RC = ");
        m_sql << QStringLiteral("DECLARE @RC %1").arg(type);
        break;
    default: // output-only arguments are neither declared nor passed
        break;
    }
}

void RoutineCall::close() {
    auto nameOf = [](const QString& e) { return e.left(e.indexOf(QLatin1Char('='))); };
    auto valueOf = [](const QString& e) { return e.mid(e.indexOf(QLatin1Char('=')) + 1); };
    if (m_function) {
        // A table-valued function is selected from; a scalar one is called
        // in the select list.  The constant's placeholders are the arguments.
        const QString call = (m_tableFunction ? QStringLiteral("SELECT * FROM %1 (")
                                              : QStringLiteral("SELECT %1 ("))
                                 .arg(m_object);
        m_code << QStringLiteral("    '%1'+sLineBreak+").arg(pascalText(call));
        m_sql << call;
        const int n = int(m_functionArgs.size());
        for (int i = 0; i < n; ++i) {
            const FunctionArgument& a = m_functionArgs.at(i);
            const bool last = i == n - 1;
            m_code << QStringLiteral("    '%1%2").arg(pascalText(a.placeholder),
                                                      last ? QStringLiteral(");';")
                                                           : QStringLiteral(",'+sLineBreak+"));
            m_sql << QStringLiteral("  <%1, %2>%3")
                         .arg(a.name, a.type, last ? QStringLiteral(");") : QStringLiteral(","));
        }
        // Without arguments the opening lines are closed: "… ();".
        if (n == 0) {
            m_code << QStringLiteral("    ');';");
            m_sql.last() += QStringLiteral(");");
        }
        return;
    }
    const QString execute = QStringLiteral("EXECUTE %1%2").arg(m_rcPrefix, m_object);
    m_code << QStringLiteral("    '%1'+sLineBreak+").arg(pascalText(execute));
    m_sql << QString() << QStringLiteral("-- TODO: Set parameter values here.") << QString()
          << (m_argList.isEmpty() ? execute + QLatin1Char(';') : execute);
    for (int i = 0; i < m_argList.size(); ++i) {
        const bool last = i == m_argList.size() - 1;
        m_sql << QStringLiteral("  %1%2").arg(nameOf(m_argList[i]),
                                             last ? QStringLiteral(";") : QStringLiteral(","));
        m_code << QStringLiteral("      '%1%2").arg(pascalText(valueOf(m_argList[i])),
                                                   last ? QStringLiteral(";';")
                                                        : QStringLiteral(",'+sLineBreak+"));
    }
    if (m_argList.isEmpty())
        m_code << QStringLiteral("      ';';");
}

} // namespace dox
