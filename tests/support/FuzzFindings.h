#pragma once

// What the fuzz targets found, read again in the sanitizer tree: every file in
// tests/data/fuzz/<target>/ goes through that target's entry (fuzz/*Entries.h),
// which checks what the reader hands over as the fuzz target does (a broken
// promise ends the program) and answers whether the reader took the file. A
// file whose name starts with "refused" must be refused.

#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QString>

#include <cstdint>
#include <functional>
#include <map>
#include <vector>

namespace zvtest {

using FuzzEntry = std::function<bool(const std::uint8_t* data, std::size_t size)>;

// Answers how many files there were.
inline int readEveryFuzzFinding(const std::map<QString, FuzzEntry>& entries)
{
    const QDir root(sourceDir() + QStringLiteral("/tests/data/fuzz"));
    EXPECT_TRUE(root.exists()) << root.path().toStdString();
    int files = 0;
    for (const auto& [target, entry] : entries) {
        const QDir folder(root.filePath(target));
        for (const QString& name : folder.entryList(QDir::Files, QDir::Name)) {
            const std::string what = (target + QLatin1Char('/') + name).toStdString();
            SCOPED_TRACE(what);
            QFile file(folder.filePath(name));
            EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << what;
            // A copy of the exact size, as the fuzz targets are given.
            const QByteArray bytes = file.readAll();
            const std::vector<std::uint8_t> input(bytes.begin(), bytes.end());
            const bool taken = entry(input.data(), input.size());
            if (name.startsWith(QStringLiteral("refused"))) {
                EXPECT_FALSE(taken) << what;
            }
            ++files;
        }
    }
    return files;
}

} // namespace zvtest
