// Responses of the TDS test peer for test_live, as JSON text.  Kept apart
// from the test class, whose file moc reads.

#include "LiveScripts.h"

// Holds scripted answers as JSON arrays of a pattern, optional parameters, and either rows or an
// error. Raw strings keep the backslashes for JSON, so a doubled one before a dot decodes to a
// single one, and the escaped CR LF in a value becomes a real line break. The null cells and the
// non-ASCII schema name are there on purpose, as test values.
const char* const kRowsScript = R"([
            {"match": "FROM sys\\.schemas", "columns": [["name", "nvarchar"]],
             "rows": [["dbo"], ["Grüße € 日本"], ["sales"]]},
            {"match": "SELECT o.name FROM sys.objects", "params": ["sa'les"],
             "columns": [["name", "nvarchar"]], "rows": [["T1"], ["T2"]]},
            {"match": "INFORMATION_SCHEMA\\.ROUTINES",
             "columns": [["SPECIFIC_NAME", "nvarchar"], ["ROUTINE_TYPE", "nvarchar"]],
             "rows": [["P1", "PROCEDURE"], ["F1", null]]},
            {"match": "ep\\.class = 1 AND ep\\.minor_id = 0",
             "columns": [["name", "nvarchar"], ["value", "nvarchar"]],
             "rows": [["T1", "line one\r\nline two"], ["T2", null]]}])";

// An error entry stands in place of columns and rows.
const char* const kErrorScript = R"([{"match": "@@version",
            "error": {"number": 229, "message": "The SELECT permission was denied on the object '[dbo].[T]'."}}])";

// The narrower Collation pattern stands ahead of the general DATABASEPROPERTYEX one, which answers
// null.
const char* const kPropertiesScript = R"([
            {"match": "'Collation'", "params": ["Shop"], "columns": [["", "nvarchar"]],
             "rows": [["Latin1_General_CI_AS"]]},
            {"match": "DATABASEPROPERTYEX", "columns": [["", "nvarchar"]], "rows": [[null]]},
            {"match": "@@version", "columns": [["", "nvarchar"]],
             "rows": [["Microsoft SQL Server 2022"]]}])";

