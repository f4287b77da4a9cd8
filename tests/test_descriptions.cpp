/*
 * Tests the description file, the description cache and the object tree built from them. Most
 * tests write a small ini or JSON file into a temporary folder, open it through the same calls the
 * program uses, and compare what comes back with literal text; sampleTree, and the relation tests
 * for their schema, read the sample shop instead. The tree tests chain the parts: a snapshot
 * catalogue gives the objects, the description file gives texts and check marks, buildObjectTree
 * joins them, and the cache collects the texts found on the way. Where a slot has a twin ending in
 * _data, QTest runs it once per row, and the row holds both input and expected result.
 */
#include "catalogue/DescriptionFile.h"
#include "catalogue/DescriptionFileEdit.h"
#include "catalogue/DescriptionInventory.h"
#include "catalogue/ObjectTree.h"
#include "catalogue/VirtualRelations.h"
#include "db/SnapshotCatalogue.h"

#include <QTemporaryDir>
#include <QTest>

using namespace dox;

namespace {

// DOXTERA_SOURCE_DIR has to be a string literal set by the build, since it is joined to the rest
// of the path at compile time. The tests can then run from whatever working folder.
const QString kShop = QStringLiteral(DOXTERA_SOURCE_DIR "/samples/shop.json");
const QString kShopIni = QStringLiteral(DOXTERA_SOURCE_DIR "/samples/shop.ini");

// Hands the path back so that a call can stand inside the call that opens the file. The QFile
// closes, and so flushes, when the function returns, which is why a reader opened right after sees
// the whole content. An existing file is replaced, and externalEditSeen relies on that.
QString writeFile(const QString& path, const QByteArray& content) {
    QFile f(path);
    f.open(QIODevice::WriteOnly | QIODevice::Truncate);
    f.write(content);
    return path;
}

// Captions in the order of the children, so a comparison checks the sorting as well as the names.
QStringList captions(const TreeCategory& c) {
    QStringList out;
    for (const TreeObject& o : c.children)
        out << o.caption;
    return out;
}

// A catalogue of one schema with the given objects, as a snapshot file.
QString oneSchema(const QTemporaryDir& dir, const QByteArray& schemaJson) {
    // The file name is fixed, so a second call with the same folder would replace the first
    // catalogue. The caller keeps the QTemporaryDir alive while the catalogue is in use, as the
    // folder goes away with it.
    return writeFile(dir.filePath(QStringLiteral("one.json")),
                     R"({"format":"doxtera-catalogue","version":1,"schemas":[)" + schemaJson + "]}");
}

} // namespace

