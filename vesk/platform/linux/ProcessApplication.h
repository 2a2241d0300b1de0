#pragma once

#include <QByteArray>
#include <QString>

#include <optional>
#include <sys/types.h>

// Which application a process belongs to, as the desktop names it: the Flatpak application id,
// else the desktop entry id that systemd's per-application scope carries, else the executable's
// file name. Everything read here comes from another process and is only parsed.
namespace vesk::ProcessApplication {

std::optional<QString> of(pid_t pid);

// "name=" of the "[Application]" group of a ".flatpak-info" file.
std::optional<QString> flatpakName(const QByteArray& info);
// The application id in a "/proc/<pid>/cgroup" text: the last path component shaped
// "app[-<launcher>]-<id>-<random>.scope" or "app[-<launcher>]-<id>[@<random>].service", with
// systemd's "\x2d" escapes undone.
std::optional<QString> cgroupApplication(const QByteArray& cgroup);

} // namespace vesk::ProcessApplication
