#pragma once

#include <QByteArray>
#include <QImage>
#include <QObject>
#include <QStringList>

namespace vesk {

// The desktop's general clipboard. The change count grows with every change of its contents,
// ours or another application's. Signals arrive on the main thread.
class Pasteboard : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    ~Pasteboard() override = default;

    virtual qint64 changeCount() const = 0;
    // The MIME types the current contents are offered as.
    virtual QStringList types() const = 0;
    virtual QByteArray data(const QString& type) const = 0;
    // Replaces the contents with the image alone; true once the clipboard holds it.
    virtual bool writeImage(const QImage& image) = 0;

signals:
    void changed();
};

} // namespace vesk
