#pragma once

#include "vesk/core/Published.h"

#include <QSizeF>
#include <QUrl>
#include <QWidget>

namespace vesk {

class ArtworkStore;

// A picture from the artwork store, stretched over the view: the image of the view's size, else
// the store's sharpest image of the same address while that one loads, else the accent gradient.
// It asks the store for its picture when shown with a new address or size, and repaints whenever
// the store's images change.
class ArtworkView final : public QWidget {
public:
    ArtworkView(ArtworkStore& store, QUrl url, QSizeF pointSize, QWidget* parent = nullptr);

    void setPicture(const QUrl& url, const QSizeF& pointSize);
    QUrl url() const { return m_url; }
    // What tells two pictures apart: the address's path and the whole size.
    QString identity() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    ArtworkStore& m_store; // outlives the view
    QUrl m_url;
    QSizeF m_pointSize;
    Subscription m_watch;
};

} // namespace vesk
