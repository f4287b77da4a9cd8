#pragma once

// A suite's main that runs each test function in a run of its own when no
// argument names what to run: an error escaping one function fails that
// function alone, where QtTest would end the whole suite at it and the
// functions after it would never run.

#include <QCoreApplication>
#include <QMetaMethod>
#include <QTest>

template <class Suite> int runEachOnItsOwn(int argc, char** argv) {
    if (argc > 1) { // as asked: one run
        Suite suite;
        try {
            return QTest::qExec(&suite, argc, argv);
        } catch (...) {
            return 1;
        }
    }
    QStringList functions;
    const QMetaObject& meta = Suite::staticMetaObject;
    for (int i = meta.methodOffset(); i < meta.methodCount(); ++i) {
        const QMetaMethod m = meta.method(i);
        const QString name = QString::fromLatin1(m.name());
        if (m.access() == QMetaMethod::Private && m.methodType() == QMetaMethod::Slot &&
            m.parameterCount() == 0 && !name.endsWith(QLatin1String("_data")) &&
            !QStringList{"initTestCase", "cleanupTestCase", "init", "cleanup"}.contains(name))
            functions << name;
    }
    int failed = 0;
    for (const QString& function : functions) {
        Suite suite;
        try {
            failed += QTest::qExec(&suite, {QString::fromLocal8Bit(argv[0]), function}) != 0;
        } catch (...) {
            ++failed; // QtTest has reported it as that function's failure
        }
    }
    return failed;
}

#define DOXTERA_TEST_EACH_ON_ITS_OWN(Suite)                                                        \
    int main(int argc, char** argv) {                                                              \
        QCoreApplication app(argc, argv);                                                          \
        return runEachOnItsOwn<Suite>(argc, argv);                                                 \
    }
