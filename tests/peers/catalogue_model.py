"""A SQL Server catalogue for the TDS test peer: a generated model of
sys.objects, sys.columns, sys.indexes, sys.foreign_keys, sys.all_parameters
and sys.extended_properties, and answers to the statements Doxtera sends
about them, found by the text of each statement.

Names compare without regard to case, as under a case-insensitive default
collation.  The model is built by generate(); a script names it as

  "catalogue": {"tables": 50, "columns": 20, "routines": 10}

("implied": true gives Table0001 a column Table0000Id that no foreign key
holds) and "refuse": [regex, ...] beside those fails every statement a pattern
finds, as a server fails a statement it cannot run.

With "babelfish": true the model answers as Babelfish for PostgreSQL does:
names come back lower-cased, defaults without the outer parentheses SQL
Server adds, an inline table-valued function has the type FN but no
return-value row, sys.parameters does not exist, and the statements that are
far slower there than on SQL Server (OBJECT_DEFINITION per column, the key
statement joining sys.columns) are refused, so a test sees them.
"""
import copy
import re

SCHEMA = "dbo"
ROUTINE_TYPES = ("P", "PC", "X", "RF", "FN", "IF", "TF", "FS", "FT")
TYPES = [  # user type = base type, max_length, precision, scale
    ("int", 4, 10, 0),
    ("nvarchar", 200, 0, 0),
    ("decimal", 9, 18, 2),
    ("datetime", 8, 23, 3),
    ("bit", 1, 1, 0),
]


def column(object_id, column_id, name, type_index, nullable, default=None):
    t, max_length, precision, scale = TYPES[type_index]
    return {"object_id": object_id, "column_id": column_id, "name": name,
            "is_nullable": int(nullable), "default": default,
            "type": t, "base": t, "max_length": max_length, "precision": precision,
            "scale": scale}


class ServerError(Exception):
    """An error the server answers a statement with."""

    def __init__(self, number, message):
        super().__init__(message)
        self.number, self.message = number, message


def babelfish(model):
    """The model as Babelfish for PostgreSQL reports it."""
    for o in model["objects"]:
        o["name"] = o["name"].lower()
        if o["type"] == "IF":  # reported as scalar; it has no return-value row
            o["type"] = "FN"
    for c in model["columns"] + model["parameters"]:
        c["name"] = c["name"].lower()
        d = c.get("default")
        if d and d.startswith("(") and d.endswith(")"):
            c["default"] = d[1:-1]
    for i in model["indexes"]:
        i["name"] = i["name"].lower()
        i["columns"] = [(n.lower(), inc) for n, inc in i["columns"]]
    for f in model["foreign_keys"]:
        f["name"] = f["name"].lower()
        f["referenced"] = f["referenced"].lower()
        f["pairs"] = [(a.lower(), b.lower()) for a, b in f["pairs"]]
    model["babelfish"] = True
    return model


