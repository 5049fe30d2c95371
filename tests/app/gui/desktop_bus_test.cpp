// The window's messages to the desktop, heard by a stand-in desktop on a private session bus of
// this test's own: the task-bar entry's progress and the notification service.

#include "app/gui/desktop_bus.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QElapsedTimer>
#include <QVariantMap>

#include <csignal>
#include <cstdlib>
#include <sstream>

namespace {

// The desktop's side: a notification service and a listener to the launcher entry's signal.
class StandInDesktop : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Notifications")

public:
    // Collected in call order, so the tests can check both content and count.
    QStringList summaries;
    QStringList bodies;
    QVariantMap lastHints;
    QList<QVariantMap> launcherUpdates;
    QStringList launcherEntries;

public slots:
    // The argument order follows the notification interface's Notify call. Only the summary, the
    // body and the hints are kept, and the returned id is the call count, so the first
    // notification gets 1.
    uint Notify(const QString&, uint, const QString&, const QString& summary, const QString& body,
                const QStringList&, const QVariantMap& hints, int) {
        summaries.append(summary);
        bodies.append(body);
        lastHints = hints;
        return static_cast<uint>(summaries.size());
    }
    // Connected to the launcher entry's Update signal in the test; it records the entry name and
    // its property map.
    void LauncherUpdate(const QString& entry, const QVariantMap& properties) {
        launcherEntries.append(entry);
        launcherUpdates.append(properties);
    }
};

// Runs the event loop in 20 ms slices until done holds or ms pass. It returns the final done(), so
// a condition met right at the deadline still counts.
bool SpinUntil(const std::function<bool()>& done, int ms = 5000) {
    QElapsedTimer timer;
    timer.start();
    while (!done() && timer.elapsed() < ms) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    return done();
}

class DesktopBusTest : public ::testing::Test {
protected:
    // The daemon prints its address on the first line and its pid on the second. The bus address
    // is set only when both were read and the daemon started.
    static void SetUpTestSuite() {
        // A session bus of our own, started before anything in this process looks for one.
        const pvtest::CommandResult started = pvtest::RunCommand(
            "dbus-daemon --session --fork --print-address=1 --print-pid=1 2>/dev/null");
        std::istringstream lines(started.output);
        std::getline(lines, s_address);
        lines >> s_daemon;
        if (started.exitCode == 0 && !s_address.empty() && s_daemon > 0) {
            ::setenv("DBUS_SESSION_BUS_ADDRESS", s_address.c_str(), 1);
        }
        // QApplication keeps references to argc and argv for its whole life, so they are static.
        // The application itself is never deleted, which keeps one per process across the suite.
        static int argc = 1;
        static char name[] = "desktop-bus-tests";
        static char* argv[] = {name, nullptr};
        static auto* app = new QApplication(argc, argv);
        (void)app;
    }
    static void TearDownTestSuite() {
        // Stops only a daemon this suite started.
        if (s_daemon > 0) {
            ::kill(s_daemon, SIGTERM);
        }
    }
    void SetUp() override {
        if (s_daemon <= 0) {
            GTEST_SKIP() << "no dbus-daemon to start a private session bus with";
        }
    }

    static inline std::string s_address;
    static inline pid_t s_daemon = 0;
};

// On the fresh bus nobody owns the notification name, so Notify must fail, and must fail within
// two seconds rather than wait for a timeout.
TEST_F(DesktopBusTest, NoNotificationServiceMeansNoNotificationAndNoWait) {
    QElapsedTimer timer;
    timer.start();
    EXPECT_FALSE(desktop_bus::Notify("Conversion complete", "phone.avi: Complete"));
    EXPECT_LT(timer.elapsed(), 2000);
}

TEST_F(DesktopBusTest, TheDesktopHearsTheNotificationAndTheEntrysProgress) {
    // A second, separately named connection plays the desktop's part on the same private bus.
    QDBusConnection desktop =
        QDBusConnection::connectToBus(QString::fromStdString(s_address), "stand-in-desktop");
    ASSERT_TRUE(desktop.isConnected());
    StandInDesktop standIn;
    // ExportAllSlots lets incoming Notify calls reach the slot above.
    ASSERT_TRUE(desktop.registerObject("/org/freedesktop/Notifications", &standIn,
                                       QDBusConnection::ExportAllSlots));
    ASSERT_TRUE(desktop.registerService("org.freedesktop.Notifications"));
    // Empty service and path match the Update signal from any sender and object.
    ASSERT_TRUE(desktop.connect({}, {}, "com.canonical.Unity.LauncherEntry", "Update", &standIn,
                                SLOT(LauncherUpdate(QString, QVariantMap))));

    EXPECT_TRUE(desktop_bus::Notify("Conversion failed", "phone.avi: Error: disk full"));
    // The call and the signal arrive through the event loop, so the checks spin until they are
    // heard.
    ASSERT_TRUE(SpinUntil([&] { return !standIn.summaries.isEmpty(); }));
    EXPECT_EQ(standIn.summaries.first(), "Conversion failed");
    EXPECT_EQ(standIn.bodies.first(), "phone.avi: Error: disk full");
    EXPECT_EQ(standIn.lastHints.value("desktop-entry").toString(), "io.github.portavid.Converter");

    desktop_bus::ShowLauncherProgress(0.25);
    // No fraction plus the urgent flag should hide the progress bar and mark the entry urgent.
    desktop_bus::ShowLauncherProgress(std::nullopt, true);
    ASSERT_TRUE(SpinUntil([&] { return standIn.launcherUpdates.size() == 2; }));
    EXPECT_EQ(standIn.launcherEntries.first(),
              "application://io.github.portavid.Converter.desktop");
    EXPECT_DOUBLE_EQ(standIn.launcherUpdates[0].value("progress").toDouble(), 0.25);
    EXPECT_TRUE(standIn.launcherUpdates[0].value("progress-visible").toBool());
    EXPECT_FALSE(standIn.launcherUpdates[0].value("urgent").toBool());
    EXPECT_FALSE(standIn.launcherUpdates[1].value("progress-visible").toBool());
    EXPECT_TRUE(standIn.launcherUpdates[1].value("urgent").toBool());

    // Releases the name and drops the connection, so the bus has no notification service again.
    desktop.unregisterService("org.freedesktop.Notifications");
    QDBusConnection::disconnectFromBus("stand-in-desktop");
}

} // namespace

#include "desktop_bus_test.moc"