// QTest calls the private slots by itself, and a new slot needs no registration beyond its
// declaration here. The slots share no members: each sets up its own folder, file, tree and cache,
// so their order does not matter.
class TestDescriptions : public QObject {
    Q_OBJECT
private slots:
    // Relations a team keeps in the description file: read against the
    // schema, spelt as the database spells the columns, and what cannot
    // stand said, not drawn.
    void virtualRelations_data() {
        // The samples' own schema is the base for these rows: schema and object must exist there,
        // and line is the single relation put into the object's section. Rows that succeed and
        // rows that fail share the read column; virtualRelations tells them apart by whether a
        // relation was added.
        QTest::addColumn<QString>("schema");
        QTest::addColumn<QString>("object");
        QTest::addColumn<QString>("line");
        QTest::addColumn<QString>("read"); // the relation as "col>col,… @ schema.object", or the fault
        // Nothing stands before the dot in ".Regions" because a target in the object's own schema
        // is kept with an empty schema name.
        QTest::newRow("one column") << "sales" << "Orders" << "_Relation.OrderRegion=Region -> Regions(Code)"
                                    << "Region>Code @ .Regions";
        // Prefix, column, schema and target column are all written in another case here. The
        // result takes the catalogue's spelling, and SALES, being the object's own schema, is
        // reduced to the empty name just as if it had been left out.
        QTest::newRow("case as the database spells it")
            << "sales" << "Orders" << "_relation.r=region -> SALES.Regions(code)" << "Region>Code @ .Regions";
        // Brackets are what let a name contain a dot: without them Note.Text could not be told
        // from a qualified name. The part of the key after the prefix may hold a blank, and a
        // target in a different schema keeps its schema name.
        QTest::newRow("another schema, names in brackets")
            << "dbo" << "Order Notes" << "_Relation.Note region=[Note.Text] -> sales.[Regions](Name)"
            << "Note.Text>Name @ sales.Regions";
        // Columns pair by position, first with first and second with second; blanks after the
        // commas do not count.
        QTest::newRow("two columns") << "dbo" << "OrderLines"
                                     << "_Relation.Lines=ProductCode, Variant -> Products(Code, Variant)"
                                     << "ProductCode>Code,Variant>Variant @ .Products";
        QTest::newRow("no arrow") << "sales" << "Orders" << "_Relation.r=Region Regions(Code)"
                                  << "expected \"column, … -> object(column, …)\"";
        QTest::newRow("no columns of the target") << "sales" << "Orders" << "_Relation.r=Region -> Regions"
                                                  << "expected \"column, … -> object(column, …)\"";
        // A bracket that is not closed makes the whole line unreadable and gives the same message
        // as a missing arrow, rather than a column called "[Region".
        QTest::newRow("an open bracket") << "sales" << "Orders" << "_Relation.r=[Region -> Regions(Code)"
                                         << "expected \"column, … -> object(column, …)\"";
        // The counts are compared before a relation is made: one column on the left, two on the
        // right, and the message names both numbers.
        QTest::newRow("columns do not pair") << "sales" << "Orders" << "_Relation.r=Region -> Regions(Code, Name)"
                                             << "1 column(s) refer to 2";
        QTest::newRow("no such column") << "sales" << "Orders" << "_Relation.r=Regio -> Regions(Code)"
                                        << "Orders has no column Regio";
        QTest::newRow("no such target column") << "sales" << "Orders" << "_Relation.r=Region -> Regions(Cod)"
                                               << "Regions has no column Cod";
        // A target without a schema is looked up in the schema of the object that holds the line,
        // so the message says sales.Nowhere although the line only says Nowhere.
        QTest::newRow("no such object") << "sales" << "Orders" << "_Relation.r=Region -> Nowhere(Code)"
                                        << "there is no object sales.Nowhere";
        // Regions exists in sales, as the rows above show, but a schema that is written out is
        // taken at its word and no other one is tried.
        QTest::newRow("not in that schema") << "sales" << "Orders" << "_Relation.r=Region -> dbo.Regions(Code)"
                                            << "there is no object dbo.Regions";
    }
    void virtualRelations() {
        QFETCH(QString, schema);
        QFETCH(QString, object);
        QFETCH(QString, line);
        QFETCH(QString, read);
        QTemporaryDir dir;
        // An ordinary key stands before the relation, so the relation has to be picked out of a
        // section that holds other things too.
        const QString path = writeFile(dir.filePath(QStringLiteral("r.ini")),
                                       QStringLiteral("[%1]\n_Description=kept\n%2\n").arg(object, line).toUtf8());
        const std::unique_ptr<DescFile> file = OpenDescFile(path);
        SnapshotCatalogue c(kShop);
        const QList<ColumnRow> columns = c.columns(schema, object);
        QList<RelationFault> faults;
        const QList<ForeignKeyRow> declared = c.foreignKeys(schema, object);
        // Returns the declared keys followed by the relations of the file, and puts what it
        // rejects into faults. The columns are passed in, already read for this object.
        const QList<ForeignKeyRow> all = objectRelations(c, file.get(), schema, object, columns, &faults);
        QCOMPARE(all.mid(0, declared.size()), declared); // declared first, as they were
        // No relation was added, so the row expects a fault: exactly one, under the key as the
        // line spells it, with the text of the read column. Otherwise the row goes on to the
        // relation itself.
        if (all.size() == declared.size()) {
            QCOMPARE(faults.size(), 1);
            QCOMPARE(faults.first().key, line.left(line.indexOf(QLatin1Char('='))));
            QCOMPARE(faults.first().message, read);
            return;
        }
        QVERIFY(faults.isEmpty());
        QCOMPARE(all.size(), declared.size() + 1);
        const ForeignKeyRow& r = all.last();
        // This flag is what separates a relation from the file from one the database declares; the
        // order in the list is not the only sign.
        QVERIFY(!r.declared);
        QStringList pairs;
        for (const ForeignKeyField& f : r.fields)
            pairs << f.COLUMN_NAME + QLatin1Char('>') + f.PKEY_COLUMN_NAME;
        // Builds the notation of the read column, for example "ProductCode>Code,Variant>Variant @
        // .Products".
        QCOMPARE(pairs.join(QLatin1Char(',')) + QStringLiteral(" @ ") + r.PKEY_SCHEMA_NAME + QLatin1Char('.') +
                     r.PKEY_TABLE_NAME,
                 read);
        // Written back, the line reads as the same relation.
        const QString again = relationLine(r, schema);
        // Split at the first equals sign, which leaves the key on the left and the columns with
        // their target on the right, the two parts parseRelation takes.
        const qsizetype eq = again.indexOf(QLatin1Char('='));
        const auto reread = parseRelation(again.left(eq), again.mid(eq + 1), schema);
        QVERIFY2(reread, qPrintable(again));
        // Compares the whole row, so the names, the pairs, the target schema and the declared flag
        // all have to survive the way out and back. That holds for bracketed names too, as
        // relationLine must put the brackets back where they are needed.
        QCOMPARE(*reread, r);
        // Sync and the orphan search do not take the key for a member.
        QVERIFY(isRelationKey(line.left(line.indexOf(QLatin1Char('=')))));
    }

