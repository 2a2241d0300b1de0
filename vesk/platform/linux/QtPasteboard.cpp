#include "vesk/platform/linux/QtPasteboard.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>

namespace vesk {

QtPasteboard::QtPasteboard(QObject* parent) : Pasteboard(parent)
{
    connect(QGuiApplication::clipboard(), &QClipboard::dataChanged, this, [this] {
        ++m_count;
        emit changed();
    });
}

QStringList QtPasteboard::types() const
{
    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    return data ? data->formats() : QStringList();
}

QByteArray QtPasteboard::data(const QString& type) const
{
    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    return data ? data->data(type) : QByteArray();
}

bool QtPasteboard::writeImage(const QImage& image)
{
    if (image.isNull())
        return false;
    QClipboard* clipboard = QGuiApplication::clipboard();
    clipboard->setImage(image);
    const QMimeData* now = clipboard->mimeData();
    return now && now->hasImage();
}

} // namespace vesk
