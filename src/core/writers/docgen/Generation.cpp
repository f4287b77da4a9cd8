/*
 * Turns the checked objects of a tree into the texts of the panes: the HTML page, the description
 * template, Pascal code and SQL. runGeneration checks the tree, opens a batch, writes the page's
 * head and diagram, then has the Documenter handle one object after another. For each object the
 * Documenter works out once what the writers share, as a RunObject, and passes it to its four
 * writers, each appending to a pane of its own. The page writer sees the Documenter's link policy,
 * colours and neighbourhoods through references, so WriteDiagram, which fills the last two, has to
 * run before the first object is written.
 */
#include "Generation.h"

#include "catalogue/DescriptionFile.h"
#include "catalogue/TextConversions.h"
#include "catalogue/ExtendedProperty.h"
#include "codegen/DescriptionScripts.h"
#include "codegen/RoutineCode.h"
#include "codegen/TableCode.h"
#include "diagram/Diagram.h"
#include "db/Catalogue.h"
#include "docgen/DetailBlocks.h"
#include "docgen/HtmlBlocks.h"
#include "docgen/StyleSheet.h"

#include <QRegularExpression>
#include <memory>
#include <optional>

namespace dox {

namespace {

// An index-table entry for the page: names become HTML text.  Foreign-key
// values are HTML already.
QString htmlEntry(const QString& entry) {
    // The first letter tells the kind: DocumentTable gives index entries P, U or N, and the page
    // writer puts F before a foreign key. An index whose own name starts with F is therefore still
    // escaped, as its entry starts with one of the other letters.
    const int eq = entry.indexOf(QLatin1Char('='));
    const QString value = entry.mid(eq + 1);
    return htmlEscape(entry.left(eq)) + QLatin1Char('=') +
           (entry.startsWith(QLatin1Char('F')) ? value : htmlEscape(value));
}

// A column default on the page: server text like a name, so escaped; its
// line-break marks become breaks.
QString formatDefault(const QString& definition) {
    if (definition.isEmpty())
        return FormatDescription(definition);
    // Escaping comes first: the other way round, the inserted break tags would be escaped too and
    // show as text.
    return unmarkLineBreaks(htmlEscape(definition), QStringLiteral("<br/>"));
}

// A link target for an anchor: unquoted, unless the name holds a character
// that would end an unquoted attribute value.
QString sectionHref(const QString& escapedName) {
    // The name arrives escaped, so the ampersand in the set also catches names in which a
    // character became an entity. Orders gives #Orders without quotes, while Order Lines gets them
    // because of its space.
    static const QRegularExpression needsQuotes(QStringLiteral("[\\s'=<>`&]"));
    return escapedName.contains(needsQuotes) ? QStringLiteral("\"#%1\"").arg(escapedName)
                                             : QLatin1Char('#') + escapedName;
}

} // namespace

void PageLinks::setObjects(const QStringList& objects) {
    // The new list replaces the former one. Keys are case-folded and values keep the spelling of
    // the list, so a link written in another case still leads to the anchor as it is spelt. Of two
    // names that differ only in case, the later one stays.
    m_objects.clear();
    for (const QString& o : objects)
        m_objects.insert(o.toCaseFolded(), o);
}

QString PageLinks::sectionOf(const QString& name) const {
    // With no object list set, any name counts as having a section. Otherwise a name outside the
    // list gives an empty string, which the callers read as "do not link".
    return m_objects.isEmpty() ? name : m_objects.value(name.toCaseFolded());
}

QString PageLinks::object(const ObjectRef& to, const QString& html) const {
    // An empty schema means the page's own. `html` is the finished link text: it is returned or
    // wrapped as it is, so the caller has to escape it first.
    if (!to.schema.isEmpty() && to.schema.compare(m_schema, Qt::CaseInsensitive) != 0)
        return html; // the page has no section for another schema's object
    // A reference that has a parent leads to the parent's section, because sections exist per
    // object and not per member.
    const QString section = sectionOf(to.parent.isEmpty() ? to.name : to.parent);
    return section.isEmpty() ? html
                             : QStringLiteral("<a href=%1>%2</a>").arg(sectionHref(htmlEscape(section)), html);
}

QString PageLinks::mark(const QString& name) const {
    // A name outside the run stays plain text instead of becoming a link to an anchor the page
    // lacks.
    const QString section = sectionOf(name);
    return section.isEmpty() ? name : QStringLiteral("<a href=\"#%1\">%2</a>").arg(section, name);
}

QString databaseTitle(const QString& databaseField) {
    QString name = databaseField;
    // Cuts after the last backslash, colon or slash, then before the last dot. C:\data\Shop.v2.mdb
    // gives Shop.v2. Where no separator is found the index is -1, so the cut starts at 0 and keeps
    // the whole name.
    const int folder = qMax(qMax(name.lastIndexOf(QLatin1Char('\\')), name.lastIndexOf(QLatin1Char(':'))),
                            name.lastIndexOf(QLatin1Char('/')));
    name = name.mid(folder + 1);
    const int dot = name.lastIndexOf(QLatin1Char('.'));
    return dot >= 0 ? name.left(dot) : name;
}

QString presetFileName(const QString& databaseField, const QString& extension) {
    // An empty field gives an empty name, not a file name made of the extension alone.
    return databaseField.isEmpty() ? QString() : databaseTitle(databaseField) + extension;
}

namespace {

// A routine's argument rows as its call takes them.
QList<RoutineArgument> callArguments(const DocumentedObject& routine) {
    QList<RoutineArgument> arguments;
    for (const ArgumentRow& a : routine.arguments) {
        // The range test relies on the integer type codes lying between TypeInt8 and TypeUInt64
        // with no other type among them. Integers get the placeholder %d, the other types %s.
        const bool integer =
            a.PARAM_DATATYPE >= codes::TypeInt8 && a.PARAM_DATATYPE <= codes::TypeUInt64;
        arguments.append({a.PARAM_NAME, argumentTypeText(a),
                          integer ? QStringLiteral("%d") : QStringLiteral("%s"), a.PARAM_TYPE});
    }
    return arguments;
}

// The members of an object's details that carry a description: triggers,
// check constraints and unique constraints, in that order.
struct DetailMember {
    QString type; // "trigger" or "constraint", as the extended property names it
    QString name;
    QString description;
};

// The description pane and the SQL scripts both walk this list, so its order is the order of their
// lines. Members without a description are included, and each caller decides what to do with them.
// An index that is not a unique constraint is left out.
QList<DetailMember> detailMembers(const ObjectDetails& details) {
    QList<DetailMember> members;
    for (const TriggerDetail& t : details.triggers)
        members.append({QStringLiteral("trigger"), t.name, t.description});
    for (const CheckDetail& c : details.checks)
        members.append({QStringLiteral("constraint"), c.name, c.description});
    for (const IndexDetail& x : details.indexes)
        if (x.uniqueConstraint)
            members.append({QStringLiteral("constraint"), x.name, x.description});
    return members;
}

// The page: each object's section with its heading, member rows, indexes,
// details, findings and foot note, its names linked by the run's policy.
class PageWriter final : public RunWriter {
public:
    // The members are references because the writer is built before the run: colours,
    // neighbourhoods and documented names are filled later by WriteDiagram. `links` refers to the
    // documenter's pointer itself, so a policy set after construction takes effect at the next
    // link. What they refer to must outlive the writer.
    struct Run {
        const RunSettings& settings;
        const LinkPolicy* const& links; // the policy the documenter holds at the time
        const QHash<QString, Neighbourhood>& neighbourhoods;
        const QSet<QString>& documented;
        const DiagramColours& colours;
    };
    PageWriter(QStringList& page, Run run) : m_page(page), m_run(run) {}

