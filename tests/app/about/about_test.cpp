// The About box and the help page.

#include "app/about/about_box.h"

#include "controls/modal.h"
#include "opened_urls.h"
#include "settings/help/help_page.h"
#include "settings/store/settings.h"
#include "test_support.h"
#include "widget_test_support.h"

#include <QFile>
#include <QGuiApplication>
#include <QRegularExpression>
#include <QScreen>
#include <QSet>
#include <QTest>
#include <gtest/gtest.h>

namespace {

TEST(AboutBox, ShowsTheProductCentredAndClosesWithEnter) {
    TAboutBox box;
    EXPECT_EQ(box.windowTitle(), "About Portavid Converter");
    // These pixel sizes and places assume the box lays out the same way every time.
    EXPECT_EQ(box.size(), QSize(298, 234));
    EXPECT_EQ(box.Panel->geometry(), QRect(8, 8, 281, 178));
    EXPECT_EQ(box.ProgramIcon->geometry(), QRect(8, 8, 64, 58));
    EXPECT_FALSE(box.ProgramIcon->pixmap().isNull());
    EXPECT_EQ(box.ProductName->text(), "Portavid Converter");
    EXPECT_EQ(box.Version->text(), "Version 2.0");
    EXPECT_EQ(box.Comments->text(), "Developer:");
    EXPECT_FALSE(box.Label3->text().isEmpty());
    EXPECT_EQ(box.OkBtn->geometry(), QRect(192, 196, 96, 25));
    EXPECT_TRUE(box.OkBtn->Default());

    QRect first;
    // Shown, closed and moved away three times, so each showing must centre the box again rather
    // than keep its last place.
    for (int round = 0; round < 3; ++round) { // centred each time, in the very same place
        pvtest::ShowAndWait(box);
        const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
        // A tolerance of two pixels allows for rounding when the window is centred on an odd-sized
        // screen.
        EXPECT_LE((box.frameGeometry().center() - screen.center()).manhattanLength(), 2);
        if (round == 0) {
            first = box.geometry();
        }
        EXPECT_EQ(box.geometry(), first);
        QTest::keyClick(&box, Qt::Key_Return);
        EXPECT_FALSE(box.isVisible());
        EXPECT_EQ(box.result(), QDialog::Accepted);
        // Moves the box away from the centre, so the next round proves that showing it centres it
        // again.
        box.move(0, 0);
    }
}

// Both links lead somewhere real: the help page beside the program (or the project's address
// when the build was given one), and the page's troubleshooting part.
TEST(AboutBox, LinksOpenTheProgramsHelpThroughTheDesktop) {
    // A folder of the test's own without the installed marker, so the program counts as portable
    // and its help page is expected beside the file named here.
    pvtest::TempDir dir;
    SetProgramFilePath(dir.file("portavid"));
    // Collects the addresses the box hands to the desktop, which Urls() then returns in click
    // order.
    pvtest::OpenedUrls desktop;
    TAboutBox box;
    pvtest::ShowAndWait(box);
    QTest::mouseClick(box.Label4, Qt::LeftButton);
    QTest::mouseClick(box.Label5, Qt::LeftButton);
    // One address for each label clicked; a click that opened nothing or opened twice fails here.
    ASSERT_EQ(desktop.Urls().size(), 2u);
    const QUrl help = QUrl::fromLocalFile(QString::fromStdString(dir.file("Help_Converter.htm")));
    // The first link is either the local help page or, when the build carries a project address,
    // an https page.
    if (desktop.Urls()[0].isLocalFile()) {
        EXPECT_EQ(desktop.Urls()[0], help);
        EXPECT_EQ(box.Label4->text(), "Help_Converter.htm");
    } else {
        EXPECT_EQ(desktop.Urls()[0].scheme(), "https");
        // A host under the reserved .example domain would mean a placeholder address had gone into
        // the build.
        EXPECT_FALSE(desktop.Urls()[0].host().endsWith(".example"));
    }
    // The second link always points to the local page, at the troubleshooting anchor.
    EXPECT_EQ(desktop.Urls()[1].adjusted(QUrl::RemoveFragment), help);
    EXPECT_EQ(desktop.Urls()[1].fragment(), "troubleshooting");
    EXPECT_EQ(box.Label4->toolTip(), "");
    box.hide();
    // Restores the default, so later tests find files from the running executable's folder again.
    SetProgramFilePath({});
}

TEST(AboutBox, RunsThroughTheModalSeam) {
    int shown = 0;
    // Answers the dialog instead of running it, so Execute returns at once; the counter proves it
    // went through exactly once.
    ScopedModalAnswerer answer([&](QDialog& d) {
        ++shown;
        EXPECT_NE(dynamic_cast<TAboutBox*>(&d), nullptr);
        return int(QDialog::Accepted);
    });
    TAboutBox().Execute();
    EXPECT_EQ(shown, 1);
}

TEST(HelpPage, OpensThePageBesideTheProgramAndNothingOfOursWhenItIsMissing) {
    pvtest::TempDir dir;
    SetProgramFilePath(dir.file("portavid"));
    pvtest::OpenedUrls desktop;
    int dialogs = 0;
    // The comma operator counts the dialog and then answers 0.
    ScopedModalAnswerer answer([&](QDialog&) { return ++dialogs, 0; });
    // The temporary folder holds no page, yet the page's address is still handed to the desktop
    // and no error dialog appears.
    OpenHelpPage(); // no page there
    ASSERT_EQ(desktop.Urls().size(), 1u);
    EXPECT_EQ(desktop.Urls()[0].toLocalFile().toStdString(), dir.file("Help_Converter.htm"));
    EXPECT_EQ(dialogs, 0);
    SetProgramFilePath({});
}

// The page the build puts beside the program: complete, self-contained, every internal link
// lands on an anchor, and the troubleshooting section the codec-not-found dialog links to is
// there.
TEST(HelpPage, TheInstalledPageIsSelfContainedAndItsLinksLand) {
    QFile file(QString::fromStdString((pvtest::BinDir() / "Help_Converter.htm").string()));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << "the build copies the page into bin/";
    const QString page = QString::fromUtf8(file.readAll());
    // Rejects src or href values that start with http:, https: or a bare "//", so the page loads
    // nothing from outside.
    EXPECT_FALSE(page.contains(QRegularExpression(R"re((src|href)\s*=\s*"(https?:)?//)re")))
        << "no outside resources";
    QStringList anchors;
    for (const auto& m : QRegularExpression(R"re(id="([^"]+)")re").globalMatch(page)) {
        anchors << m.captured(1);
    }
    // Anchors that other parts of the program or the page itself link to.
    for (const char* needed :
         {"encoder-not-found", "no-sound-device", "file-larger", "source-wont-open", "command-line",
          "screens", "splits", "sound-only", "preferences", "size-cap", "marking"}) {
        EXPECT_TRUE(anchors.contains(needed)) << needed;
    }
    // Every link inside the page must land on an id collected above.
    for (const auto& m : QRegularExpression(R"re(href="#([^"]+)")re").globalMatch(page)) {
        EXPECT_TRUE(anchors.contains(m.captured(1))) << m.captured(1).toStdString();
    }
    for (const char* needed : {"batch", "dvd", "limits", "files"}) {
        EXPECT_TRUE(anchors.contains(needed)) << needed;
    }
}

// Every option that the programs list in their --help is explained on the page, and the page
// explains no option that they do not have.
TEST(HelpPage, ExplainsEveryOptionOfBothProgramsAndNoOther) {
    QFile file(QString::fromStdString((pvtest::BinDir() / "Help_Converter.htm").string()));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QString page = QString::fromUtf8(file.readAll());
    // The lookbehind skips "--" that follows a word character or a hyphen, so "x--y" and "---z"
    // give no match, while "--split" in "use --split" does.
    const QRegularExpression option(R"re((?<![\w-])--[a-z][a-z-]*)re");
    QSet<QString> listed;
    for (const char* program : {"portavid-convert", "portavid"}) {
        const pvtest::CommandResult help =
            pvtest::RunCommand("env -u DISPLAY -u WAYLAND_DISPLAY " +
                               pvtest::Quote((pvtest::BinDir() / program).string()) + " --help");
        ASSERT_EQ(help.exitCode, 0) << help.output;
        for (const auto& m : option.globalMatch(QString::fromStdString(help.output))) {
            listed.insert(m.captured(0));
        }
    }
    // The options the page explains: those of its command-line section (elsewhere it may quote
    // other programs' options, such as apt-get's).
    const qsizetype from = page.indexOf(QStringLiteral("id=\"command-line\""));
    ASSERT_GE(from, 0);
    // The section runs from the command-line anchor to the next h2 heading.
    const QString section = page.mid(from, page.indexOf(QStringLiteral("<h2"), from) - from);
    QSet<QString> explained;
    for (const auto& m : option.globalMatch(section)) {
        explained.insert(m.captured(0));
    }
    // The check runs both ways: each listed option must be explained, and each explained option
    // must exist.
    for (const QString& name : listed) {
        EXPECT_TRUE(explained.contains(name)) << "not on the page: " << name.toStdString();
    }
    for (const QString& name : explained) {
        EXPECT_TRUE(listed.contains(name)) << "no such option: " << name.toStdString();
    }
}

} // namespace
