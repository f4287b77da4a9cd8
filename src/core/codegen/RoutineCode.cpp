/*
 * Builds the call of a database routine twice, as the lines of a Pascal string constant and as
 * plain SQL. The constructor writes the opening, argument() adds one row at a time and close()
 * ends both texts, so they have to run in that order. Functions become a SELECT from the routine,
 * procedures DECLARE lines followed by EXECUTE. What close() needs from the rows is kept in
 * m_argList, as name=value entries, and in m_rcPrefix.
 */
#include "RoutineCode.h"

#include "catalogue/ObjectTree.h"
#include "codegen/TableCode.h"
#include "db/Catalogue.h"

namespace dox {

RoutineCall::RoutineCall(QStringList& code, QStringList& sql, const QString& schema,
                         const QString& routine, int kind, int rowCount)
    : m_code(code), m_sql(sql), m_object(bracketed(schema) + QLatin1Char('.') + bracketed(routine)),
      m_function(kind == KindFunction), m_rowCount(rowCount) {
    // The line ends in an equals sign, so the lines added later must complete the expression, down
    // to one that ends in a semicolon.
    m_code << QStringLiteral("const")
           << QStringLiteral("  %1 = ").arg(pascalName(QStringLiteral("sqlExec_") + routine));
    if (m_function) {
        m_code << QStringLiteral("    'SELECT * FROM %1 ('+sLineBreak+").arg(pascalText(m_object));
        m_sql << QStringLiteral("SELECT * FROM %1 (").arg(m_object);
    }
}

void RoutineCall::argument(int index, const QString& name, const QString& type,
                           const QString& placeholder, int direction) {
    if (m_function) {
        // With 3 rows, rows 0 and 1 end in a comma and row 2 closes the bracket and the constant,
        // so index has to run from 0 up to m_rowCount - 1.
        const QString sep = index < m_rowCount - 1 ? QStringLiteral(",'+sLineBreak+")
                                                   : QStringLiteral(");';");
        m_code << QStringLiteral("    '%1%2").arg(pascalText(placeholder), sep);
        m_argList << name + QLatin1Char('=') + type;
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
        // The result is not entered in m_argList; the prefix makes close() write it in front of
        // the routine's name.
        m_rcPrefix = QStringLiteral("@RC = ");
        m_sql << QStringLiteral("DECLARE @RC %1").arg(type);
        break;
    default: // output-only arguments are neither declared nor passed
        break;
    }
}

void RoutineCall::close() {
    // Entries are cut at their first equals sign, so a value that holds one itself stays whole:
    // @a=x=1 gives @a and x=1.
    auto nameOf = [](const QString& e) { return e.left(e.indexOf(QLatin1Char('='))); };
    auto valueOf = [](const QString& e) { return e.mid(e.indexOf(QLatin1Char('=')) + 1); };
    if (m_function) {
        // Starts at 1, so the first entry is not written to the SQL. Entries a=int, b=int and
        // c=date give "<b, int>," and "<c, date>);".
        for (int i = 1; i < m_argList.size(); ++i)
            m_sql << QStringLiteral("  <%1, %2>%3")
                         .arg(nameOf(m_argList[i]), valueOf(m_argList[i]),
                              i < m_argList.size() - 1 ? QStringLiteral(",") : QStringLiteral(");"));
        // Without arguments the opening line is closed: "… ();".
        if (m_argList.size() <= 1)
            m_sql.last() += QStringLiteral(");");
        // With at least one row, the last argument() call has already closed the constant.
        if (m_rowCount == 0)
            m_code << QStringLiteral("    ');';");
        return;
    }
    const QString execute = QStringLiteral("EXECUTE %1%2").arg(m_rcPrefix, m_object);
    m_code << QStringLiteral("    '%1'+sLineBreak+").arg(pascalText(execute));
    m_sql << QString() << QStringLiteral("-- TODO: Set parameter values here.") << QString()
          << (m_argList.isEmpty() ? execute + QLatin1Char(';') : execute);
    // Each text takes a different half of the entry: the SQL passes the declared name, the Pascal
    // text the placeholder.
    for (int i = 0; i < m_argList.size(); ++i) {
        const bool last = i == m_argList.size() - 1;
        m_sql << QStringLiteral("  %1%2").arg(nameOf(m_argList[i]),
                                             last ? QStringLiteral(";") : QStringLiteral(","));
        m_code << QStringLiteral("      '%1%2").arg(pascalText(valueOf(m_argList[i])),
                                                   last ? QStringLiteral(";';")
                                                        : QStringLiteral(",'+sLineBreak+"));
    }
    // The EXECUTE line ended in a plus sign, so the constant still needs a last string, which
    // holds just the semicolon.
    if (m_argList.isEmpty())
        m_code << QStringLiteral("      ';';");
}

} // namespace dox