    void table(const RunObject& r) override {
        const ModelObject& o = r.object;
        const QString& name = o.name;
        const QStringList& kl = o.keyColumns;
        // `il` and `fl` hold column names for the marks of the rows below. `ilx` takes the index
        // entries first and the foreign keys after them.
        QStringList il, fl, ilx; // unique and foreign-key columns; the index table's entries
        for (const IndexRow& idx : o.indexes)
            if (idx.INDEX_TYPE == codes::IndexUnique)
                il += idx.fields;
        for (const QString& e : r.indexEntries)
            ilx << htmlEntry(e);
        for (const ForeignKeyRow& fk : o.foreignKeys) {
            // A table of this schema is linked as its section is spelt, or
            // named when the page has no section for it; one of another
            // schema is a reference, named with its schema.
            const QString target =
                fk.PKEY_SCHEMA_NAME.isEmpty()
                    ? links().object(
                          ObjectRef{QString(), fk.PKEY_TABLE_NAME, QStringLiteral("U"), {}},
                          htmlEscape(fk.PKEY_TABLE_NAME))
                    : referenceHtml(ObjectRef{
                          fk.PKEY_SCHEMA_NAME, fk.PKEY_TABLE_NAME, QStringLiteral("U"), {}});
            QString keyLinks;
            for (const ForeignKeyField& f : fk.fields) {
                if (fk.declared) // a column is marked for the database's keys
                    fl << f.COLUMN_NAME;
                // The three values go in with a single arg call, so a percent sign and digit
                // inside a column name is not taken for a placeholder and filled again.
                keyLinks +=
                    QStringLiteral("%1->%2.%3<br/>")
                        .arg(htmlEscape(f.COLUMN_NAME), target, htmlEscape(f.PKEY_COLUMN_NAME));
            }
            // Drops the break tag after the last pair, which is five characters long. A key
            // without fields leaves an empty text, which chop accepts.
            keyLinks.chop(5);
            // The leading F makes htmlEntry keep the value as it is. Its names were escaped above,
            // and a second pass would turn the links into visible text.
            ilx << htmlEntry(QLatin1Char('F') + relationName(fk) + QLatin1Char('=') + keyLinks);
        }
        const QList<ColumnRow>& columns = o.columns;
        heading(r, QStringLiteral("(%1)").arg(columns.size()), WriteFieldTableHeader);
        // Descriptions are matched to columns by position, so both lists must keep the same order.
        // The last argument tells WriteFieldRow that this is the final row.
        for (int i = 0; i < columns.size(); ++i) {
            const ColumnRow& c = columns.at(i);
            WriteFieldRow(m_page, kl.contains(c.COLUMN_NAME, Qt::CaseInsensitive),
                          fl.contains(c.COLUMN_NAME, Qt::CaseInsensitive),
                          il.contains(c.COLUMN_NAME, Qt::CaseInsensitive),
                          !(c.COLUMN_ATTRIBUTES & codes::AttrAllowsNull), htmlEscape(c.COLUMN_NAME),
                          htmlEscape(columnTypeText(c)),
                          formatDefault(o.defaults.value(c.COLUMN_NAME)),
                          descriptionHtml(o.memberDescriptions.value(i)), i == columns.size() - 1);
        }
        // Without columns no row is ever the last one, so the table that the heading opened is
        // closed here.
        if (columns.isEmpty())
            m_page << QStringLiteral("</table>");
        neighbourhood(name);
        // The setting hides only the index table. The foreign keys are walked above in either
        // case, since the column marks need them.
        if (!ilx.isEmpty() && m_run.settings.includeIndices)
            WriteIndexTable(m_page, ilx);
        tail(r);
    }