    // One description file over several schemas: what one schema has is no
    // orphan of another.  Lists: "section" (no such object) or
    // "section.key" (no such member) per schema, ";" between schemas.
    void orphansOfEverySchema_data() {
        QTest::addColumn<QString>("lists");
        QTest::addColumn<QString>("kept");
        // The first schema has no Orders and the second reports nothing, so the second has it: the
        // entry goes and both lists end up empty.
        QTest::newRow("object of another schema") << "Orders;" << ";";
        QTest::newRow("object of none") << "Ghost;Ghost" << "Ghost;Ghost";
        // The first schema has the object but not its member Old, the second lacks the object
        // altogether. The second entry is dropped since the object exists in the first, but Old
        // exists nowhere, so it stays where the object is.
        QTest::newRow("member where the object is, none elsewhere") << "Orders.Old;Orders" << "Orders.Old;";
        // Only the first schema misses Region. The second has Orders with that column and so
        // reports nothing, which is enough to clear the first.
        QTest::newRow("member of the object in another schema") << "Orders.Region;" << ";";
        QTest::newRow("member missing in both") << "Orders.Old;Orders.Old" << "Orders.Old;Orders.Old";
    }
    void orphansOfEverySchema() {
        QFETCH(QString, lists);
        QFETCH(QString, kept);
        QList<QList<OrphanEntry>> schemas;
        // Empty parts are kept here, so "Orders;" makes two schemas, the second with an empty
        // list. Below, empty parts are skipped, or an empty list would turn into one entry without
        // a name.
        for (const QString& list : lists.split(';')) {
            QList<OrphanEntry> entries;
            for (const QString& e : list.split(',', Qt::SkipEmptyParts))
                entries.append({e.section('.', 0, 0), e.section('.', 1), QString(), QString(), QString()});
            schemas << entries;
        }
        // keepOrphansOfEverySchema takes pointers and shortens the lists in place. They are
        // collected only after schemas is complete, because appending to it could move the lists
        // they point to.
        QList<QList<OrphanEntry>*> each;
        for (QList<OrphanEntry>& l : schemas)
            each << &l;
        keepOrphansOfEverySchema(each);
        QStringList out;
        for (const QList<OrphanEntry>& l : schemas) {
            QStringList entries;
            // An entry with an empty key stands for the whole section and is written without a
            // dot, the reverse of how the input was taken apart.
            for (const OrphanEntry& e : l)
                entries << (e.key.isEmpty() ? e.section : e.section + '.' + e.key);
            out << entries.join(',');
        }
        QCOMPARE(out.join(';'), kept);
    }

    // One file, many lookups: the reader's rules.
    void reader_data() {
        QTest::addColumn<QString>("section");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("value");
        QTest::newRow("plain") << "Orders" << "_Description" << "Orders table";
        QTest::newRow("section and key in other case") << "ORDERS" << "_description" << "Orders table";
        // The file holds Id=first and then id=second; keys match without regard to case, so these
        // are one key and the earlier line counts.
        QTest::newRow("first key wins") << "Orders" << "Id" << "first";
        // Late stands only in the second [Orders]. The first section with a name hides later ones
        // completely; their keys are not merged in.
        QTest::newRow("second section never read") << "Orders" << "Late" << "";
        // Blanks around key and value go, the two between a and b stay.
        QTest::newRow("blanks dropped") << "Orders" << "Spaced" << "a  b";
        // The outer blanks are dropped first and the quotes after that, so a pair of quotes is the
        // way to keep blanks at the ends of a value.
        QTest::newRow("double quotes removed") << "Orders" << "Quoted" << " kept blanks ";
        QTest::newRow("single quotes removed") << "Orders" << "Single" << "it";
        QTest::newRow("unpaired quote stays") << "Orders" << "Half" << "\"open";
        // An empty value and a missing key both read as an empty string, so value alone cannot
        // tell them apart.
        QTest::newRow("empty value is absent") << "Orders" << "Empty" << "";
        // The line is split at its first equals sign; the later ones belong to the value.
        QTest::newRow("value with equals signs") << "Orders" << "Expr" << "a=b=c";
        QTest::newRow("comment line") << "Orders" << ";Hidden" << "";
        QTest::newRow("line without equals sign") << "Orders" << "Stray line" << "";
        QTest::newRow("before the first section") << "" << "Loose" << "";
        // As long as the text the reader test writes, 7002 characters, so a fixed buffer or a
        // cut-off in the reader would show.
        QTest::newRow("long value kept whole") << "Long" << "Text" << QString(7002, QLatin1Char('x'));
        // The backslash and the n come back as two characters, and the @@ marks as written: the
        // reader hands over the stored text and interprets neither.
        QTest::newRow("marks stay raw") << "Long" << "Marks" << "a\\nb @@c@@";
    }
    void reader() {
        QFETCH(QString, section);
        QFETCH(QString, key);
        QTemporaryDir dir;
        // One file serves all rows, with CR LF line ends; a reader that left the CR in place would
        // fail on nearly every value.
        const QString path = writeFile(dir.filePath("d.ini"),
            "Loose=before\r\n"
            "[orders]\r\n"
            "  _Description =  Orders table  \r\n"
            "Id=first\r\nid=second\r\n"
            "Spaced =   a  b   \r\n"
            "Quoted=\" kept blanks \"\r\nSingle='it'\r\nHalf=\"open\r\n"
            "Empty=\r\nExpr=a=b=c\r\n;Hidden=x\r\nStray line\r\n"
            "[Long]\r\nText=" + QByteArray(7002, 'x') + "\r\nMarks=a\\nb @@c@@\r\n"
            "[Orders]\r\nLate=never\r\n");
        DescFile file(path);
        QTEST(file.value(section, key), "value");
    }

