#include "RoutineCode.h"

#include "catalogue/ObjectTree.h"
#include "codegen/TableCode.h"
#include "db/Catalogue.h"

namespace dox {

namespace {

// What a call is made of, for the Pascal constant and the script alike.
struct CallShape {
    QString object; // [schema].[routine]
    bool function = false;
    // A function: the row whose direction is the return value is its
    // result, a table or a value that takes no placeholder; without one
    // the function is table-valued.  The other rows are its arguments.
    bool tableFunction = true;
    QList<RoutineArgument> functionArgs;
    // A procedure: its input and input/output arguments and its result
    // are declared, in row order (the result as @RC); output-only
    // arguments are neither declared nor passed.
    QList<std::pair<QString, QString>> declared; // name, type
    QString rcPrefix;                            // "@RC = " with a result
    QList<RoutineArgument> passed;               // placeholder with " OUTPUT" for input/output
};

CallShape shapeOf(const QString& schema, const QString& routine, int kind,
                  const QList<RoutineArgument>& arguments) {
    CallShape c;
    c.object = bracketed(schema) + QLatin1Char('.') + bracketed(routine);
    c.function = kind == KindFunction;
    for (const RoutineArgument& a : arguments) {
        if (c.function) {
            if (a.direction == codes::ParamResult)
                c.tableFunction = a.type.compare(QLatin1String("table"), Qt::CaseInsensitive) == 0;
            else
                c.functionArgs.append(a);
            continue;
        }
        switch (a.direction) {
        case codes::ParamInput:
        case codes::ParamInputOutput: {
            RoutineArgument passed = a;
            if (a.direction == codes::ParamInputOutput)
                passed.placeholder += QStringLiteral(" OUTPUT");
            c.passed.append(passed);
            c.declared.append({a.name, a.type});
            break;
        }
        case codes::ParamResult:
            c.declared.append({QStringLiteral("@RC"), a.type});
            c.rcPrefix = QStringLiteral("@RC = ");
            break;
        default:
            break;
        }
    }
    return c;
}

// A table-valued function is selected from; a scalar one is called in the
// select list.
QString functionCall(const CallShape& c) {
    return (c.tableFunction ? QStringLiteral("SELECT * FROM %1 (") : QStringLiteral("SELECT %1 ("))
        .arg(c.object);
}

QString execute(const CallShape& c) {
    return QStringLiteral("EXECUTE %1%2").arg(c.rcPrefix, c.object);
}

} // namespace

void WriteRoutineCallCode(QStringList& code, PascalUnit& unit, const QString& schema,
                          const QString& routine, int kind,
                          const QList<RoutineArgument>& arguments) {
    const CallShape c = shapeOf(schema, routine, kind, arguments);
    code << QStringLiteral("const")
         << QStringLiteral("  %1 = ").arg(unit.declare(QStringLiteral("sqlExec_"), routine));
    if (c.function) {
        // The constant's placeholders are the arguments; without any the
        // opening line is closed: "… ();".
        code << QStringLiteral("    '%1'+sLineBreak+").arg(pascalText(functionCall(c)));
        const int n = int(c.functionArgs.size());
        for (int i = 0; i < n; ++i)
            code << QStringLiteral("    '%1%2")
                        .arg(pascalText(c.functionArgs.at(i).placeholder),
                             i == n - 1 ? QStringLiteral(");';")
                                        : QStringLiteral(",'+sLineBreak+"));
        if (n == 0)
            code << QStringLiteral("    ');';");
        return;
    }
    for (const auto& [name, type] : c.declared)
        code << QStringLiteral("    'DECLARE %1 %2'+sLineBreak+")
                    .arg(pascalText(name), pascalText(type));
    code << QStringLiteral("    '%1'+sLineBreak+").arg(pascalText(execute(c)));
    const int n = int(c.passed.size());
    for (int i = 0; i < n; ++i)
        code << QStringLiteral("      '%1%2")
                    .arg(pascalText(c.passed.at(i).placeholder),
                         i == n - 1 ? QStringLiteral(";';") : QStringLiteral(",'+sLineBreak+"));
    if (n == 0)
        code << QStringLiteral("      ';';");
}

void WriteRoutineCallSql(QStringList& sql, const QString& schema, const QString& routine, int kind,
                         const QList<RoutineArgument>& arguments) {
    const CallShape c = shapeOf(schema, routine, kind, arguments);
    if (c.function) {
        const int n = int(c.functionArgs.size());
        sql << functionCall(c) + (n == 0 ? QStringLiteral(");") : QString());
        for (int i = 0; i < n; ++i) {
            const RoutineArgument& a = c.functionArgs.at(i);
            sql << QStringLiteral("  <%1, %2>%3")
                       .arg(a.name, a.type,
                            i == n - 1 ? QStringLiteral(");") : QStringLiteral(","));
        }
        return;
    }
    for (const auto& [name, type] : c.declared)
        sql << QStringLiteral("DECLARE %1 %2").arg(name, type);
    const int n = int(c.passed.size());
    sql << QString() << QStringLiteral("-- TODO: Set parameter values here.") << QString()
        << (n == 0 ? execute(c) + QLatin1Char(';') : execute(c));
    for (int i = 0; i < n; ++i)
        sql << QStringLiteral("  %1%2").arg(c.passed.at(i).name,
                                            i == n - 1 ? QStringLiteral(";") : QStringLiteral(","));
}

} // namespace dox
