/*
 * Turns a table's columns and index entries into Pascal declarations and SQL statements.
 * tableStatements works out the column lists and key conditions once, and both statement writers
 * read them, so the SQL pane and the Pascal constants agree on which columns and statements
 * appear. Top-level names go through one PascalUnit, where the first caller gets the plain name.
 * An interface is written in steps that share a TableCode: the head opens it, the accessors add
 * methods and hold back property lines, the constants are gathered, and the tail comes last
 * because it writes out what was held back.
 */
#include "TableCode.h"

#include <QSet>
#include <QUuid>

namespace dox {

namespace {

const QString kFour = QStringLiteral("    ");

// The words Free Pascal reserves in its Delphi and ObjFPC modes, Delphi's
// reserved words, and the visibility words a record or an interface does
// not take as member names; each was tried in every place the code pane
// declares a name.  "&" makes any of them an identifier.
const QSet<QString>& reservedWords() {
    // Built on the first call and kept. The words are all lower case, so a name must be
    // lower-cased before it is looked up.
    static const QSet<QString> words = [] {
        QSet<QString> set;
        for (const char* w :
             {"and", "array", "as", "asm", "automated", "begin", "bitpacked", "case", "class",
              "const", "constructor", "cppclass", "destructor", "dispinterface", "div", "do",
              "downto", "else", "end", "except", "exports", "file", "finalization", "finally",
              "for", "function", "generic", "goto", "helper", "if", "implementation", "in",
              "inherited", "initialization", "inline", "interface", "is", "label", "library",
              "mod", "nil", "not", "object", "of", "operator", "or", "otherwise", "out",
              "packed", "private", "procedure", "program", "property", "protected", "public",
              "published", "raise", "record", "repeat", "resourcestring", "set", "shl", "shr",
              "strict", "string", "system", "then", "threadvar", "to", "try", "type", "unit",
              "until", "uses", "var", "while", "with", "xor"})
            set.insert(QLatin1String(w));
        return set;
    }();
    return words;
}

// With a count of 3, indexes 0 and 1 get a comma and index 2 gets nothing.
QString separator(int index, int count) {
    return index < count - 1 ? QStringLiteral(",") : QString();
}

// Both helpers cut at the first "=": "Id=%d" gives the column "Id" and the placeholder "%d".
QString columnOf(const QString& entry) { return entry.left(entry.indexOf(QLatin1Char('='))); }
QString placeholderOf(const QString& entry) { return entry.mid(entry.indexOf(QLatin1Char('=')) + 1); }

// The condition "[a]=x AND [b]=y" over the key columns, in column order;
// with `parameters`, each column's parameter as `parameterOf` names it.
QString condition(const QStringList& cl, const QStringList& pkl,
                  const QHash<QString, QString>* parameterOf) {
    // Walking the columns rather than the key list gives column order and the table's own
    // spelling, which the exact lookup in parameterOf needs. With the entries "Id=%d" and
    // "Name=%s" and the key "ID", the result is "[Id]=%d", or "[Id]=:Id" with parameters. Without
    // a matching key column it is empty, which the statement writers take as "no key".
    QStringList parts;
    for (const QString& entry : cl) {
        const QString column = columnOf(entry);
        if (pkl.contains(column, Qt::CaseInsensitive))
            parts << bracketed(column) + QLatin1Char('=') +
                         (parameterOf ? QLatin1Char(':') + parameterOf->value(column) : placeholderOf(entry));
    }
    return parts.join(QStringLiteral(" AND "));
}

} // namespace

QString pascalType(int dataType) {
    using namespace codes;
    switch (dataType) {
    case TypeBoolean: return QStringLiteral("Boolean");
    case TypeInt8: return QStringLiteral("ShortInt");
    case TypeInt16: return QStringLiteral("SmallInt");
    case TypeInt32: case TypeUInt32: return QStringLiteral("Integer");
    case TypeInt64: case TypeUInt64: return QStringLiteral("Int64");
    case TypeUInt8: return QStringLiteral("Byte");
    case TypeUInt16: return QStringLiteral("Word");
    case TypeSingle: return QStringLiteral("single");
    case TypeDouble: case TypeExtended: case TypeCurrency: case TypeBCD: case TypeFmtBCD:
        return QStringLiteral("double");
    case TypeDateTime: case TypeTime: case TypeDate: case TypeTimeStamp:
        return QStringLiteral("TDateTime");
    case TypeAnsiString: case TypeWideString: case TypeByteString: case TypeMemo:
    case TypeWideMemo: case TypeXML: case TypeGUID: case 20: case 21: case 22:
        return QStringLiteral("string");
    case TypeBlob: return QStringLiteral("TBytes");
    // A code without a case still gets a type, so the member's declaration stays complete.
    default: return QStringLiteral("Variant");
    }
}

QString valuePlaceholder(int dataType, const QString& parameter) {
    using namespace codes;
    // This range and the next rest on the numeric order of the type codes: renumbering them, or
    // adding one in between, changes which columns get "%d" or "%s".
    if (dataType == TypeBoolean || (dataType >= TypeInt8 && dataType <= TypeUInt64))
        return QStringLiteral("%d");
    if ((dataType >= TypeSingle && dataType <= 22) || dataType == TypeAnsiString ||
        dataType == TypeWideString || dataType == TypeGUID)
        return QStringLiteral("%s");
    return QLatin1Char(':') + parameter; // byte strings, blobs, memos, XML and the rest
}

// Within brackets a single "]" would end the name in T-SQL, so "a]b" becomes "[a]]b]". The copy is
// needed because replace() changes the string it is called on.
QString bracketed(const QString& name) {
    return QLatin1Char('[') + QString(name).replace(QLatin1Char(']'), QStringLiteral("]]")) +
           QLatin1Char(']');
}

// The quotes around the literal are left to the caller. This is applied to the finished content
// once; a second pass would double the quotes again.
QString pascalText(const QString& text) {
    return QString(text).replace(QLatin1Char('\''), QStringLiteral("''"));
}

QString pascalName(const QString& name) {
    QString out;
    out.reserve(name.size() + 1);
    for (const QChar c : name) {
        // The ranges are spelled out because QChar::isLetter would also accept accented letters.
        // Each UTF-16 unit outside them becomes one "_", so "2nd café" ends up as "_2nd_caf_".
        const char16_t u = c.unicode();
        const bool allowed = (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') ||
                             (u >= '0' && u <= '9') || u == '_';
        out += allowed ? c : QLatin1Char('_');
    }
    // An empty name becomes "_", so the result is never empty.
    if (out.isEmpty() || out.at(0).isDigit())
        out.prepend(QLatin1Char('_'));
    return out;
}

// The lookup ignores case but the name keeps its own: "Type" becomes "&Type".
QString pascalStandalone(const QString& name) {
    return reservedWords().contains(name.toLower()) ? QLatin1Char('&') + name : name;
}

namespace {

// `base`, or `base` numbered "_2", "_3", … until `taken` refuses none of it.
template <typename Taken> QString firstFree(const QString& base, Taken taken) {
    // Each try numbers `base` itself, giving "Name_2" and then "Name_3", not "Name_2_3". `taken`
    // is handed the lower-cased name, and the caller must record the result or the next call may
    // return it again. Both callers pass a base made by pascalName, so it holds no "%" that the
    // second arg() could mistake for a marker.
    QString name = base;
    for (int n = 2; taken(name.toLower()); ++n)
        name = QStringLiteral("%1_%2").arg(base).arg(n);
    return name;
}

} // namespace

QStringList pascalMemberNames(const QList<ColumnRow>& columns) {
    // A member declares itself, its getter and its setter in the interface.
    static const QString accessors[] = {QString(), QStringLiteral("get_"), QStringLiteral("set_")};
    QStringList names;
    QSet<QString> used; // lower-cased
    for (const ColumnRow& c : columns) {
        // A candidate is refused if it, its getter or its setter is in use. After a column "Name",
        // a column "get_Name" becomes "get_Name_2"; in the reverse order "Name" becomes "Name_2",
        // because its getter would repeat the first member.
        const QString name = firstFree(pascalName(c.COLUMN_NAME), [&](const QString& lower) {
            for (const QString& a : accessors)
                if (used.contains(a + lower))
                    return true;
            return false;
        });
        for (const QString& a : accessors)
            used.insert(a + name.toLower());
        // Names are returned without the "&" escape, one per column at the same index, since
        // callers also build accessor and parameter names from them.
        names << name;
    }
    return names;
}

QString PascalUnit::declare(const QString& prefix, const QString& name) {
    // The prefix is joined before the name is cleaned, so a leading digit in the name needs no
    // extra "_": "T" and "2020 Sales" give "T2020_Sales".
    const QString identifier = firstFree(pascalName(prefix + name),
                                         [&](const QString& lower) { return m_names.contains(lower); });
    // The name is recorded before escaping, so later comparisons never meet an "&".
    m_names.insert(identifier.toLower());
    return pascalStandalone(identifier);
}

bool serverFilled(const ColumnRow& column) {
    const QString type = column.COLUMN_TYPENAME.toLower();
    // Either sign is enough: an attribute flag, or the type name for a row version column that
    // carries no flag.
    return (column.COLUMN_ATTRIBUTES &
            (codes::AttrAutoInc | codes::AttrCalculated | codes::AttrRowVersion)) != 0 ||
           type == QLatin1String("timestamp") || type == QLatin1String("rowversion");
}

// Every call gives a new value, so generating the same interface twice yields different text.
QString NewGuidText() { return QUuid::createUuid().toString(QUuid::WithBraces).toUpper(); }

void WriteRecordType(QStringList& code, PascalUnit& unit, const QString& database,
                     const QString& table, const QList<ColumnRow>& columns) {
    code << QStringLiteral("type");
    code << QStringLiteral("  // *** %1.%2 ***").arg(database, table)
         << QStringLiteral("  %1 = record").arg(unit.declare(QStringLiteral("T"), table));
    // Fetched for all columns at once, because numbering a repeated name depends on the columns
    // before it.
    const QStringList members = pascalMemberNames(columns);
    for (int i = 0; i < columns.size(); ++i)
        code << QStringLiteral("    %1: %2;").arg(pascalStandalone(members.at(i)),
                                                  pascalType(columns.at(i).COLUMN_DATATYPE));
    code << QStringLiteral("  end;") << QString();
}

void WriteInterfaceHead(QStringList& code, PascalUnit& unit, const QString& database,
                        const QString& table) {
    // Unlike WriteRecordType, this writes no "type" line, so the declaration must land in a type
    // section already open. The interface also stays open until WriteInterfaceTail writes its
    // "end;".
    code << QStringLiteral("  // *** %1.%2 ***").arg(database, table)
         << QStringLiteral("  %1 = interface").arg(unit.declare(QStringLiteral("I"), table))
         << QStringLiteral("  ['%1']").arg(NewGuidText());
}

TableStatements tableStatements(const QString& schema, const QString& table,
                                const QList<ColumnRow>& columns, const QStringList& indexEntries) {
    TableStatements st;
    st.table = table;
    st.hasColumns = !columns.isEmpty();
    QStringList keys;
    // An entry starting with "P" gives key columns, as the comma-separated text after its "=":
    // "P=OrderId,LineNo" gives OrderId and LineNo.
    for (const QString& entry : indexEntries)
        if (entry.startsWith(QLatin1Char('P')))
            keys << entry.mid(entry.indexOf(QLatin1Char('=')) + 1);
    const QString keyText = keys.join(QLatin1Char(','));
    // Splitting an empty string would give a list holding one empty name, so a table without a key
    // gets an empty list explicitly.
    const QStringList pkl = keyText.isEmpty() ? QStringList() : keyText.split(QLatin1Char(','));

    // A column's parameter: its name made an identifier as its Pascal
    // member is ("Database Version" -> Database_Version), which the server
    // takes after ":".
    const QStringList members = pascalMemberNames(columns);
    // Must be filled before the loop below, which reads each column's parameter name from it for
    // the placeholder.
    for (int i = 0; i < columns.size(); ++i)
        st.parameterOf.insert(columns.at(i).COLUMN_NAME, members.at(i));
    for (const ColumnRow& c : columns) {
        const QString entry =
            c.COLUMN_NAME + QLatin1Char('=') +
            valuePlaceholder(c.COLUMN_DATATYPE, st.parameterOf.value(c.COLUMN_NAME));
        st.cl << entry;
        if (!serverFilled(c))
            st.inserted << entry;
    }
    // Filtering `inserted` rather than `cl` leaves out the server-filled columns as well as the
    // key.
    for (const QString& entry : st.inserted)
        if (!pkl.contains(columnOf(entry), Qt::CaseInsensitive))
            st.updated << entry;
    // The conditions are built from `cl`, because a key column the server fills, such as an
    // identity, is missing from `inserted` but still has to identify the row.
    st.byPlaceholder = condition(st.cl, pkl, nullptr);
    st.byParameter = condition(st.cl, pkl, &st.parameterOf);
    st.object = bracketed(schema) + QLatin1Char('.') + bracketed(table);
    return st;
}

namespace {

// The entries' columns, one a line, in `line` ("  %1%2": the column, then
// the separator); as Pascal text lines when `pascal`.
void listLines(QStringList& into, const QStringList& entries, const QString& line, bool pascal) {
    for (int i = 0; i < entries.size(); ++i) {
        const QString text =
            line.arg(bracketed(columnOf(entries[i])), separator(i, entries.size()));
        // Escaping comes after the line is built, so quotes in a column name are doubled: O'Brien
        // gives '  [O''Brien],'+sLineBreak+ after the indent. Each Pascal line ends in "+", so the
        // caller must follow the list with another text line.
        into << (pascal ? QStringLiteral("%1'%2'+sLineBreak+").arg(kFour, pascalText(text)) : text);
    }
}

} // namespace

// SELECT reads every column; an object without columns (a synonym) gets no
// statement that writes; without a key no statement can name one row: no
// UPDATE, no DELETE.
void WriteTableStatements(QStringList& sql, const TableStatements& st) {
    const QString& object = st.object;
    sql << QStringLiteral("SELECT");
    listLines(sql, st.cl, QStringLiteral("  %1%2"), false);
    sql << QStringLiteral("FROM %1;").arg(object);
    if (!st.hasColumns)
        return;
    // When the server fills every column there is nothing to list, and T-SQL does not accept empty
    // parentheses here; DEFAULT VALUES inserts such a row.
    if (st.inserted.isEmpty()) {
        sql << QStringLiteral("INSERT INTO %1 DEFAULT VALUES;").arg(object);
    } else {
        sql << QStringLiteral("INSERT INTO %1(").arg(object);
        listLines(sql, st.inserted, QStringLiteral("  %1%2"), false);
        sql << QStringLiteral(") VALUES(");
        // Runs over the same list as the column names above, which keeps each value in its
        // column's position.
        for (int i = 0; i < st.inserted.size(); ++i)
            sql << QStringLiteral("  :%1%2").arg(st.parameterOf.value(columnOf(st.inserted[i])),
                                                 separator(i, st.inserted.size()));
        sql << QStringLiteral(");");
    }
    // Leaving here keeps an UPDATE or DELETE with an empty WHERE from being written.
    if (st.byParameter.isEmpty())
        return;
    // A table whose columns are all key or server-filled has nothing to set; it gets no UPDATE but
    // still a DELETE.
    if (!st.updated.isEmpty()) {
        sql << QStringLiteral("UPDATE %1 SET").arg(object);
        for (int i = 0; i < st.updated.size(); ++i)
            sql << QStringLiteral("  %1=:%2%3")
                       .arg(bracketed(columnOf(st.updated[i])),
                            st.parameterOf.value(columnOf(st.updated[i])),
                            separator(i, st.updated.size()));
        sql << QStringLiteral("WHERE %1;").arg(st.byParameter);
    }
    sql << QStringLiteral("DELETE FROM %1 WHERE %2;").arg(object, st.byParameter);
}

void WriteStatementConstants(TableCode& state, const TableStatements& st) {
    QStringList& k = state.constLines;
    // The list is started afresh, so a TableCode holds the constants of the last table written to
    // it.
    k.clear();
    const QString objectText = pascalText(st.object);
    // Each call claims a name in the unit, so it is made only where the constant is really
    // written; a spare call would push a later one to "_2".
    const auto constant = [&](const char* prefix) {
        return QStringLiteral("  %1 = ").arg(state.unit.declare(QLatin1String(prefix), st.table));
    };
    k << constant("sqlSel_") << QStringLiteral("    'SELECT'+sLineBreak+");
    listLines(k, st.cl, QStringLiteral("  %1%2"), true);
    // The semicolon inside the quotes ends the SQL statement, the one after them the Pascal
    // constant.
    k << QStringLiteral("    'FROM %1;';").arg(objectText);
    if (!st.hasColumns)
        return;
    if (st.inserted.isEmpty()) {
        k << constant("sqlIns_") << QStringLiteral("    'INSERT INTO %1 DEFAULT VALUES;';").arg(objectText);
    } else {
        QStringList values;
        // Values are put on one line in the order of the column list, for example "%d,%s", so
        // format arguments follow the order of `inserted`.
        for (const QString& entry : st.inserted)
            values << placeholderOf(entry);
        k << constant("sqlIns_") << QStringLiteral("    'INSERT INTO %1('+sLineBreak+").arg(objectText);
        listLines(k, st.inserted, QStringLiteral("  %1%2"), true);
        k << kFour + QStringLiteral("') VALUES('+sLineBreak+")
          << kFour + QStringLiteral("'  ") + pascalText(values.join(QLatin1Char(','))) +
                 QStringLiteral("'+sLineBreak+")
          << kFour + QStringLiteral("');';");
    }
    // Both conditions come from the same columns and key, so they are empty together and testing
    // either one serves for byPlaceholder too.
    if (st.byParameter.isEmpty())
        return;
    if (!st.updated.isEmpty()) {
        k << constant("sqlUpd_") << QStringLiteral("    'UPDATE %1 SET'+sLineBreak+").arg(objectText);
        for (int i = 0; i < st.updated.size(); ++i)
            k << QStringLiteral("%1'  %2=%3%4'+sLineBreak+")
                     .arg(kFour, pascalText(bracketed(columnOf(st.updated[i]))),
                          pascalText(placeholderOf(st.updated[i])),
                          separator(i, st.updated.size()));
        // The key's placeholders come after those of the SET list, so format arguments are the
        // updated values first, then the key values.
        k << QStringLiteral("%1'WHERE %2;';").arg(kFour, pascalText(st.byPlaceholder));
    }
    k << constant("sqlDel_")
      << QStringLiteral("    'DELETE FROM %1 WHERE %2;';")
             .arg(objectText, pascalText(st.byPlaceholder));
}

void WriteColumnAccessors(QStringList& code, TableCode& state, const QString& member,
                          const QString& type) {
    code << QStringLiteral("    function Get_%1: %2;").arg(member, type)
         << QStringLiteral("    procedure Set_%1(const Value: %2);").arg(member, type);
    // Only the property name stands alone and may need "&"; behind "Get_" or "Set_" a reserved
    // word is an ordinary identifier. A column "Type" gives "property &Type" with "read Get_Type".
    // The line is held back so that the properties follow all the accessor methods.
    state.pl << QStringLiteral("    property %1: %2 read Get_%3 write Set_%3;")
                    .arg(pascalStandalone(member), type, member);
}

// Call this after the last WriteColumnAccessors and after WriteStatementConstants, since it copies
// what they have gathered so far. It does not empty the property lines, so each interface needs
// its own TableCode.
void WriteInterfaceTail(QStringList& code, TableCode& state) {
    code << QString();
    code += state.pl;
    code << QStringLiteral("  end;") << QString();
    code << QStringLiteral("const");
    code += state.constLines;
}

} // namespace dox
