/*
 * Checks that two catalogues answer alike by walking the first one and putting every question to
 * both. Each list is compared before it is walked, so the walk over the first catalogue's names
 * covers the second's too. A failed check returns from this function at once, which leaves the
 * later rows uncompared.
 */
#pragma once

#include "db/Catalogue.h"

#include <QTest>

// Compares every row two catalogues give for every schema and object.
inline void compareCatalogues(dox::Catalogue& a, dox::Catalogue& b,
                              const QStringList& properties) {
    using namespace dox;
    QCOMPARE(a.schemas(), b.schemas());
    for (const QString& schema : a.schemas()) {
        // Descriptions are compared only for the properties the caller names; a difference in
        // another property goes unnoticed.
        for (const QString& p : properties)
            QCOMPARE(a.objectDescriptions(schema, p), b.objectDescriptions(schema, p));
        // Gathers tables, synonyms and views, so that the checks below treat them alike.
        QStringList objects;
        for (auto kind : {ObjectKind::TablesAndSynonyms, ObjectKind::Views}) {
            QCOMPARE(a.objectNames(schema, kind), b.objectNames(schema, kind));
            objects += a.objectNames(schema, kind);
        }
        for (const QString& o : objects) {
            QCOMPARE(a.kindText(schema, o), b.kindText(schema, o));
            QCOMPARE(a.keyColumns(schema, o), b.keyColumns(schema, o));
            QCOMPARE(a.columns(schema, o), b.columns(schema, o));
            QCOMPARE(a.indexes(schema, o), b.indexes(schema, o));
            QCOMPARE(a.foreignKeys(schema, o), b.foreignKeys(schema, o));
            QCOMPARE(a.columnDefaults(schema, o), b.columnDefaults(schema, o));
            QVERIFY(a.details(schema, o) == b.details(schema, o));
            for (const QString& p : properties)
                QCOMPARE(a.columnDescriptions(schema, o, p), b.columnDescriptions(schema, o, p));
        }
        QCOMPARE(a.routines(schema), b.routines(schema));
        // Routines are looked up by SPECIFIC_NAME, with the rows just found equal.
        for (const RoutineRow& r : a.routines(schema)) {
            QCOMPARE(a.kindText(schema, r.SPECIFIC_NAME), b.kindText(schema, r.SPECIFIC_NAME));
            QCOMPARE(a.arguments(schema, r.SPECIFIC_NAME), b.arguments(schema, r.SPECIFIC_NAME));
            QVERIFY(a.details(schema, r.SPECIFIC_NAME) == b.details(schema, r.SPECIFIC_NAME));
            for (const QString& p : properties)
                QCOMPARE(a.parameterDescriptions(schema, r.SPECIFIC_NAME, p),
                         b.parameterDescriptions(schema, r.SPECIFIC_NAME, p));
        }
    }
}
