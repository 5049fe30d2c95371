/*
 * Sends two kinds of session-bus message: a launcher-entry "Update" signal that carries progress
 * properties, and a "Notify" method call to the notification service. Both return at once when no
 * session bus is connected. Only Notify checks first that its service is registered. Neither waits
 * for a reply to the message itself.
 */
#include "app/gui/desktop_bus.h"

#include "app/gui/application.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QVariantMap>

#include <algorithm>

namespace desktop_bus {

namespace {

constexpr char kLauncherPath[] = "/com/canonical/unity/launcherentry/portavid";
constexpr char kLauncherInterface[] = "com.canonical.Unity.LauncherEntry";
constexpr char kNotifications[] = "org.freedesktop.Notifications";
constexpr char kNotificationsPath[] = "/org/freedesktop/Notifications";

} // namespace

void ShowLauncherProgress(std::optional<double> share, bool urgent) {
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) {
        return;
    }
    QDBusMessage update = QDBusMessage::createSignal(QString::fromLatin1(kLauncherPath),
                                                     QString::fromLatin1(kLauncherInterface),
                                                     QStringLiteral("Update"));
    QVariantMap properties;
    // A share outside 0..1 is clamped; for example, 1.3 is sent as 1.0. With no share, the value
    // sent is 0 and "progress-visible" is false, which hides the bar.
    properties.insert(QStringLiteral("progress"), std::clamp(share.value_or(0.0), 0.0, 1.0));
    properties.insert(QStringLiteral("progress-visible"), share.has_value());
    properties.insert(QStringLiteral("urgent"), urgent);
    // The entry is named by the program's desktop file.
    update << QStringLiteral("application://%1.desktop").arg(QString::fromLatin1(kDesktopId))
           << properties;
    bus.send(update);
}

bool Notify(const QString& summary, const QString& body) {
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected() || bus.interface() == nullptr ||
        !bus.interface()->isServiceRegistered(QString::fromLatin1(kNotifications)).value()) {
        return false;
    }
    QDBusMessage call = QDBusMessage::createMethodCall(
        QString::fromLatin1(kNotifications), QString::fromLatin1(kNotificationsPath),
        QString::fromLatin1(kNotifications), QStringLiteral("Notify"));
    QVariantMap hints;
    hints.insert(QStringLiteral("desktop-entry"), QString::fromLatin1(kDesktopId));
    // The arguments follow the freedesktop Notify signature in order: application name,
    // replaces-id 0 for a new notification, icon name, summary, body, an empty action list, the
    // hints, and -1 for the server's default timeout.
    call << QString::fromLatin1(kMessageCaption) << 0u << QString::fromLatin1(kDesktopId) << summary
         << body << QStringList() << hints << -1;
    // Sent without waiting for the answer: the window goes on at once.
    return bus.send(call);
}

} // namespace desktop_bus