    void sections() {
        QTemporaryDir dir;
        // A section counts once it has a key line, even one with an empty value. A header followed
        // only by a comment does not count, which is the difference between Empty and
        // OnlyEmptyValue.
        DescFile file(writeFile(dir.filePath("d.ini"),
                                "[Full]\nK=v\n[Empty]\n; nothing\n[OnlyEmptyValue]\n_Note=\n"));
        QVERIFY(file.hasSection(QStringLiteral("full")));
        QVERIFY(!file.hasSection(QStringLiteral("Empty")));
        QVERIFY(file.hasSection(QStringLiteral("OnlyEmptyValue")));
        QVERIFY(!file.hasSection(QStringLiteral("Missing")));
    }

    // An edit saved by another editor is seen by the next lookup; a file
    // that can no longer be read has no sections.
    void externalEditSeen() {
        QTemporaryDir dir;
        const QString path = writeFile(dir.filePath("d.ini"), "[T]\n_Description=old\n");
        // The same object is used to the end of the test; it is not opened again after either
        // change, so the lookups themselves must notice them.
        auto file = OpenDescFile(path);
        QVERIFY(file);
        QCOMPARE(ReadDesc(file.get(), "T", "_Description"), QStringLiteral("old"));
        writeFile(path, "[T]\n_Description=new text\n");
        QCOMPARE(ReadDesc(file.get(), "T", "_Description"), QStringLiteral("new text"));
        QFile::remove(path);
        // Once the file is gone the caller's default comes back, not the text read before.
        QCOMPARE(ReadDesc(file.get(), "T", "_Description", "dflt"), QStringLiteral("dflt"));
        QVERIFY(!file->hasSection(QStringLiteral("T")));
    }

    void openAndDefaults() {
        QTemporaryDir dir;
        QVERIFY(!OpenDescFile(dir.filePath("missing.ini")));
        QVERIFY(!OpenDescFile(QString()));
        QVERIFY(!OpenDescFile(dir.path())); // a folder is no file
        // ReadDesc accepts a null file and answers with the default, so callers need no check of
        // their own when no description file is open.
        QCOMPARE(ReadDesc(nullptr, "T", "_Checked", "0"), QStringLiteral("0"));
        const QString path = writeFile(dir.filePath("d.ini"), "[T]\n_Checked=\n");
        // The path with a leading blank names another file, which does not exist; trimming it
        // would wrongly open d.ini.
        QVERIFY(!OpenDescFile(QLatin1Char(' ') + path)); // the field is taken as it is
        auto file = OpenDescFile(path);
        // The key is there but empty, and the default applies just as for a missing key.
        QCOMPARE(ReadDesc(file.get(), "T", "_Checked", "0"), QStringLiteral("0"));
    }

    // A section as a run writes it keeps what the open file holds for the
    // object besides its description; without a file (or a section) the
    // values are empty and the box unticked.
    void writeSection() {
        // The list starts with a line of its own to show that WriteDescSection appends and leaves
        // earlier lines alone.
        QStringList lines{"before"};
        WriteDescSection(lines, QStringLiteral("Orders"), QStringLiteral("a\\nb"));
        QCOMPARE(lines, (QStringList{"before", "[Orders]", "_Description=a\\nb", "_Note=", "_Scope=",
                                     "_FootNote=", "_Checked=0"}));
        QTemporaryDir dir;
        // The section is [orders] while the call below asks for Orders: the old values are found
        // in any case, but the header is written as the caller spells it.
        auto file = OpenDescFile(writeFile(dir.filePath("d.ini"),
                                           "[orders]\n_Note=Keep <b>this</b>\n_Scope=Sales\n"
                                           "_FootNote=See also\\nthat\n_Checked=1\n"
                                           "_Relation.Who=CustomerId -> Customers(Id)\n"));
        lines.clear();
        WriteDescSection(lines, QStringLiteral("Orders"), QStringLiteral("d"), file.get());
        // The file is open but has no such section, so this one gets empty values and no relation
        // lines; nothing carries over from Orders.
        WriteDescSection(lines, QStringLiteral("Other"), QString(), file.get());
        // The team's relations go along, so saving the pane keeps them.
        QCOMPARE(lines, (QStringList{"[Orders]", "_Description=d", "_Note=Keep <b>this</b>",
                                     "_Scope=Sales", "_FootNote=See also\\nthat", "_Checked=1",
                                     "_Relation.Who=CustomerId -> Customers(Id)",
                                     "[Other]", "_Description=", "_Note=", "_Scope=", "_FootNote=",
                                     "_Checked=0"}));
    }