def generate(tables=10, columns=20, routines=0, babelfish_server=False, captions=False,
             case_twin=False, implied=False):
    objects, cols, indexes, fks, params, props = [], [], [], [], [], []
    if case_twin:  # a case-sensitive collation: TABLE0000 beside Table0000
        objects.append({"object_id": 900, "name": "TABLE0000", "type": "U",
                        "type_desc": "USER_TABLE", "definition": None})
        cols.append(column(900, 1, "Code", 0, False))
        props.append((1, 900, 0, "The upper-case twin."))
    for t in range(tables):
        oid = 1000 + t
        name = "Table%04d" % t
        objects.append({"object_id": oid, "name": name, "type": "U", "type_desc": "USER_TABLE",
                        "definition": None})
        props.append((1, oid, 0, "Generated table %d, see @@Table%04d@@." % (t, max(t - 1, 0))))
        for c in range(columns):
            col_name = "Id" if c == 0 else "Col%02d" % c
            cols.append(column(oid, c + 1, col_name, 0 if c == 0 else c % len(TYPES), c >= 2,
                               "((0))" if c % 5 == 3 else
                               "(N'line one' +\r\nN'line two')" if c == 4 else None))
            cols[-1]["identity"] = int(c == 0)  # every table's Id
            if c % 2:
                props.append((1, oid, c + 1, "Column %d of table %d." % (c, t)))
            if captions and c % 3 == 1:  # a second property, on other columns
                props.append((1, oid, c + 1, "Caption %d.%d" % (t, c), "CAPTION"))
        if implied and t == 1:  # named for Table0000's key, held by no foreign key
            cols.append(column(oid, columns + 1, "Table0000Id", 0, True))
        indexes.append({"object_id": oid, "name": "PK_" + name, "is_primary_key": 1,
                        "is_unique": 1, "columns": [("Id", 0)]})
        if columns > 3:
            indexes.append({"object_id": oid, "name": "UX_" + name, "is_primary_key": 0,
                            "is_unique": 1,
                            "columns": [("Col01", 0), ("Col02", 0), ("Col03", 1)]})
        if t > 0 and columns > 1:
            fks.append({"object_id": oid, "name": "FK_%s_prev" % name,
                        "referenced": "Table%04d" % (t - 1), "pairs": [("Col01", "Id")],
                        "not_trusted": 1 if t % 3 == 0 else 0})
    for r in range(routines):
        oid = 100000 + r
        if r % 2 == 0:
            name = "Proc%04d" % r
            objects.append({"object_id": oid, "name": name, "type": "P",
                            "type_desc": "SQL_STORED_PROCEDURE",
                            "definition": "CREATE PROCEDURE dbo.%s @Id int, @Name nvarchar(100) "
                                          "= N'x', @Result int OUTPUT AS SELECT 1" % name})
            params += [
                dict(column(oid, 1, "@Id", 0, False), parameter_id=1, is_output=0),
                dict(column(oid, 2, "@Name", 1, False), parameter_id=2, is_output=0),
                dict(column(oid, 3, "@Result", 0, False), parameter_id=3, is_output=1),
            ]
            props.append((2, oid, 1, "The id of %s." % name))
        elif r % 4 == 1:
            name = "Func%04d" % r
            objects.append({"object_id": oid, "name": name, "type": "FN",
                            "type_desc": "SQL_SCALAR_FUNCTION",
                            "definition": "CREATE FUNCTION dbo.%s (@Id int) RETURNS int AS "
                                          "BEGIN RETURN @Id END" % name})
            params += [dict(column(oid, 0, "", 0, False), parameter_id=0, is_output=1),
                       dict(column(oid, 1, "@Id", 0, False), parameter_id=1, is_output=0)]
        else:
            name = "Rows%04d" % r
            objects.append({"object_id": oid, "name": name, "type": "IF",
                            "type_desc": "SQL_INLINE_TABLE_VALUED_FUNCTION",
                            "definition": "CREATE FUNCTION dbo.%s (@Since datetime) RETURNS "
                                          "TABLE AS RETURN SELECT 1 AS x" % name})
            params.append(dict(column(oid, 1, "@Since", 3, False), parameter_id=1, is_output=0))
        props.append((1, oid, 0, "Generated routine %d." % r))
    for p in params:
        p["has_default"] = 0
    model = {"objects": objects, "columns": cols, "indexes": indexes, "foreign_keys": fks,
             "parameters": params, "case_sensitive": case_twin,
             "properties": [{"class": p[0], "major_id": p[1], "minor_id": p[2],
                             "name": p[4] if len(p) > 4 else "MS_Description", "value": p[3]}
                            for p in props]}
    return babelfish(model) if babelfish_server else model


def fold(name):
    return (name or "").casefold()


NVARCHAR, INT = "nvarchar", "int"
TYPE_COLUMNS = [("bt", NVARCHAR), ("t", NVARCHAR), ("clr", INT), ("max_length", INT),
                ("precision", INT), ("scale", INT)]


def type_values(c):
    return [c["base"], c["type"], 0, c["max_length"], c["precision"], c["scale"]]


