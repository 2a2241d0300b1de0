#pragma once

#include <QList>
#include <QObject>
#include <QUrl>

namespace vesk {

// What another application is dragging right now: a counter that changes whenever a drag starts
// (or its source lets go of its data), and the local files it carries. Nothing here blocks on the
// dragging application: its data is fetched once per drag in the background.
class DragSensing : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    ~DragSensing() override = default;

    virtual bool isAvailable() const = 0;

    // Changes whenever the drag data changes hands.
    virtual int changeCount() const = 0;
    // The change count as it stood when the left mouse button last went down, in the order the
    // display server saw the two: a drag that press started counts after it, even when the news
    // of the drag is read before the news of the press.
    virtual int changeCountAtPress() = 0;
    // Local file URLs of the current drag; empty when it carries no files, carries something
    // else (text, images, web links), or its data has not arrived yet.
    virtual QList<QUrl> draggedFiles() const = 0;

signals:
    // The change count moved on.
    void changed();
};

} // namespace vesk