    // File before cache before database; found descriptions join the cache,
    // missing ones are asked again.
    void lookupOrder() {
        QTemporaryDir dir;
        auto file = OpenDescFile(writeFile(dir.filePath("d.ini"),
                                           "[Orders]\n_Description=from file\nTotal=file total\n"));
        // Lines have the form name=text, with object.member for members. ORDERS repeats the first
        // name in another case, and the earlier line must win.
        DescriptionCache dl{"Orders=from cache", "customers=cached customer", "Orders.Id=cached id",
                            "ORDERS=shadowed"};
        QCOMPARE(objectDescription(file.get(), dl, "orders"), QStringLiteral("from file"));
        // The file has no section for Customers, so the search goes on to the cache, where the
        // name is written in lower case.
        QCOMPARE(objectDescription(file.get(), dl, "Customers"), QStringLiteral("cached customer"));
        QCOMPARE(objectDescription(nullptr, dl, "Orders"), QStringLiteral("from cache"));
        QCOMPARE(objectDescription(file.get(), dl, "Nothing"), QString());

        int asked = 0;
        auto database = [&](const QString& answer) {
            return [&asked, answer] {
                ++asked;
                return answer;
            };
        };
        QCOMPARE(memberDescription(file.get(), dl, true, "Orders", "Total", database("db")),
                 QStringLiteral("file total"));
        // The file section has no Id, the cache has Orders.Id; ID finds it without regard to case
        // and the database is left alone.
        QCOMPARE(memberDescription(file.get(), dl, true, "Orders", "ID", database("db")),
                 QStringLiteral("cached id"));
        QCOMPARE(asked, 0);
        QCOMPARE(memberDescription(file.get(), dl, true, "Orders", "Status", database("db status")),
                 QStringLiteral("db status"));
        QCOMPARE(dl.lines().last(), QStringLiteral("Orders.Status=db status"));
        // The database would now answer "other", but the text stored by the call before is used,
        // and asked stays at 1.
        QCOMPARE(memberDescription(file.get(), dl, true, "Orders", "Status", database("other")),
                 QStringLiteral("db status"));
        QCOMPARE(asked, 1);
        // Nothing found: nothing cached, asked again next time.
        const int size = dl.size();
        memberDescription(file.get(), dl, true, "Orders", "Note", database(QString()));
        memberDescription(file.get(), dl, true, "Orders", "Note", database(QString()));
        // One query for Status and two for Note, since an empty answer is not remembered.
        QCOMPARE(asked, 3);
        QCOMPARE(dl.size(), size);
        // Before a connection the database is not asked, nor the cache.
        QCOMPARE(memberDescription(file.get(), dl, false, "Orders", "ID", database("db")), QString());
        // The last call used a member that the cache does hold, and yet got an empty text: with
        // false, only the file is searched.
        QCOMPARE(asked, 3);
    }

    void emptySchema() {
        QTemporaryDir dir;
        SnapshotCatalogue c(oneSchema(dir, R"({"name":"empty"})"));
        ObjectTree tree;
        DescriptionCache dl;
        buildObjectTree(c, TreeSource{QStringLiteral("empty")}, dl, tree);
        QCOMPARE(tree.categories.size(), 4);
        // The captions end with a blank after the count. It is part of the text, and an exact
        // search has to include it, as findNodes shows.
        const QStringList expected{"Tables (0) ", "Views (0) ", "Stored Procedures (0) ",
                                   "Functions (0) "};
        for (int i = 0; i < 4; ++i) {
            QCOMPARE(tree.categories.at(i).caption, expected.at(i));
            // The kind of a category equals its place in the list, so tables, views, procedures
            // and functions are 0 to 3 here.
            QCOMPARE(tree.categories.at(i).kind, i);
            QCOMPARE(tree.categories.at(i).state, int(NoBox));
        }
        // Space on an empty category gives it an empty box, nothing else.
        tree.ToggleNodeCheck(NodeRef{1, -1});
        // The child index -1 in a NodeRef means the category itself. A category without objects
        // starts with no box at all, which is a state apart from Unchecked.
        QCOMPARE(tree.categories.at(1).state, int(Unchecked));
        QCOMPARE(tree.categories.at(0).state, int(NoBox));
        // An empty reference, as when no node is selected, has to be accepted without effect.
        tree.ToggleNodeCheck(std::nullopt);
        QCOMPARE(ObjectTree().FindCategoryNode(QStringLiteral("Views"), true), std::nullopt);
    }

    // The sample with its description file: order, check marks, the cache.
    void sampleTree() {
        SnapshotCatalogue c(kShop);
        auto file = OpenDescFile(kShopIni);
        ObjectTree tree;
        DescriptionCache dl;
        buildObjectTree(c, TreeSource{QStringLiteral("dbo"), QStringLiteral("MS_Description"),
                                      file.get(), true},
                        dl, tree);
        QCOMPARE(tree.categories.at(0).caption, QStringLiteral("Tables (7) "));
        // Sorted by name; the blank in "Order Notes" puts it before "OrderLines". The indexes used
        // for the states below count in this order.
        QCOMPARE(captions(tree.categories.at(0)),
                 (QStringList{"AuditLog", "Clients", "Customers", "Order Notes", "OrderLines",
                              "Orders", "Products"}));
        // Procedures sorted, functions in the server's order.
        QCOMPARE(captions(tree.categories.at(2)), (QStringList{"AddOrder", "GetOrders"}));
        QCOMPARE(captions(tree.categories.at(3)), (QStringList{"CustomerBalance", "OrdersOfCustomer"}));
        QCOMPARE(tree.state({0, 2}), int(Checked));     // Customers: 1
        QCOMPARE(tree.state({0, 4}), int(Unchecked));   // OrderLines: 0
        QCOMPARE(tree.state({1, 1}), int(Checked));     // vOrderTotals: yes
        QCOMPARE(tree.state({0, 0}), int(Unchecked));   // AuditLog: no section
        // A category is checked as soon as one of its objects is; AuditLog and OrderLines are not,
        // yet Tables is.
        QCOMPARE(tree.state({0, -1}), int(Checked));
        QCOMPARE(tree.state({3, -1}), int(Unchecked));
        // The cache was empty before the build, so this text got there while the tree was made. A
        // line break is stored as a backslash and an n, which keeps each entry on one line.
        QVERIFY(dl.lines().contains(QStringLiteral("Clients=Synonym for @@Customers@@ kept for old reports.")));
        QVERIFY(dl.lines().contains(QStringLiteral("Customers=Customers of the shop.\\nOne row per buyer; see @@Orders@@.")));
        // Tied to the two sample files: a description added to them or taken out can change this
        // number.
        QCOMPARE(dl.size(), 13);
    }

