#pragma once

// What the test compositions plug-in records of the calls it gets, for the
// tests to read: the operation and its arguments in plain values (an image
// as its index in `images`, a colour space as its identity, a pointer as a
// number). The test program finds the record through the library:
//
//   auto record = reinterpret_cast<TestCompositionsRecordFunction>(
//       QLibrary(path).resolve("zv_test_compositions_record"))();

#include "ci/Image.h"

#include <QString>
#include <QVariantList>

#include <vector>

struct TestCompositionsCall {
    QString operation;
    QVariantList arguments;
};

struct TestCompositionsRecord {
    std::vector<TestCompositionsCall> calls;
    std::vector<ci::Image> images; // every image handed in, in order
};

using TestCompositionsRecordFunction = TestCompositionsRecord* (*)();
