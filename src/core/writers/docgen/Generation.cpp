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
#include <optional>

namespace dox {

namespace {

// An index-table entry for the page: names become HTML text.  Foreign-key
// values are HTML already.
QString htmlEntry(const QString& entry) {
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
    return unmarkLineBreaks(htmlEscape(definition), QStringLiteral("<br/>"));
}

// A link target for an anchor: unquoted, unless the name holds a character
// that would end an unquoted attribute value.
QString sectionHref(const QString& escapedName) {
    static const QRegularExpression needsQuotes(QStringLiteral("[\\s'=<>`&]"));
    return escapedName.contains(needsQuotes) ? QStringLiteral("\"#%1\"").arg(escapedName)
                                             : QLatin1Char('#') + escapedName;
}

} // namespace

void PageLinks::setObjects(const QStringList& objects) {
    m_objects.clear();
    for (const QString& o : objects)
        m_objects.insert(o.toCaseFolded(), o);
}

QString PageLinks::sectionOf(const QString& name) const {
    return m_objects.isEmpty() ? name : m_objects.value(name.toCaseFolded());
}

QString PageLinks::object(const ObjectRef& to, const QString& html) const {
    if (!to.schema.isEmpty() && to.schema.compare(m_schema, Qt::CaseInsensitive) != 0)
        return html; // the page has no section for another schema's object
    const QString section = sectionOf(to.parent.isEmpty() ? to.name : to.parent);
    return section.isEmpty() ? html
                             : QStringLiteral("<a href=%1>%2</a>").arg(sectionHref(htmlEscape(section)), html);
}

QString PageLinks::mark(const QString& name) const {
    const QString section = sectionOf(name);
    return section.isEmpty() ? name : QStringLiteral("<a href=\"#%1\">%2</a>").arg(section, name);
}

QString databaseTitle(const QString& databaseField) {
    QString name = databaseField;
    const int folder = qMax(qMax(name.lastIndexOf(QLatin1Char('\\')), name.lastIndexOf(QLatin1Char(':'))),
                            name.lastIndexOf(QLatin1Char('/')));
    name = name.mid(folder + 1);
    const int dot = name.lastIndexOf(QLatin1Char('.'));
    return dot >= 0 ? name.left(dot) : name;
}

QString presetFileName(const QString& databaseField, const QString& extension) {
    return databaseField.isEmpty() ? QString() : databaseTitle(databaseField) + extension;
}

Documenter::Documenter(Catalogue& catalogue, Session& session, const DescFile* tmp,
                       RunSettings settings, Panes& panes)
    : m_catalogue(catalogue), m_session(session), m_tmp(tmp), m_settings(std::move(settings)),
      m_panes(panes) {
    m_settings.property = descriptionPropertyOr(m_settings.property);
    m_pageLinks.setSchema(m_settings.schema);
}

DocumentedObject Documenter::read(const QString& name, int kind) {
    return readDocumentedObject(m_catalogue, m_settings.schema, name, kind, m_settings.property,
                                m_settings.includeDetails, m_tmp);
}

void Documenter::DocumentTable(const QString& name, int kind) { DocumentTable(read(name, kind)); }

void Documenter::DocumentRoutine(const QString& name, int kind) { DocumentRoutine(read(name, kind)); }

void Documenter::DocumentTable(const DocumentedObject& o) {
    const QString& schema = m_settings.schema;
    const QString& name = o.name;
    const int kind = o.kind;
    Panes& p = m_panes;

    // Key, unique and foreign-key columns, and the index entries.
    const QStringList& kl = o.keyColumns;
    QStringList il, fl, ilx;
    const QString kind_ = kindCaption(o);
    for (const IndexRow& idx : o.indexes) {
        if (idx.INDEX_TYPE == codes::IndexUnique)
            il += idx.fields;
        const QChar letter = idx.INDEX_TYPE == codes::IndexPrimaryKey ? QLatin1Char('P')
                             : idx.INDEX_TYPE == codes::IndexUnique   ? QLatin1Char('U')
                                                                      : QLatin1Char('N');
        ilx << letter + idx.INDEX_NAME + QLatin1Char('=') + idx.fields.join(QLatin1Char(','));
    }
    for (const ForeignKeyRow& fk : o.foreignKeys) {
        // A table of this schema is linked as its section is spelt, or named
        // when the page has no section for it; one of another schema is a
        // reference, named with its schema.
        const QString target =
            fk.PKEY_SCHEMA_NAME.isEmpty()
                ? m_links->object(ObjectRef{QString(), fk.PKEY_TABLE_NAME, QStringLiteral("U"), {}},
                                  htmlEscape(fk.PKEY_TABLE_NAME))
                : referenceHtml(ObjectRef{fk.PKEY_SCHEMA_NAME, fk.PKEY_TABLE_NAME, QStringLiteral("U"), {}});
        QString links;
        for (const ForeignKeyField& f : fk.fields) {
            if (fk.declared) // a column is marked for the database's keys
                fl << f.COLUMN_NAME;
            links += QStringLiteral("%1->%2.%3<br/>")
                         .arg(htmlEscape(f.COLUMN_NAME), target, htmlEscape(f.PKEY_COLUMN_NAME));
        }
        links.chop(5);
        ilx << QLatin1Char('F') + relationName(fk) + QLatin1Char('=') + links;
    }

    const QString description = objectDescription(m_tmp, m_session.dl, name);
    const QList<ColumnRow>& columns = o.columns;
    const QString title = QStringLiteral("%1 - %2.%3").arg(kind_, schema, name);

    // The bare name anchors the section for links and scrolls.
    p.Memo << QStringLiteral("<a name=\"%1\"></a>").arg(htmlEscape(name));
    WriteFieldTableHeader(p.Memo, htmlEscape(title), QStringLiteral("(%1)").arg(columns.size()),
                          descriptionHtml(description),
                          descriptionHtml(ReadDesc(m_tmp, name, QStringLiteral("_Note"))),
                          descriptionHtml(ReadDesc(m_tmp, name, QStringLiteral("_Scope"))));
    WriteDescSection(p.Template, name, description, m_tmp, m_settings.tickDocumented);

    const QString database = databaseTitle(m_settings.database);
    TableCode code{p.pascal};
    WriteRecordType(p.Code, p.pascal, database, name, columns);
    WriteInterfaceHead(p.Code, p.pascal, database, name);
    WriteTableStatements(p.SQL, code, schema, name, columns, ilx);
    p.SQL << QString();
    const QString levelType = propertyLevelType(kind, kind_);
    const QString& property = m_settings.property;
    if (!description.isEmpty())
        p.SQL << descriptionScriptLine(property, description, schema, levelType, name);

    // The table's column descriptions are asked once, when the file and the
    // cache leave one open; defaults every run.
    const std::optional<ObjectDetails> details = resolvedDetails(o);
    const DescriptionMap& defaults = o.defaults;
    const QStringList members = pascalMemberNames(columns);
    for (int i = 0; i < columns.size(); ++i) {
        const ColumnRow& c = columns.at(i);
        const QString columnDescription = memberDescription(
            m_tmp, m_session.dl, m_session.FDA, name, c.COLUMN_NAME,
            [&] { return o.columnDescriptions().value(c.COLUMN_NAME); });
        const bool notNull = !(c.COLUMN_ATTRIBUTES & codes::AttrAllowsNull);
        WriteFieldRow(p.Memo, kl.contains(c.COLUMN_NAME, Qt::CaseInsensitive),
                      fl.contains(c.COLUMN_NAME, Qt::CaseInsensitive),
                      il.contains(c.COLUMN_NAME, Qt::CaseInsensitive), notNull,
                      htmlEscape(c.COLUMN_NAME), htmlEscape(columnTypeText(c)),
                      formatDefault(defaults.value(c.COLUMN_NAME)),
                      descriptionHtml(columnDescription), i == columns.size() - 1);
        WriteColumnAccessors(p.Code, code, members.at(i), pascalType(c.COLUMN_DATATYPE));
        p.Template << memberLine(c.COLUMN_NAME, columnDescription);
        if (!columnDescription.isEmpty())
            p.SQL << descriptionScriptLine(property, columnDescription, schema, levelType, name,
                                           QStringLiteral("column"), c.COLUMN_NAME);
    }
    if (columns.isEmpty())
        p.Memo << QStringLiteral("</table>");
    if (details)
        describeDetails(name, *details, levelType, p.SQL);
    p.SQL << QString();
    WriteInterfaceTail(p.Code, code);
    WriteNeighbourhood(name);
    if (!ilx.isEmpty() && m_settings.includeIndices) {
        QStringList entries;
        for (const QString& e : ilx)
            entries << htmlEntry(e);
        WriteIndexTable(p.Memo, entries);
    }
    if (details)
        WriteObjectDetails(p.Memo, *details, [this](const ObjectRef& r) { return referenceHtml(r); },
                           [this](const QString& text) { return descriptionHtml(text); });
    WriteFindings(name);
    WriteFooterBlock(p.Memo, descriptionHtml(ReadDesc(m_tmp, name, QStringLiteral("_FootNote"))));
    p.Template << QString();
}


void Documenter::DocumentRoutine(const DocumentedObject& o) {
    const QString& schema = m_settings.schema;
    const QString& name = o.name;
    const int kind = o.kind;
    Panes& p = m_panes;
    const QString description = objectDescription(m_tmp, m_session.dl, name);
    WriteDescSection(p.Template, name, description, m_tmp, m_settings.tickDocumented);
    QStringList scripts; // written after the call code
    const QString kind_ = kindCaption(o);
    const QString levelType = propertyLevelType(kind, kind_);
    const QString& property = m_settings.property;
    if (!description.isEmpty())
        scripts << descriptionScriptLine(property, description, schema, levelType, name);

    const QList<ArgumentRow>& args = o.arguments;
    const QString title = QStringLiteral("%1 - %2.%3").arg(kind_, schema, name);
    p.Memo << QStringLiteral("<a name=\"%1\"></a>").arg(htmlEscape(name));
    WriteParamTableHeader(p.Memo, htmlEscape(title), QStringLiteral("(%1)").arg(args.size()),
                          descriptionHtml(description),
                          descriptionHtml(ReadDesc(m_tmp, name, QStringLiteral("_Note"))),
                          descriptionHtml(ReadDesc(m_tmp, name, QStringLiteral("_Scope"))));

    RoutineCall call(p.Code, p.pascal, p.SQL, schema, name, kind);
    for (int i = 0; i < args.size(); ++i) {
        const ArgumentRow& a = args.at(i);
        const QString type = argumentTypeText(a);
        const bool integer = a.PARAM_DATATYPE >= codes::TypeInt8 && a.PARAM_DATATYPE <= codes::TypeUInt64;
        call.argument(a.PARAM_NAME, type, integer ? QStringLiteral("%d") : QStringLiteral("%s"),
                      a.PARAM_TYPE);
        const QString parameterDescription = memberDescription(
            m_tmp, m_session.dl, m_session.FDA, name, a.PARAM_NAME,
            [&] { return o.parameterDescriptions().value(a.PARAM_POSITION - 1); });
        WriteParamRow(p.Memo, directionText(a.PARAM_TYPE), htmlEscape(a.PARAM_NAME),
                      htmlEscape(type), descriptionHtml(parameterDescription), a.PARAM_ATTRIBUTES,
                      i == args.size() - 1);
        p.Template << memberLine(a.PARAM_NAME, parameterDescription);
        if (!parameterDescription.isEmpty())
            scripts << descriptionScriptLine(property, parameterDescription, schema, levelType,
                                             name, QStringLiteral("parameter"), a.PARAM_NAME);
    }
    if (args.isEmpty())
        p.Memo << QStringLiteral("</table>");
    if (const std::optional<ObjectDetails> details = resolvedDetails(o))
        WriteObjectDetails(p.Memo, *details, [this](const ObjectRef& r) { return referenceHtml(r); },
                           [this](const QString& text) { return descriptionHtml(text); });
    call.close();
    p.SQL << QString();
    p.SQL += scripts;
    p.SQL << QString();
    WriteFindings(name);
    WriteFooterBlock(p.Memo, descriptionHtml(ReadDesc(m_tmp, name, QStringLiteral("_FootNote"))));
    p.Template << QString();
}

void Documenter::WriteDiagram(const QStringList& tables, const QStringList& views) {
    if (!m_settings.includeDiagram)
        return;
    QList<DiagramObject> objects;
    QList<DiagramKey> keys;
    readDiagram(m_catalogue, m_settings.schema, tables, views, objects, keys, m_tmp);
    m_colours = diagramColours(m_session.sl);
    const DiagramColours& colours = m_colours;
    if (objects.size() > kWholeDiagramUpTo) {
        m_panes.Diagram = renderOverview(objects, keys, colours, kOverviewGroups, m_links->diagramTargets());
        m_neighbourhoods = neighbourhoods(objects, keys);
        for (const DiagramObject& o : objects)
            m_documented.insert(o.name.toCaseFolded());
    } else {
        m_panes.Diagram = renderDiagram(objects, keys, colours, m_links->diagramTargets());
    }
    m_panes.Memo << QStringLiteral("<h3 class=\"\">Diagram</h3>")
                 << QStringLiteral("<style>@media print { svg { max-width: 100%; height: auto; } }</style>");
    m_panes.Memo += m_panes.Diagram.split(QLatin1Char('\n'));
    m_panes.Memo << QString();
}

void Documenter::WriteNeighbourhood(const QString& name) {
    const auto around = m_neighbourhoods.constFind(name.toCaseFolded());
    if (around == m_neighbourhoods.constEnd())
        return;
    m_panes.Memo += neighbourhoodSvg(name, *around, m_documented, m_colours, kNeighboursASide,
                                     m_links->diagramTargets())
                        .split(QLatin1Char('\n'));
}

void Documenter::WriteFindings(const QString& name) {
    const QList<QStringList> rows = m_settings.findings.value(name.toCaseFolded());
    if (rows.isEmpty())
        return;
    QList<QStringList> cells;
    for (const QStringList& row : rows) {
        QStringList escaped;
        for (const QString& cell : row)
            escaped << (cell.isEmpty() ? QStringLiteral("&nbsp;") : htmlEscape(cell));
        cells << escaped;
    }
    WriteDetailTable(m_panes.Memo, QStringLiteral("Findings"),
                     {{150, QStringLiteral("Member")}, {60, QStringLiteral("Severity")},
                      {150, QStringLiteral("Rule")}, {0, QStringLiteral("Finding")}},
                     cells);
}

std::optional<ObjectDetails> Documenter::resolvedDetails(const DocumentedObject& o) {
    if (!m_settings.includeDetails)
        return std::nullopt;
    std::optional<ObjectDetails> details = o.details;
    if (!details)
        return details;
    const QString& name = o.name;
    const auto resolve = [&](const QString& member, QString& description) {
        const QString fromDatabase = description;
        description = memberDescription(m_tmp, m_session.dl, m_session.FDA, name, member,
                                        [&] { return fromDatabase; });
    };
    for (TriggerDetail& t : details->triggers)
        resolve(t.name, t.description);
    for (CheckDetail& c : details->checks)
        resolve(c.name, c.description);
    for (IndexDetail& x : details->indexes)
        if (x.uniqueConstraint)
            resolve(x.name, x.description);
    return details;
}

void Documenter::describeDetails(const QString& name, const ObjectDetails& details,
                                 const QString& levelType, QStringList& scripts) {
    const auto describe = [&](const QString& memberType, const QString& member,
                              const QString& description) {
        m_panes.Template << memberLine(member, description);
        if (!description.isEmpty())
            scripts << descriptionScriptLine(m_settings.property, description, m_settings.schema,
                                             levelType, name, memberType, member);
    };
    for (const TriggerDetail& t : details.triggers)
        describe(QStringLiteral("trigger"), t.name, t.description);
    for (const CheckDetail& c : details.checks)
        describe(QStringLiteral("constraint"), c.name, c.description);
    for (const IndexDetail& x : details.indexes)
        if (x.uniqueConstraint)
            describe(QStringLiteral("constraint"), x.name, x.description);
}

QString Documenter::descriptionHtml(const QString& text) const {
    return FormatDescription(text, m_links->marks());
}

QString Documenter::referenceHtml(const ObjectRef& ref) const {
    return m_links->object(ref, htmlEscape(ref.schema + QLatin1Char('.') + ref.name));
}

void Documenter::beginBatch(const QStringList& objects) {
    m_pageLinks.setObjects(objects);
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
        nodes += 1 + c.children.size();
        checked += c.state == Checked;
        for (const TreeObject& o : c.children)
            checked += o.state == Checked;
    }
    if (nodes <= 4)
        return RunOutcome::NothingInTree;
    return checked == 0 ? RunOutcome::NothingChecked : RunOutcome::Done;
}