    void checkValues_data() {
        QTest::addColumn<QByteArray>("line");
        QTest::addColumn<int>("state");
        // The rows fix how _Checked is read: 1, yes and x tick the box, while 0, an empty value
        // and a missing key leave it unticked.
        QTest::newRow("1") << QByteArray("_Checked=1") << int(Checked);
        QTest::newRow("yes") << QByteArray("_Checked=yes") << int(Checked);
        QTest::newRow("x") << QByteArray("_Checked=x") << int(Checked);
        QTest::newRow("0") << QByteArray("_Checked=0") << int(Unchecked);
        QTest::newRow("empty") << QByteArray("_Checked=") << int(Unchecked);
        QTest::newRow("missing") << QByteArray("_Note=n") << int(Unchecked);
    }
    void checkValues() {
        QFETCH(QByteArray, line);
        QTemporaryDir dir;
        SnapshotCatalogue c(oneSchema(dir, R"({"name":"s","tables":[{"name":"T"}]})"));
        auto file = OpenDescFile(writeFile(dir.filePath("d.ini"), "[T]\n" + line + "\n"));
        ObjectTree tree;
        DescriptionCache dl;
        buildObjectTree(c, TreeSource{QStringLiteral("s"), QStringLiteral("MS_Description"), file.get()},
                        dl, tree);
        QTEST(tree.state({0, 0}), "state");
        // The table is the only one, so its category has to show the same state.
        QTEST(tree.state({0, -1}), "state");
    }

    void toggling() {
        QTemporaryDir dir;
        SnapshotCatalogue c(oneSchema(dir, R"({"name":"s","tables":[{"name":"A"},{"name":"B"}],
            "views":[{"name":"V"}]})"));
        ObjectTree tree;
        DescriptionCache dl;
        buildObjectTree(c, TreeSource{QStringLiteral("s")}, dl, tree);
        QCOMPARE(tree.state({0, -1}), int(Unchecked));
        // Ticks B alone, and the category follows. Then A goes on and B off, which leaves one
        // tick, and only when A goes off too is the category unticked.
        tree.ToggleNodeCheck(NodeRef{0, 1});
        QCOMPARE(tree.state({0, -1}), int(Checked));
        tree.ToggleNodeCheck(NodeRef{0, 0});
        tree.ToggleNodeCheck(NodeRef{0, 1});
        QCOMPARE(tree.state({0, -1}), int(Checked)); // A still checked
        tree.ToggleNodeCheck(NodeRef{0, 0});
        QCOMPARE(tree.state({0, -1}), int(Unchecked)); // the last one unchecked
        tree.ToggleNodeCheck(NodeRef{0, -1});           // the category checks all
        QCOMPARE(tree.state({0, 0}), int(Checked));
        QCOMPARE(tree.state({0, 1}), int(Checked));
        // The tick on Tables stops at its own objects; the view is not touched.
        QCOMPARE(tree.state({1, 0}), int(Unchecked));
        tree.ToggleNodeCheck(NodeRef{0, -1});
        QCOMPARE(tree.state({0, 1}), int(Unchecked));
    }

    void findNodes_data() {
        QTest::addColumn<QString>("caption");
        QTest::addColumn<bool>("prefix");
        QTest::addColumn<int>("category");
        QTest::addColumn<int>("child");
        // The table ViewsArchive lies in an earlier category and also begins with "Views". A
        // prefix search must pass it over and return the category, child -1.
        QTest::newRow("prefix past ViewsArchive") << "Views" << true << 1 << -1;
        QTest::newRow("prefix, lower case") << "stored procedures" << true << 2 << -1;
        QTest::newRow("exact object, other case") << "viewsarchive" << false << 0 << 0;
        // Without the prefix flag the whole caption has to match, including count and final blank;
        // only the case is ignored.
        QTest::newRow("exact category needs its count") << "Views (1) " << false << 1 << -1;
        QTest::newRow("category without count") << "Views" << false << -1 << -1;
        QTest::newRow("no match") << "Nothing" << false << -1 << -1;
    }
    void findNodes() {
        QFETCH(QString, caption);
        QFETCH(bool, prefix);
        QFETCH(int, category);
        QFETCH(int, child);
        QTemporaryDir dir;
        SnapshotCatalogue c(oneSchema(dir, R"({"name":"s","tables":[{"name":"ViewsArchive"}],
            "views":[{"name":"V"}]})"));
        ObjectTree tree;
        DescriptionCache dl;
        buildObjectTree(c, TreeSource{QStringLiteral("s")}, dl, tree);
        const auto found = tree.FindCategoryNode(caption, prefix);
        // A negative category in the row means that nothing may be found.
        if (category < 0) {
            QVERIFY(!found);
            return;
        }
        QVERIFY(found);
        QCOMPARE(found->category, category);
        QCOMPARE(found->child, child);
    }

