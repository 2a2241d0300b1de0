#include "vesk/app/WakeCount.h"

#include <QCoreApplication>
#include <QEvent>
#include <QMetaEnum>
#include <QTimer>

#include <algorithm>
#include <cstdio>

namespace vesk {

namespace {

QString describe(const QObject* object)
{
    QString text = QString::fromLatin1(object->metaObject()->className());
    if (!object->objectName().isEmpty())
        text += QLatin1Char('"') + object->objectName() + QLatin1Char('"');
    return text;
}

} // namespace

std::unique_ptr<WakeCount> WakeCount::fromEnvironment()
{
    const QStringList parts = qEnvironmentVariable("VESK_WAKE_DUMP").split(QLatin1Char(','));
    if (parts.size() != 2)
        return nullptr;
    bool startOk = false;
    bool lengthOk = false;
    const int start = parts[0].toInt(&startOk);
    const int length = parts[1].toInt(&lengthOk);
    if (!startOk || !lengthOk || start < 0 || length <= 0)
        return nullptr;
    return std::make_unique<WakeCount>(start, length);
}

WakeCount::WakeCount(int startSeconds, int lengthSeconds) : m_lengthSeconds(lengthSeconds)
{
    QTimer::singleShot(startSeconds * 1000, this, [this] {
        m_counting = true;
        QCoreApplication::instance()->installEventFilter(this);
        QTimer::singleShot(m_lengthSeconds * 1000, this, [this] { dump(); });
    });
}

WakeCount::~WakeCount() = default;

bool WakeCount::eventFilter(QObject* watched, QEvent* event)
{
    if (!m_counting || watched == this)
        return false;
    QString key;
    switch (event->type()) {
    case QEvent::Timer:
        if (const auto* timer = qobject_cast<const QTimer*>(watched))
            key = QStringLiteral("timer %1 ms, QTimer of %2")
                      .arg(timer->interval())
                      .arg(timer->parent() ? describe(timer->parent()) : QStringLiteral("(no parent)"));
        else
            key = QStringLiteral("timer event of ") + describe(watched);
        break;
    case QEvent::SockAct:
    case QEvent::SockClose:
        key = QStringLiteral("socket activity of ") + describe(watched);
        break;
    case QEvent::MetaCall:
        key = QStringLiteral("queued call to ") + describe(watched);
        break;
    case QEvent::UpdateRequest:
    case QEvent::Paint:
        key = QString::fromLatin1(QMetaEnum::fromType<QEvent::Type>().valueToKey(event->type())) + QStringLiteral(" of ")
              + describe(watched);
        break;
    default:
        return false;
    }
    ++m_counts[key];
    return false;
}

void WakeCount::dump()
{
    m_counting = false;
    QCoreApplication::instance()->removeEventFilter(this);
    QList<std::pair<int, QString>> rows;
    for (auto it = m_counts.cbegin(); it != m_counts.cend(); ++it)
        rows.append({it.value(), it.key()});
    std::sort(rows.begin(), rows.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
    QString text = QStringLiteral("wakes of the main thread over %1 s:\n").arg(m_lengthSeconds);
    if (rows.isEmpty())
        text += QStringLiteral("  none\n");
    for (const auto& [count, what] : rows)
        text += QStringLiteral("  %1 × every %2 s  %3\n").arg(count, 5).arg(double(m_lengthSeconds) / count, 0, 'f', 2).arg(what);
    const QByteArray bytes = text.toLocal8Bit();
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stderr);
    std::fflush(stderr);
}

} // namespace vesk