class Catalogue:
    """Answers Doxtera's catalogue statements from a model."""

    def __init__(self, model, refuse=()):
        self.objects = model["objects"]
        # statements the server fails, as a server fails what it cannot run
        self.refuse = [re.compile(p, re.DOTALL) for p in refuse]
        self.saved = self.owner = self.session = None  # an open transaction
        self.by_id = {o["object_id"]: o for o in self.objects}
        # Object names compare as the database's collation does.
        self.name_key = (lambda n: n or "") if model.get("case_sensitive") else fold
        self.by_name = {self.name_key(o["name"]): o for o in self.objects}
        self.columns = {}
        for c in model["columns"]:
            self.columns.setdefault(c["object_id"], []).append(c)
        self.indexes = {}
        for i in model["indexes"]:
            self.indexes.setdefault(i["object_id"], []).append(i)
        self.fks = {}
        for f in model["foreign_keys"]:
            self.fks.setdefault(f["object_id"], []).append(f)
        self.params = {}
        for p in model["parameters"]:
            self.params.setdefault(p["object_id"], []).append(p)
        self.props = model["properties"]
        self.babelfish = model.get("babelfish", False)
        # (pattern, handler taking the bound values) in the order tried
        self.handlers = [
            (r"^SELECT name FROM sys\.schemas", self.schemas),
            (r"^SELECT o\.name FROM sys\.objects", self.object_names),
            (r"INFORMATION_SCHEMA\.ROUTINES", self.routines),
            (r"^SELECT c\.name FROM sys\.indexes", self.key_columns),
            (r"^SELECT so\.type_desc FROM", self.kind_text),
            (r"^SELECT i\.name, i\.is_primary_key", self.index_rows),
            (r"^SELECT fk\.name, rt\.name", self.fk_rows),
            (r"^SELECT c\.name, c\.column_id", self.column_rows),
            (r"^SELECT so\.type, CAST\(OBJECT_DEFINITION", self.routine_head),
            (r"^SELECT p\.parameter_id", self.parameter_rows),
            (r"^SELECT o\.name, CAST\(CAST\(ep\.value", self.object_descriptions),
            (r"^SELECT c\.name, CAST\(CAST\(ep\.value", self.column_descriptions),
            (r"^SELECT ep\.minor_id, CAST", self.parameter_descriptions),
            (r"^SELECT c\.name, CAST\(OBJECT_DEFINITION", self.column_defaults),
            (r"^SELECT o\.object_id, o\.name, o\.type", self.batch_objects),
            (r"^SELECT dc\.parent_object_id", self.batch_defaults),
            (r"^SELECT c\.object_id, c\.name", self.batch_columns),
            (r"^SELECT i\.object_id, i\.name", self.batch_indexes),
            (r"^SELECT fk\.parent_object_id", self.batch_fks),
            (r"^SELECT p\.object_id, p\.parameter_id", self.batch_parameters),
            (r"^SELECT ep\.class, ep\.major_id", self.batch_descriptions),
            (r"^IF EXISTS \(SELECT 1 FROM sys\.fn_listextendedproperty", self.set_property),
            (r"^BEGIN TRANSACTION", self.begin),
            (r"^COMMIT TRANSACTION", self.commit),
            (r"ROLLBACK TRANSACTION", self.rollback),
        ]
        self.compiled = [(re.compile(p), h) for p, h in self.handlers]

    SLOW_ON_BABELFISH = [
        (r"OBJECT_DEFINITION\(c\.default_object_id\)[^;]*FROM sys\.columns c JOIN sys\.objects",
         "OBJECT_DEFINITION per column in a schema-wide statement"),
        (r"^SELECT fk\.parent_object_id.*JOIN\s+sys\.columns", "the key statement joins sys.columns"),
        # Any schema-wide key statement that reads sys.columns per key column,
        # however it is spelt (COL_NAME and OBJECT_NAME are the fast form).
        (r"^(?=.*\bsys\.foreign_key_columns\b)(?=.*\bsys\.(all_)?columns\b)(?!.*fk\.parent_object_id = \()",
         "the key statement reads sys.columns"),
    ]

    def answer(self, sql, params, session=None):
        """(columns, rows) for a statement this catalogue knows, else None.
        Raises ServerError for one the server refuses."""
        self.session = session
        if self.babelfish:
            if re.search(r"\bsys\.parameters\b", sql):
                raise ServerError(208, "Invalid object name 'sys.parameters'.")
            if re.search(r"sp_(add|update)extendedproperty[^;]*N'parameter'", sql, re.IGNORECASE):
                raise ServerError(33557097, "Extended properties for object type parameter are "
                                            "not currently supported in Babelfish.")
            for pattern, why in self.SLOW_ON_BABELFISH:
                if re.search(pattern, sql, re.DOTALL):
                    raise ServerError(50000, "Too slow on this server: %s." % why)
        for pattern in self.refuse:
            if pattern.search(sql):
                raise ServerError(33557097, "unrecognized node type: 36")
        for pattern, handler in self.compiled:
            if pattern.search(sql):
                return handler(sql, params)
        return None

    # -- lookups ----------------------------------------------------------
    def in_schema(self, schema):
        return fold(schema) == fold(SCHEMA)

    def find(self, schema, name):
        return self.by_name.get(self.name_key(name)) if self.in_schema(schema) else None

    def schema_objects(self, schema):
        return self.objects if self.in_schema(schema) else []

    def column_name(self, object_id, column_id):
        for c in self.columns.get(object_id, []):
            if c["column_id"] == column_id:
                return c["name"]
        return None

    def descriptions(self, klass, property_name, object_id=None):
        for p in self.props:
            if p["class"] == klass and fold(p["name"]) == fold(property_name) and \
                    (object_id is None or p["major_id"] == object_id):
                yield p

    # -- per object -------------------------------------------------------
    def schemas(self, sql, params):
        return [("name", NVARCHAR)], [["dbo"], ["sales"]]

    def object_names(self, sql, params):
        kinds = ("V",) if "('V')" in sql else ("U", "S", "SN")
        names = sorted((o["name"] for o in self.schema_objects(params[0]) if o["type"] in kinds),
                       key=fold)
        return [("name", NVARCHAR)], [[n] for n in names]

    def routines(self, sql, params):
        rows = [[o["name"], "PROCEDURE" if o["type"] in ("P", "PC", "X", "RF") else "FUNCTION"]
                for o in self.schema_objects(params[0]) if o["type"] in ROUTINE_TYPES]
        return [("SPECIFIC_NAME", NVARCHAR), ("ROUTINE_TYPE", NVARCHAR)], rows

    def key_columns(self, sql, params):
        o = self.find(*params)
        rows = []
        for i in self.indexes.get(o["object_id"], []) if o else []:
            if i["is_primary_key"]:
                rows += [[name] for name, _ in i["columns"]]
        return [("name", NVARCHAR)], rows

    def kind_text(self, sql, params):
        o = self.find(*params)
        return [("type_desc", NVARCHAR)], [[o["type_desc"]]] if o else []

    def index_list(self, object_id):
        for i in sorted(self.indexes.get(object_id, []), key=lambda i: fold(i["name"])):
            for name, included in i["columns"]:
                if not included:
                    yield [i["name"], i["is_primary_key"], i["is_unique"], name]

    def index_rows(self, sql, params):
        o = self.find(*params)
        rows = list(self.index_list(o["object_id"])) if o else []
        return [("name", NVARCHAR), ("pk", INT), ("unique", INT), ("column", NVARCHAR)], rows

    def fk_list(self, object_id):
        for f in sorted(self.fks.get(object_id, []), key=lambda f: fold(f["name"])):
            for column, referenced in f["pairs"]:
                yield [f["name"], f["referenced"], column, referenced,
                       f.get("referenced_schema", SCHEMA), f.get("not_trusted", 0)]

    FK_COLUMNS = [("name", NVARCHAR), ("table", NVARCHAR), ("column", NVARCHAR),
                  ("referenced", NVARCHAR), ("schema", NVARCHAR), ("is_not_trusted", INT)]

    def fk_rows(self, sql, params):
        o = self.find(*params)
        return self.FK_COLUMNS, list(self.fk_list(o["object_id"])) if o else []

    COLUMN_COLUMNS = [("name", NVARCHAR), ("column_id", INT), ("is_nullable", INT),
                      ("default_object_id", INT)] + TYPE_COLUMNS + \
        [("is_identity", INT), ("is_computed", INT)]

    def column_values(self, c):
        return [c["name"], c["column_id"], c["is_nullable"], 1 if c["default"] else 0] + \
            type_values(c) + [c.get("identity", 0), c.get("computed", 0)]

    def column_rows(self, sql, params):
        o = self.find(*params)
        rows = [self.column_values(c) for c in self.columns.get(o["object_id"], [])] if o else []
        return self.COLUMN_COLUMNS, rows

    def routine_head(self, sql, params):
        o = self.find(*params)
        return [("type", NVARCHAR), ("definition", NVARCHAR)], \
            [[o["type"], o["definition"]]] if o else []

    PARAMETER_COLUMNS = [("parameter_id", INT), ("name", NVARCHAR), ("is_output", INT),
                         ("has_default_value", INT)] + TYPE_COLUMNS

    def parameter_values(self, p):
        return [p["parameter_id"], p["name"], p["is_output"], p["has_default"]] + type_values(p)

    def parameter_rows(self, sql, params):
        o = self.find(*params)
        rows = [self.parameter_values(p) for p in self.params.get(o["object_id"], [])] if o else []
        return self.PARAMETER_COLUMNS, rows

    def object_descriptions(self, sql, params):
        property_name, schema = params
        rows = [[self.by_id[p["major_id"]]["name"], p["value"]]
                for p in self.descriptions(1, property_name)
                if p["minor_id"] == 0 and self.in_schema(schema)]
        return [("name", NVARCHAR), ("value", NVARCHAR)], rows

    def column_descriptions(self, sql, params):
        property_name, schema, name = params
        o = self.find(schema, name)
        rows = []
        for p in self.descriptions(1, property_name, o["object_id"]) if o else []:
            column = self.column_name(o["object_id"], p["minor_id"])
            if column is not None:
                rows.append([column, p["value"]])
        return [("name", NVARCHAR), ("value", NVARCHAR)], rows

    def parameter_descriptions(self, sql, params):
        property_name, schema, name = params
        o = self.find(schema, name)
        rows = [[p["minor_id"], p["value"]]
                for p in (self.descriptions(2, property_name, o["object_id"]) if o else [])]
        return [("minor_id", INT), ("value", NVARCHAR)], rows

    def column_defaults(self, sql, params):
        o = self.find(*params)
        rows = [[c["name"], c["default"]] for c in self.columns.get(o["object_id"], [])
                if c["default"]] if o else []
        return [("name", NVARCHAR), ("definition", NVARCHAR)], rows

    # -- writing descriptions -------------------------------------------
    LITERAL = re.compile(r"N'((?:[^']|'')*)'|NULL")

    def nothing(self, sql, params):
        return [], []

    # -- transactions: the properties as they were at BEGIN come back on
    # ROLLBACK, or when the session that began ends without COMMIT.
    def begin(self, sql, params):
        if "ROLLBACK" not in sql and "COMMIT" not in sql:  # not a probe within one batch
            self.saved = copy.deepcopy(self.props)
            self.owner = self.session
        return [], []

    def commit(self, sql, params):
        self.saved = self.owner = None
        return [], []

    def rollback(self, sql, params):
        if self.saved is not None:
            self.props = self.saved
        self.saved = self.owner = None
        return [], []

    def ended(self, session):
        """A session closed: its open transaction is rolled back."""
        if self.owner is session:
            self.rollback("", [])

    def set_property(self, sql, params):
        """A push statement: the property is set (added or updated) or,
        for sp_dropextendedproperty, removed."""
        call = sql[sql.index("EXEC "):].split(";")[0]
        args = [None if m.group(0) == "NULL" else m.group(1).replace("''", "'")
                for m in self.LITERAL.finditer(call)]
        drop = "sp_dropextendedproperty" in call
        name, value = args[0], None if drop else args[1]
        levels = args[1:] if drop else args[2:]
        obj = self.find(levels[1], levels[3])
        if obj is None:
            raise ServerError(15135, "Object is invalid. Extended properties are not permitted.")
        klass, minor = 1, 0
        if levels[4] == "column":
            minor = next(c["column_id"] for c in self.columns[obj["object_id"]]
                         if fold(c["name"]) == fold(levels[5]))
        elif levels[4] == "parameter":
            klass = 2
            minor = next(p["parameter_id"] for p in self.params[obj["object_id"]]
                         if fold(p["name"]) == fold(levels[5]))
        self.props = [p for p in self.props
                      if not (p["class"] == klass and p["major_id"] == obj["object_id"]
                              and p["minor_id"] == minor and fold(p["name"]) == fold(name))]
        if not drop:
            self.props.append({"class": klass, "major_id": obj["object_id"], "minor_id": minor,
                               "name": name, "value": value})
        return [], []

    # -- a whole schema at once -------------------------------------------
    def batch_objects(self, sql, params):
        rows = [[o["object_id"], o["name"], o["type"], o["type_desc"],
                 o["definition"] if o["type"] in ROUTINE_TYPES else None]
                for o in self.schema_objects(params[0])]
        return [("object_id", INT), ("name", NVARCHAR), ("type", NVARCHAR),
                ("type_desc", NVARCHAR), ("definition", NVARCHAR)], rows

    def batch_columns(self, sql, params):
        rows = []
        for o in sorted(self.schema_objects(params[0]), key=lambda o: o["object_id"]):
            for c in self.columns.get(o["object_id"], []):
                rows.append([o["object_id"]] + self.column_values(c))
        return [("object_id", INT)] + self.COLUMN_COLUMNS, rows

    def batch_defaults(self, sql, params):
        rows = [[o["object_id"], c["name"], c["default"]]
                for o in self.schema_objects(params[0])
                for c in self.columns.get(o["object_id"], []) if c["default"]]
        return [("object_id", INT), ("name", NVARCHAR), ("definition", NVARCHAR)], rows

    def batch_indexes(self, sql, params):
        rows = []
        for o in sorted(self.schema_objects(params[0]), key=lambda o: o["object_id"]):
            rows += [[o["object_id"]] + r for r in self.index_list(o["object_id"])]
        return [("object_id", INT), ("name", NVARCHAR), ("pk", INT), ("unique", INT),
                ("column", NVARCHAR)], rows

    def batch_fks(self, sql, params):
        rows = []
        for o in sorted(self.schema_objects(params[0]), key=lambda o: o["object_id"]):
            rows += [[o["object_id"]] + r for r in self.fk_list(o["object_id"])]
        return [("object_id", INT)] + self.FK_COLUMNS, rows

    def batch_parameters(self, sql, params):
        rows = []
        for o in sorted(self.schema_objects(params[0]), key=lambda o: o["object_id"]):
            rows += [[o["object_id"]] + self.parameter_values(p)
                     for p in self.params.get(o["object_id"], [])]
        return [("object_id", INT)] + self.PARAMETER_COLUMNS, rows

    def batch_descriptions(self, sql, params):
        property_name, schema = params
        rows = []
        if self.in_schema(schema):
            for klass in (1, 2):
                rows += [[klass, p["major_id"], p["minor_id"], p["value"]]
                         for p in self.descriptions(klass, property_name) if p["minor_id"] > 0]
        return [("class", INT), ("major_id", INT), ("minor_id", INT), ("value", NVARCHAR)], rows
