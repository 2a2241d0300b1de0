#pragma once

#include <QByteArray>
#include <QImage>
#include <QList>
#include <QObject>
#include <QStringList>
#include <QUrl>

#include <optional>

namespace vesk {

// The desktop's general clipboard. The change count grows with every change of its contents,
// ours or another application's, including inside our own writes. Signals arrive on the main
// thread. Reads answer at once with the contents of the last change counted: a backend whose
// owners answer slowly fetches them before it counts the change.
class Pasteboard : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    ~Pasteboard() override = default;

    virtual qint64 changeCount() const = 0;
    // The MIME types the current contents are offered as.
    virtual QStringList types() const = 0;
    virtual QByteArray data(const QString& type) const = 0;
    // The local files the contents offer ("text/uri-list"; only file URLs of this host), in order.
    virtual QList<QUrl> fileURLs() const = 0;
    // The contents as text, when they are offered as text.
    virtual std::optional<QString> text() const = 0;
    // True when the owner of the current contents left them unanswered within the platform's
    // wait: the reads then hold nothing trustworthy.
    virtual bool lastReadTimedOut() const = 0;
    // Offered types larger than the platform reads of one type: "text/plain" among them holds
    // only the beginning of the text, any other answers nothing.
    virtual QStringList oversizedTypes() const = 0;
    // The application that owned the clipboard when its contents last changed, as the desktop
    // knows it (desktop entry id, else executable name); none when unknown or when we wrote it.
    virtual std::optional<QString> changeOwner() const = 0;
    // Why some copies come from a program this clipboard can't name, and may have lost marks on the
    // way (a sentence for the user); empty where every owner is known.
    virtual QString unknownOwners() const { return {}; }

    // Each replaces the whole contents in one change.
    // Replaces the contents with the image alone; true once the clipboard holds it.
    virtual bool writeImage(const QImage& image) = 0;
    virtual void writeText(const QString& text) = 0;
    virtual void writeData(const QString& type, const QByteArray& bytes) = 0;
    virtual void writeFiles(const QList<QUrl>& files) = 0;

signals:
    void changed();
};

} // namespace vesk
