#pragma once

#include "vesk/platform/LoginItem.h"

#include <QStringList>

namespace vesk {

// The XDG autostart entry "vesk.desktop" in the user's autostart folder. It counts as on when it
// exists, its Exec starts our executable and neither `Hidden=true` nor
// `X-GNOME-Autostart-enabled=false` switches it off. Written atomically; turning it off removes
// only an entry that starts our executable.
class XdgAutostartLoginItem final : public LoginItem {
public:
    // `folder`: $XDG_CONFIG_HOME/autostart; `program` and `arguments`: what the entry starts.
    XdgAutostartLoginItem(QString folder, QString program, QStringList arguments = {});

    // The entry's file; entries larger than this are not ours and are not read.
    QString filePath() const;
    static constexpr qint64 maxEntrySize = 64 * 1024;

    bool isEnabled() const override;
    std::optional<QString> enable() override;
    std::optional<QString> disable() override;

    // The entry's text, or none when a path holds a control character.
    std::optional<QByteArray> entryText() const;

private:
    bool startsOurProgram(const QMap<QString, QString>& entry) const;

    QString m_folder;
    QString m_program;
    QStringList m_arguments;
};

} // namespace vesk
