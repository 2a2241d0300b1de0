#pragma once

#include <QColor>
#include <QFont>
#include <QImage>
#include <QPainter>

#include <tuple>

namespace vesk::test {

// A call alert as a picture: the caller's name in large type, a number label under it, and green
// "Accept" and red "Decline" buttons on the right.
struct PaintedAlert {
    QImage picture{520, 140, QImage::Format_ARGB32};
    QRect name{20, 16, 300, 44};
    QRect detail{20, 70, 200, 30};
    QRect accept{370, 20, 130, 44};
    QRect decline{370, 80, 130, 44};

    PaintedAlert()
    {
        picture.fill(QColor(236, 236, 236));
        QPainter p(&picture);
        p.setRenderHint(QPainter::Antialiasing);
        p.setRenderHint(QPainter::TextAntialiasing);
        p.setPen(Qt::black);
        QFont font("DejaVu Sans");
        font.setPixelSize(30);
        p.setFont(font);
        p.drawText(name, Qt::AlignLeft | Qt::AlignVCenter, "Anna Lopez");
        font.setPixelSize(20);
        p.setFont(font);
        p.setPen(QColor(70, 70, 70));
        p.drawText(detail, Qt::AlignLeft | Qt::AlignVCenter, "Mobile");
        for (auto [rect, colour, label] : {std::tuple{accept, QColor(52, 199, 89), "Accept"},
                                           std::tuple{decline, QColor(255, 59, 48), "Decline"}}) {
            p.setPen(Qt::NoPen);
            p.setBrush(colour);
            p.drawRoundedRect(rect, 22, 22);
            p.setPen(Qt::white);
            p.drawText(rect, Qt::AlignCenter, label);
        }
    }
};

} // namespace vesk::test