    void routine(const RunObject& r) override {
        const QList<ArgumentRow>& args = r.object.arguments;
        heading(r, QStringLiteral("(%1)").arg(args.size()), WriteParamTableHeader);
        for (int i = 0; i < args.size(); ++i) {
            const ArgumentRow& a = args.at(i);
            WriteParamRow(m_page, directionText(a.PARAM_TYPE), htmlEscape(a.PARAM_NAME),
                          htmlEscape(argumentTypeText(a)),
                          descriptionHtml(r.object.memberDescriptions.value(i)), a.PARAM_ATTRIBUTES,
                          i == args.size() - 1);
        }
        // As for a table: with no arguments there is no last row, so the table is closed here.
        if (args.isEmpty())
            m_page << QStringLiteral("</table>");
        tail(r);
    }

private:
    const LinkPolicy& links() const { return *m_run.links; }
    QString descriptionHtml(const QString& text) const {
        return FormatDescription(text, links().marks());
    }
    QString referenceHtml(const ObjectRef& ref) const {
        return links().object(ref, htmlEscape(ref.schema + QLatin1Char('.') + ref.name));
    }

    // The bare name anchors the section for links and scrolls.
    template <class Header> void heading(const RunObject& r, const QString& count, Header header) {
        const QString& name = r.object.name;
        // The anchor is the escaped name, the same form the object links put after their number
        // sign. Changing one without the other would break the page's links.
        m_page << QStringLiteral("<a name=\"%1\"></a>").arg(htmlEscape(name));
        header(m_page,
               htmlEscape(
                   QStringLiteral("%1 - %2.%3").arg(r.kindCaption, m_run.settings.schema, name)),
               count, descriptionHtml(r.object.description), descriptionHtml(r.note),
               descriptionHtml(r.scope));
    }

