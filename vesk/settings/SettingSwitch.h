#pragma once

#include <QAbstractButton>

namespace vesk {

// The settings' on/off switch: a capsule with a sliding knob, green-blue when on.
class SettingSwitch final : public QAbstractButton {
    Q_OBJECT
public:
    explicit SettingSwitch(QWidget* parent = nullptr);
    QSize sizeHint() const override { return {38, 22}; }

protected:
    void paintEvent(QPaintEvent*) override;
};

} // namespace vesk
