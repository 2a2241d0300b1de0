#pragma once

#include "vesk/core/Defaults.h"

#include <QDateTime>
#include <QStringList>
#include <QTemporaryDir>

#include <memory>

namespace vesk::test {

// A fresh settings store in a temporary folder, installed as the standard store (and a second one
// as the screenshot domain) for the lifetime of the object.
class ScopedDefaults {
public:
    ScopedDefaults();
    ~ScopedDefaults();
    Defaults& operator*() { return *m_defaults; }
    Defaults* operator->() { return m_defaults.get(); }
    Defaults& screenCapture() { return *m_screenCapture; }
    QString folder() const { return m_dir.path(); }

private:
    QTemporaryDir m_dir;
    std::unique_ptr<Defaults> m_defaults;
    std::unique_ptr<Defaults> m_screenCapture;
};

// The trace lines recorded since `since` (all when invalid) that start with `prefix`, oldest first.
QStringList traceLinesSince(const QDateTime& since, const QString& prefix = {});

// Path of a helper program built from tests/fixtures.
QString fixtureProgram(const QString& name);
// Path of a data file in tests/fixtures.
QString fixtureFile(const QString& name);

} // namespace vesk::test