    void tail(const RunObject& r) {
        // `details` is null when the run leaves details out or the object has none. The findings
        // and the foot note are written either way.
        if (r.details)
            WriteObjectDetails(
                m_page, *r.details, [this](const ObjectRef& ref) { return referenceHtml(ref); },
                [this](const QString& text) { return descriptionHtml(text); });
        findings(r.object.name);
        WriteFooterBlock(m_page, descriptionHtml(r.footNote));
    }

    // A run too large for one diagram draws each table's neighbourhood.
    void neighbourhood(const QString& name) {
        // The map is keyed by case-folded name and stays empty when the diagram was drawn whole,
        // so such a run adds nothing here.
        const auto around = m_run.neighbourhoods.constFind(name.toCaseFolded());
        if (around == m_run.neighbourhoods.constEnd())
            return;
        // The SVG is split because the page is kept as a list of lines.
        m_page += neighbourhoodSvg(name, *around, m_run.documented, m_run.colours, kNeighboursASide,
                                   links().diagramTargets())
                      .split(QLatin1Char('\n'));
    }

    void findings(const QString& name) {
        // Looked up by the object's case-folded name. The cells of a row have to come in the order
        // of the headers below: member, severity, rule, finding.
        const QList<QStringList> rows = m_run.settings.findings.value(name.toCaseFolded());
        if (rows.isEmpty())
            return;
        QList<QStringList> cells;
        for (const QStringList& row : rows) {
            QStringList escaped;
            // An empty cell gets a non-breaking space, so it still has content in the table.
            for (const QString& cell : row)
                escaped << (cell.isEmpty() ? QStringLiteral("&nbsp;") : htmlEscape(cell));
            cells << escaped;
        }
        WriteDetailTable(m_page, QStringLiteral("Findings"),
                         {{150, QStringLiteral("Member")},
                          {60, QStringLiteral("Severity")},
                          {150, QStringLiteral("Rule")},
                          {0, QStringLiteral("Finding")}},
                         cells);
    }

    QStringList& m_page;
    Run m_run;
};

// The description pane: each object's section with a line for each member
// (and with details for its triggers and constraints).
class DescriptionWriter final : public RunWriter {
public:
    DescriptionWriter(QStringList& pane, const DescFile* file, bool tickDocumented)
        : m_pane(pane), m_file(file), m_tick(tickDocumented) {}

    void table(const RunObject& r) override {
        section(
            r, [](const ColumnRow& c) { return c.COLUMN_NAME; }, r.object.columns);
        // Triggers and constraints follow the columns, and they get a line even when their
        // description is empty, so that one can be filled in.
        if (r.details)
            for (const auto& [memberType, member, description] : detailMembers(*r.details))
                m_pane << memberLine(member, description);
        m_pane << QString();
    }
    void routine(const RunObject& r) override {
        section(
            r, [](const ArgumentRow& a) { return a.PARAM_NAME; }, r.object.arguments);
        m_pane << QString();
    }

private:
    template <class Row, class Name>
    void section(const RunObject& r, Name name, const QList<Row>& rows) {
        // Shared by tables and routines: `name` picks the member's name from a row, and the
        // description is the one at the row's position.
        WriteDescSection(m_pane, r.object.name, r.object.description, m_file, m_tick);
        for (int i = 0; i < rows.size(); ++i)
            m_pane << memberLine(name(rows.at(i)), r.object.memberDescriptions.value(i));
    }

    QStringList& m_pane;
    const DescFile* m_file;
    bool m_tick;
};

// The Pascal unit: each table's record type and interface with its
// statements as constants, each routine's call as a constant.
class PascalWriter final : public RunWriter {
public:
    PascalWriter(QStringList& code, PascalUnit& unit, const RunSettings& settings)
        : m_code(code), m_unit(unit), m_settings(settings),
          m_database(databaseTitle(settings.database)) {}