void PaneTexts::take(Panes& panes) {
    Memo.take(panes.Memo);
    Template.take(panes.Template);
    Code.take(panes.Code);
    SQL.take(panes.SQL);
}

QList<QByteArray> PaneTexts::release() {
    return {Memo.release(), Template.release(), Code.release(), SQL.release()};
}

RunOutcome runGeneration(const ObjectTree& tree, Documenter& documenter, Session& session,
                         Panes& panes, const std::function<void(int, int)>& progress) {
    return runGeneration(tree, documenter, session, panes, progress, {});
}

RunOutcome runGeneration(const ObjectTree& tree, Documenter& documenter, Session& session,
                         Panes& panes, const std::function<void(int, int)>& progress,
                         const std::function<void(const TreeObject&)>& starting) {
    const RunOutcome outcome = checkRun(tree);
    if (outcome != RunOutcome::Done)
        return outcome;
    QStringList checked;
    for (const TreeCategory& c : tree.categories)
        for (const TreeObject& o : c.children)
            if (o.state == Checked)
                checked << o.caption;
    const int objects = checked.size();
    documenter.beginBatch(checked);
    struct EndBatch { // also when a documenter fails
        Documenter& d;
        ~EndBatch() { d.endBatch(); }
    } endBatch{documenter};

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
    documenter.WriteDiagram(tables, views);

    int done = 0;
    for (const char* caption : {"Tables", "Views", "Stored Procedures", "Functions"}) {
        const auto category = tree.FindCategoryNode(QLatin1String(caption), true);
        if (!category)
            continue;
        for (const TreeObject& o : tree.categories.at(category->category).children) {
            if (o.state != Checked)
                continue;
            if (progress)
                progress(done, objects);
            if (starting)
                starting(o);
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
