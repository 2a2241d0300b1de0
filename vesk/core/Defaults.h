#pragma once

#include "vesk/core/DefaultsValue.h"
#include "vesk/core/PreferenceKeys.h"

#include <QObject>
#include <QReadWriteLock>

#include <map>
#include <optional>

namespace vesk {

// The typed settings store: a type-tagged JSON file written atomically and owner-only. A missing
// key is kept apart from a present one; a key stored with another type reads as the reader's
// default (nothing is written back). Reads are safe from any thread; every change emits changed()
// once, on the thread the store lives on (the main thread).
class Defaults final : public QObject {
    Q_OBJECT
public:
    // Loads `filePath` when it exists. Only a regular file of at most `maxFileSize` bytes is read
    // (opened without blocking and without following a link). A file that cannot be read or parsed
    // is moved aside as "<name>.corrupt-<UTC time>" (never replacing an earlier one) and the store
    // starts empty; records that cannot be decoded are dropped one by one, with a copy of the file
    // kept aside the same way. Temporaries left by an interrupted save are removed.
    static constexpr qint64 maxFileSize = 4 * 1024 * 1024;
    explicit Defaults(QString filePath, QObject* parent = nullptr);
    ~Defaults() override;

    // The application's store ($XDG_CONFIG_HOME/vesk/defaults.json) and the stand-in for the system
    // screenshot domain (…/vesk/screencapture.json). Made on first use unless one was installed.
    static Defaults& standard();
    static Defaults& screenCapture();
    // Installs stores owned by the caller (tests, the composition root); nullptr forgets them.
    static void installStandard(Defaults* defaults);
    static void installScreenCapture(Defaults* defaults);

    QString filePath() const { return m_path; }
    // A one-line description of what went wrong at load, or empty.
    QString loadProblem() const;

    bool contains(const QString& key) const;
    std::optional<DefaultsValue> value(const QString& key) const;
    QStringList keys() const;

    // Typed reads: the stored value when it has the reader's type, else the fallback.
    std::optional<bool> boolValue(const QString& key) const;
    std::optional<qint64> intValue(const QString& key) const;
    std::optional<double> doubleValue(const QString& key) const; // integers read as doubles too
    std::optional<QString> textValue(const QString& key) const;
    std::optional<QStringList> textListValue(const QString& key) const;
    std::optional<QByteArray> dataValue(const QString& key) const;
    std::optional<QList<QByteArray>> dataListValue(const QString& key) const;

    bool read(const Pref::BoolKey& key) const;
    qint64 read(const Pref::IntKey& key) const;
    double read(const Pref::DoubleKey& key) const;
    QString read(const Pref::TextKey& key) const;
    QStringList read(const Pref::TextListKey& key) const;
    QByteArray read(const Pref::DataKey& key) const;
    QList<QByteArray> read(const Pref::DataListKey& key) const;
    bool read(const Pref::BoolPrefixKey& key, const QString& identifier) const;

    // Writes are stored at once and saved before returning. A failed save keeps the value in memory
    // and returns false (the failure is traced). A non-finite double, or a value that would make the
    // file larger than `maxFileSize`, is refused with a trace: nothing changes and the answer is false.
    bool set(const QString& key, const DefaultsValue& value);
    bool remove(const QString& key);

    bool write(const Pref::BoolKey& key, bool v) { return set(Pref::keyName(key.name), v); }
    bool write(const Pref::IntKey& key, qint64 v) { return set(Pref::keyName(key.name), v); }
    bool write(const Pref::DoubleKey& key, double v) { return set(Pref::keyName(key.name), v); }
    bool write(const Pref::TextKey& key, const QString& v) { return set(Pref::keyName(key.name), v); }
    bool write(const Pref::TextListKey& key, const QStringList& v) { return set(Pref::keyName(key.name), v); }
    bool write(const Pref::DataKey& key, const QByteArray& v) { return set(Pref::keyName(key.name), v); }
    bool write(const Pref::DataListKey& key, const QList<QByteArray>& v) { return set(Pref::keyName(key.name), v); }
    bool write(const Pref::BoolPrefixKey& key, const QString& identifier, bool v)
    {
        return set(Pref::keyFor(key, identifier), v);
    }

    // The file format, exposed for tests of the store's own parsing. nullopt when the file as a
    // whole is unreadable; records that cannot be decoded are left out and counted.
    struct Parsed {
        std::map<QString, DefaultsValue> values;
        int droppedRecords = 0;
    };
    static std::optional<Parsed> parse(const QByteArray& bytes);
    static QByteArray serialize(const std::map<QString, DefaultsValue>& values);

signals:
    // One signal per change; `key` is the key that changed.
    void changed(const QString& key);

private:
    void load();
    void moveAside(const QString& reason);
    bool save(const QByteArray& bytes);
    void announce(const QString& key);

    QString m_path;
    mutable QReadWriteLock m_lock;
    std::map<QString, DefaultsValue> m_values;
    QString m_loadProblem;
    bool m_persist = true;
};

} // namespace vesk