    void table(const RunObject& r) override {
        const ModelObject& o = r.object;
        // One TableCode serves one table. It is handed through the statement constants and the
        // column accessors and goes last to WriteInterfaceTail, so these calls must keep their
        // order.
        TableCode code{m_unit};
        WriteRecordType(m_code, m_unit, m_database, o.name, o.columns);
        WriteInterfaceHead(m_code, m_unit, m_database, o.name);
        WriteStatementConstants(code, r.statements);
        // The names are made for the whole column list at once, one per column in the same order,
        // so the index below fits both lists.
        const QStringList members = pascalMemberNames(o.columns);
        for (int i = 0; i < o.columns.size(); ++i)
            WriteColumnAccessors(m_code, code, members.at(i),
                                 pascalType(o.columns.at(i).COLUMN_DATATYPE));
        WriteInterfaceTail(m_code, code);
    }
    void routine(const RunObject& r) override {
        WriteRoutineCallCode(m_code, m_unit, m_settings.schema, r.object.name, r.object.kind,
                             callArguments(r.object));
    }

private:
    QStringList& m_code;
    PascalUnit& m_unit;
    const RunSettings& m_settings;
    QString m_database;
};

// The SQL pane: each table's statements, each routine's call, then the
// scripts that store the descriptions as extended properties.
class SqlWriter final : public RunWriter {
public:
    SqlWriter(QStringList& sql, const RunSettings& settings) : m_sql(sql), m_settings(settings) {}

    void table(const RunObject& r) override {
        const ModelObject& o = r.object;
        WriteTableStatements(m_sql, r.statements);
        m_sql << QString();
        m_sql += scripts(r, QStringLiteral("column"), o.columns,
                         [](const ColumnRow& c) { return c.COLUMN_NAME; });
        // Scripts for triggers and constraints come after those of the columns. Unlike the
        // description pane, this skips members without a description.
        if (r.details)
            for (const auto& [memberType, member, description] : detailMembers(*r.details))
                if (!description.isEmpty())
                    m_sql << script(r, description, memberType, member);
        m_sql << QString();
    }
    void routine(const RunObject& r) override {
        const ModelObject& o = r.object;
        WriteRoutineCallSql(m_sql, m_settings.schema, o.name, o.kind, callArguments(o));
        m_sql << QString();
        m_sql += scripts(r, QStringLiteral("parameter"), o.arguments,
                         [](const ArgumentRow& a) { return a.PARAM_NAME; });
        m_sql << QString();
    }

private:
    QString script(const RunObject& r, const QString& description,
                   const QString& memberType = QString(), const QString& member = QString()) const {
        // With both member arguments left empty the script is for the object itself, otherwise for
        // the named member below it.
        return descriptionScriptLine(m_settings.property, description, m_settings.schema,
                                     r.levelType, r.object.name, memberType, member);
    }
    // The object's description, then its members' in order.
    template <class Row, class Name>
    QStringList scripts(const RunObject& r, const QString& memberType, const QList<Row>& rows,
                        Name name) const {
        QStringList lines;
        // An empty description yields no script, so a run over undocumented objects adds no
        // description lines here.
        if (!r.object.description.isEmpty())
            lines << script(r, r.object.description);
        for (int i = 0; i < rows.size(); ++i)
            if (const QString description = r.object.memberDescriptions.value(i); !description.isEmpty())
                lines << script(r, description, memberType, name(rows.at(i)));
        return lines;
    }