    void duplicateProceduresDropped() {
        QTemporaryDir dir;
        // The routine type is compared without regard to case, and X, neither procedure nor
        // function, shows up in no category. ALPHA repeats Alpha in another case, so only the
        // first spelling is kept.
        SnapshotCatalogue c(oneSchema(dir, R"({"name":"s","routines":[
            {"name":"zeta","ROUTINE_TYPE":"PROCEDURE"},{"name":"F2","ROUTINE_TYPE":"function"},
            {"name":"Alpha","ROUTINE_TYPE":"procedure"},{"name":"ALPHA","ROUTINE_TYPE":"PROCEDURE"},
            {"name":"F1","ROUTINE_TYPE":"FUNCTION"},{"name":"X","ROUTINE_TYPE":"OTHER"}]})"));
        ObjectTree tree;
        DescriptionCache dl;
        buildObjectTree(c, TreeSource{QStringLiteral("s")}, dl, tree);
        QCOMPARE(captions(tree.categories.at(2)), (QStringList{"Alpha", "zeta"}));
        // F2 stays before F1 as in the file: functions are not sorted, unlike the procedures
        // above.
        QCOMPARE(captions(tree.categories.at(3)), (QStringList{"F2", "F1"}));
    }

    // Saving the description pane over its own file: the pane's sections
    // update the file's, everything else of the file stays as it was.
    void mergePane_data() {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<QStringList>("pane");
        QTest::addColumn<QByteArray>("merged");
        // Has one section the files already hold and one they do not, plus comments of its own,
        // which must not end up in the merged file.
        const QStringList pane{"; use \\n for line break", "; use @@name@@ for hypertext link", "",
                               "[Orders]", "_Description=New text", "_Note=", "_Checked=1",
                               "Id=Key", "", "[Fresh]", "_Description=Added", "_Checked=0", ""};
        // Existing keys are changed where they stand and keep the file's spelling, so _description
        // stays in lower case. New keys go after the last line of the section, ahead of the blank
        // line that parts it from [Tail]. [Fresh] is added at the very end after a blank line.
        QTest::newRow("comments, other sections, keys, LF, BOM, final break")
            << QByteArray("\xEF\xBB\xBF; my notes\n[Pulled]\n_Description=From the database\n"
                          "[orders]\n; keep me\n_description=Old text\nOld=kept\n\n[Tail]\nx=1\n")
            << pane
            << QByteArray("\xEF\xBB\xBF; my notes\n[Pulled]\n_Description=From the database\n"
                          "[orders]\n; keep me\n_description=New text\nOld=kept\n_Note=\n"
                          "_Checked=1\nId=Key\n\n[Tail]\nx=1\n\n[Fresh]\n_Description=Added\n"
                          "_Checked=0\n");
        // The new lines take the CR LF of the file, and since the old file ended without a line
        // break the new one does too. _Checked is updated in its place, so it comes before the
        // added _Note.
        QTest::newRow("CR LF, no final break")
            << QByteArray("[Orders]\r\n_Description=Old\r\n_Checked=0") << pane
            << QByteArray("[Orders]\r\n_Description=New text\r\n_Checked=1\r\n_Note=\r\n"
                          "Id=Key\r\n\r\n[Fresh]\r\n_Description=Added\r\n_Checked=0");
        // The reader only uses the first section of a name, so that is the one to update; the
        // second keeps its old text.
        QTest::newRow("only the first of a repeated section")
            << QByteArray("[Orders]\n_Description=Old\n[Orders]\n_Description=Second\n") << pane
            << QByteArray("[Orders]\n_Description=New text\n_Note=\n_Checked=1\nId=Key\n"
                          "[Orders]\n_Description=Second\n\n[Fresh]\n_Description=Added\n"
                          "_Checked=0\n");
    }
    void mergePane() {
        QFETCH(QByteArray, file);
        QFETCH(QStringList, pane);
        QTemporaryDir dir;
        const QString path = writeFile(dir.filePath("d.ini"), file);
        // The pane has two sections, [Orders] and [Fresh], and the result is 2 whether a section
        // was updated or added.
        QCOMPARE(mergeDescriptionPane(path, pane), 2);
        QFile f(path);
        // Opened without text mode, so line ends and the BOM are compared byte by byte.
        QVERIFY(f.open(QIODevice::ReadOnly));
        QTEST(f.readAll(), "merged");
    }

    // Names the file cannot hold as keys are written as a comment that says
    // so, never as a line that reads back as another key.
    void memberLines_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("line");
        QTest::newRow("plain") << "Qty" << "Qty=text";
        // Written as a plain line, "qty;=x=text" would be split at the first equals sign and read
        // back as key "qty;" with the value "x=text".
        QTest::newRow("equals sign") << "qty;=x" << "; \"qty;=x\" cannot be a key of this file: text";
        // As a plain line this would be taken for a comment, and the bracket in the next row for
        // the start of a section header.
        QTest::newRow("leading semicolon") << ";qty" << "; \";qty\" cannot be a key of this file: text";
        QTest::newRow("leading bracket") << "[qty" << "; \"[qty\" cannot be a key of this file: text";
        // CR and LF together become one backslash and n, which keeps the comment on a single line;
        // a real break would let the rest of the name start a line of its own.
        QTest::newRow("line break") << "a\r\nb" << "; \"a\\nb\" cannot be a key of this file: text";
        // The reader drops blanks around a key, so the text would turn up under "qty", which may
        // be another member.
        QTest::newRow("padded") << " qty" << "; \" qty\" cannot be a key of this file: text";
    }
    void memberLines() {
        QFETCH(QString, name);
        QTEST(memberLine(name, QStringLiteral("text")), "line");
        // What the file holds reads back under the name, or not at all.
        QTemporaryDir dir;
        const QString path = writeFile(dir.filePath("d.ini"),
                                       ("[T]\r\n" + memberLine(name, QStringLiteral("text"))).toUtf8());
        DescFile file(path);
        // Ties the two sides together: a value is found exactly when fileCanHoldKey says the name
        // can be a key. If one rule changes, the other has to follow.
        QCOMPARE(file.value(QStringLiteral("T"), name).isEmpty(), !fileCanHoldKey(name));
        // Catches the wrong key that "qty;=x" would leave behind if it were written unescaped.
        QCOMPARE(file.value(QStringLiteral("T"), QStringLiteral("qty;")), QString());
    }

    // The tree's filter: the text anywhere, case ignored, wildcards.
    void nameFilter_data() {
        QTest::addColumn<QString>("filter");
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("matches");
        QTest::newRow("empty") << "" << "Orders" << true;
        QTest::newRow("substring") << "der" << "Orders" << true;
        QTest::newRow("case ignored") << "ORD" << "Orders" << true;
        QTest::newRow("no match") << "cust" << "Orders" << false;
        QTest::newRow("star") << "o*s" << "OrderLines" << true;
        QTest::newRow("question mark") << "Order?ines" << "OrderLines" << true;
        // The question mark must take one character. In "Orderines" it can only take the i, and
        // then "ines" no longer fits the "nes" that is left.
        QTest::newRow("question mark takes one") << "Order?ines" << "Orderines" << false;
        // Only star and question mark have a meaning; the other characters of the filter must be
        // matched literally, as the brackets in the next row show too.
        QTest::newRow("dot is a dot") << "a.b" << "axb" << false;
        QTest::newRow("brackets are text") << "[x]" << "t[x]" << true;
    }
    void nameFilter() {
        QFETCH(QString, filter);
        QFETCH(QString, name);
        QTEST(NameFilter(filter).matches(name), "matches");
    }

    // A category's tick with a filter ticks only the objects shown; the
    // hidden keep their marks, and ticking again unticks only those shown.
    void categoryTickUnderFilter() {
        ObjectTree tree;
        // Set up by hand, without a catalogue, so the marks can start mixed: Customers is ticked
        // although its category is not.
        tree.categories.append({QStringLiteral("Tables"), KindTable, Unchecked,
                                {{"Orders", KindTable, Unchecked},
                                 {"Customers", KindTable, Checked},
                                 {"OrderLines", KindTable, Unchecked}}});
        const NameFilter filter(QStringLiteral("order"));
        // The filter "order" shows Orders and OrderLines and hides Customers. ToggleNodeCheck gets
        // it as a predicate and so needs to know nothing of filters.
        const auto shown = [&](const TreeObject& o) { return filter.matches(o.caption); };
        tree.categories[0].state = Unchecked;
        tree.ToggleNodeCheck(NodeRef{0, -1}, shown);
        QCOMPARE(tree.categories[0].children[0].state, int(Checked));
        QCOMPARE(tree.categories[0].children[1].state, int(Checked)); // hidden: kept
        QCOMPARE(tree.categories[0].children[2].state, int(Checked));
        QCOMPARE(tree.categories[0].state, int(Checked));
        tree.ToggleNodeCheck(NodeRef{0, -1}, shown);
        QCOMPARE(tree.categories[0].children[0].state, int(Unchecked));
        QCOMPARE(tree.categories[0].children[1].state, int(Checked));
        QCOMPARE(tree.categories[0].children[2].state, int(Unchecked));
        QCOMPARE(tree.categories[0].state, int(Checked)); // Customers still is
        // The category is still Checked here because of Customers, and yet this tick checks the
        // shown objects. The direction thus follows the marks of the objects shown, not the box of
        // the category.
        tree.ToggleNodeCheck(NodeRef{0, -1}, shown); // the shown checked again
        QCOMPARE(tree.categories[0].children[0].state, int(Checked));
        QCOMPARE(tree.categories[0].children[2].state, int(Checked));
    }
};

// Supplies a main with a QCoreApplication only, so the tests need no display. The moc output is
// included below because a class with Q_OBJECT is declared in a source file here and not in a
// header.
QTEST_GUILESS_MAIN(TestDescriptions)
#include "test_descriptions.moc"
