#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <variant>

namespace vesk {

// One stored setting. The type is kept with the value, so an integer never reads back as a double
// and data never reads back as text.
using DefaultsValue = std::variant<bool, qint64, double, QString, QStringList, QByteArray, QList<QByteArray>>;

enum class DefaultsType { Bool, Integer, Double, Text, TextList, Data, DataList };

QString toString(DefaultsType type);

} // namespace vesk