    QStringList& m_sql;
    const RunSettings& m_settings;
};

} // namespace

Documenter::Documenter(Catalogue& catalogue, Session& session, const DescFile* tmp,
                       RunSettings settings, Panes& panes)
    : m_catalogue(catalogue), m_session(session), m_tmp(tmp), m_settings(std::move(settings)),
      m_panes(panes) {
    // Settled before anything else, because reading, the batch and the SQL scripts all take the
    // property's name from m_settings.
    m_settings.property = descriptionPropertyOr(m_settings.property);
    m_pageLinks.setSchema(m_settings.schema);
    // The writers get references to this object's members, not to the constructor's `settings`,
    // which has been moved from. They are called in the order they are added here.
    m_writers.push_back(std::make_unique<PageWriter>(
        m_panes.Memo,
        PageWriter::Run{m_settings, m_links, m_neighbourhoods, m_documented, m_colours}));
    m_writers.push_back(
        std::make_unique<DescriptionWriter>(m_panes.Template, m_tmp, m_settings.tickDocumented));
    m_writers.push_back(std::make_unique<PascalWriter>(m_panes.Code, m_panes.pascal, m_settings));
    m_writers.push_back(std::make_unique<SqlWriter>(m_panes.SQL, m_settings));
}

Documenter::~Documenter() = default;

ModelObject Documenter::read(const QString& name, int kind) {
    return runModelObject(readDocumentedObject(m_catalogue, m_settings.schema, name, kind,
                                               m_settings.property, m_settings.includeDetails, m_tmp),
                          m_tmp, m_session.dl, m_session.FDA);
}

// Reads the object and passes it to the overload below. The temporary lives until that call
// returns, which matters because the RunObject points into it.
void Documenter::DocumentTable(const QString& name, int kind) { DocumentTable(read(name, kind)); }

void Documenter::DocumentRoutine(const QString& name, int kind) { DocumentRoutine(read(name, kind)); }

RunObject Documenter::resolve(const ModelObject& o) const {
    const QString& name = o.name;
    RunObject r{o};
    r.kindCaption = kindCaption(o);
    r.levelType = propertyLevelType(o.kind, r.kindCaption);
    r.note = ReadDesc(m_tmp, name, QStringLiteral("_Note"));
    r.scope = ReadDesc(m_tmp, name, QStringLiteral("_Scope"));
    r.footNote = ReadDesc(m_tmp, name, QStringLiteral("_FootNote"));
    // A pointer into `o`, not a copy, so `o` must outlive the result. It stays unset when the run
    // leaves details out, and the writers test it before use.
    if (m_settings.includeDetails && o.details)
        r.details = &*o.details;
    return r;
}

void Documenter::DocumentTable(const ModelObject& o) {
    RunObject r = resolve(o);
    for (const IndexRow& idx : o.indexes) {
        // Builds entries of the form letter, name, equals sign, columns: a primary key PK_Orders
        // over ID and LineNo gives PPK_Orders=ID,LineNo. Foreign keys are not among them; the page
        // writer adds those itself.
        const QChar letter = idx.INDEX_TYPE == codes::IndexPrimaryKey ? QLatin1Char('P')
                             : idx.INDEX_TYPE == codes::IndexUnique   ? QLatin1Char('U')
                                                                      : QLatin1Char('N');
        r.indexEntries << letter + idx.INDEX_NAME + QLatin1Char('=') +
                              idx.fields.join(QLatin1Char(','));
    }
    // Takes the finished entries, so it has to follow the loop. The Pascal and SQL writers both
    // use these statements, which keeps the two panes in step.
    r.statements = tableStatements(m_settings.schema, o.name, o.columns, r.indexEntries);
    for (const auto& writer : m_writers)
        writer->table(r);
}

void Documenter::DocumentRoutine(const ModelObject& o) {
    const RunObject r = resolve(o);
    for (const auto& writer : m_writers)
        writer->routine(r);
}

void Documenter::WriteDiagram(const QStringList& tables, const QStringList& views) {
    if (!m_settings.includeDiagram)
        return;
    QList<DiagramObject> objects;
    QList<DiagramKey> keys;
    readDiagram(m_catalogue, m_settings.schema, tables, views, objects, keys, m_tmp);
    // Kept in a member because the page writer reads the colours again for each neighbourhood. The
    // style sheet must be loaded by now, which runGeneration sees to.
    m_colours = diagramColours(m_session.sl);
    const DiagramColours& colours = m_colours;
    // 300 objects are still drawn whole. From 301 on, the diagram is an overview, and the maps
    // filled here make the page writer draw a neighbourhood in each table's section.
    if (objects.size() > kWholeDiagramUpTo) {
        m_panes.Diagram = renderOverview(objects, keys, colours, kOverviewGroups, m_links->diagramTargets());
        m_neighbourhoods = neighbourhoods(objects, keys);
        for (const DiagramObject& o : objects)
            m_documented.insert(o.name.toCaseFolded());
    } else {
        m_panes.Diagram = renderDiagram(objects, keys, colours, m_links->diagramTargets());
    }
    // The print rule scales a wide drawing down to the paper's width; on screen it keeps its size.
    m_panes.Memo << QStringLiteral("<h3 class=\"\">Diagram</h3>")
                 << QStringLiteral("<style>@media print { svg { max-width: 100%; height: auto; } }</style>");
    m_panes.Memo += m_panes.Diagram.split(QLatin1Char('\n'));
    m_panes.Memo << QString();
}

void Documenter::beginBatch(const QStringList& objects) {
    m_pageLinks.setObjects(objects);
    // Set before the batch begins, so that the choice is already in force when the catalogue
    // starts it. endBatch switches it off again.
    m_catalogue.readDetails(m_settings.includeDetails);
    m_catalogue.beginBatch(m_settings.schema, m_settings.property, objects);
}

void Documenter::endBatch() {
    m_catalogue.endBatch();
    m_catalogue.readDetails(false);
}

RunOutcome checkRun(const ObjectTree& tree) {
    int nodes = 0, checked = 0;
    for (const TreeCategory& c : tree.categories) {
        // A category counts as a node and its own check counts as well. Four categories without
        // objects make 4 nodes, which is an empty tree; a single object below them makes 5 and
        // passes.
        nodes += 1 + c.children.size();
        checked += c.state == Checked;
        for (const TreeObject& o : c.children)
            checked += o.state == Checked;
    }
    if (nodes <= 4)
        return RunOutcome::NothingInTree;
    return checked == 0 ? RunOutcome::NothingChecked : RunOutcome::Done;
}

QStringList checkedObjects(const ObjectTree& tree) {
    // Only objects are listed, not categories, in the order of the tree.
    QStringList checked;
    for (const TreeCategory& c : tree.categories)
        for (const TreeObject& o : c.children)
            if (o.state == Checked)
                checked << o.caption;
    return checked;
}

void PaneTexts::take(Panes& panes) {
    Memo.take(panes.Memo);
    Template.take(panes.Template);
    Code.take(panes.Code);
    SQL.take(panes.SQL);
}

RunOutcome runGeneration(const ObjectTree& tree, Documenter& documenter, Session& session,
                         Panes& panes, const std::function<void(int, int)>& progress) {
    return runGeneration(tree, documenter, session, panes, progress, {});
}

RunOutcome runGeneration(const ObjectTree& tree, Documenter& documenter, Session& session,
                         Panes& panes, const std::function<void(int, int)>& progress,
                         const std::function<void(const TreeObject&)>& starting) {
    // Without something to do the function returns before the batch starts, so the panes stay as
    // they were.
    const RunOutcome outcome = checkRun(tree);
    if (outcome != RunOutcome::Done)
        return outcome;
    const QStringList checked = checkedObjects(tree);
    const int objects = checked.size();
    documenter.beginBatch(checked);
    struct EndBatch { // also when a documenter fails
        Documenter& d;
        ~EndBatch() { d.endBatch(); }
    } endBatch{documenter};

    // Must come before the header and the diagram, since both take the style sheet from the
    // session.
    LoadStyleSheet(session.CSS, session.sl);
    panes.Template << QStringLiteral("; use \\n for line break")
                   << QStringLiteral("; use @@name@@ for hypertext link") << QString();
    WriteHtmlHeader(panes.Memo, session.sl);
    QStringList tables, views;
    for (const auto& [caption, into] : {std::pair<const char*, QStringList*>{"Tables", &tables},
                                        {"Views", &views}})
        if (const auto category = tree.FindCategoryNode(QLatin1String(caption), true))
            for (const TreeObject& o : tree.categories.at(category->category).children)
                if (o.state == Checked)
                    *into << o.caption;
    // Runs before the objects for two reasons: the diagram stands at the head of the page, and the
    // page writer needs the colours and neighbourhoods it leaves behind.
    documenter.WriteDiagram(tables, views);

    int done = 0;
    // This list sets the order of the sections in the panes. A category the tree does not have is
    // skipped.
    for (const char* caption : {"Tables", "Views", "Stored Procedures", "Functions"}) {
        const auto category = tree.FindCategoryNode(QLatin1String(caption), true);
        if (!category)
            continue;
        for (const TreeObject& o : tree.categories.at(category->category).children) {
            if (o.state != Checked)
                continue;
            // Reports the count before each object and once more at the end: three objects under
            // these captions give 0, 1, 2 and then 3 of 3. Both callbacks may be empty, and
            // calling an empty one would throw.
            if (progress)
                progress(done, objects);
            if (starting)
                starting(o);
            // The object's own kind decides, not its category: tables and views share one path,
            // and any other kind is written as a routine.
            if (o.kind == KindTable || o.kind == KindView)
                documenter.DocumentTable(o.caption, o.kind);
            else
                documenter.DocumentRoutine(o.caption, o.kind);
            ++done;
        }
    }
    panes.Memo << QStringLiteral("</body></html>");
    if (progress)
        progress(done, objects);
    return RunOutcome::Done;
}

} // namespace dox
