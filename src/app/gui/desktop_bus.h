#pragma once

// What the window tells the desktop over the session's D-Bus, where the desktop offers it: the
// progress of a run on the program's task-bar or dock entry (the launcher-entry interface that
// docks and task bars share), and a notification when a run ends while the user works elsewhere
// (the freedesktop notification service). Without a session bus, or without a service that
// listens, nothing happens and nothing waits: these are courtesies, never a condition of a run.
// UI thread only.

#include <QString>

#include <optional>

namespace desktop_bus {

// The entry's progress bar at `share` (0..1), or hidden when nothing is given; `urgent` asks the
// entry to draw the user's attention.
void ShowLauncherProgress(std::optional<double> share, bool urgent = false);

// A notification with a summary and a body; false when no notification service is there.
bool Notify(const QString& summary, const QString& body);

} // namespace desktop_bus
