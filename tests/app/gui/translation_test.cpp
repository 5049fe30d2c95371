// Translations: the template the build makes holds the table's texts and the window's captions,
// and a translation made from it (compiled with lrelease here) is loaded for its locale and used
// for the table's texts, filled in or not; one whose placeholders differ is not used.

#include "app/gui/translations_loader.h"
#include "platform/user_texts/format_text.h"
#include "platform/user_texts/translation.h"
#include "platform/user_texts/user_texts.h"
#include "test_support.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QApplication>
#include <QCoreApplication>

#include <filesystem>
#include <regex>

namespace {

namespace fs = std::filesystem;
using pvtest::Quote;

// The template is looked for in a "translations" folder that sits beside the test binary's
// directory, one level up from BinDir.
fs::path TemplatePath() {
    return pvtest::BinDir().parent_path() / "translations" / "portavid.ts";
}

// The template with a translation filled in for the given English texts.
std::string Translated(std::string ts,
                       const std::vector<std::pair<std::string, std::string>>& done) {
    // Keeps the captured version and replaces the root tag's other attributes with language de_DE,
    // so the compiled file is a German translation.
    ts = std::regex_replace(ts, std::regex("<TS version=\"([^\"]*)\"[^>]*>"),
                            "<TS version=\"$1\" language=\"de_DE\">");
    for (const auto& [english, german] : done) {
        const std::string source = "<source>" + english + "</source>";
        // Each English text is looked up as a whole source element, and its slot is the first
        // empty unfinished translation after that source.
        const std::size_t at = ts.find(source);
        // EXPECT rather than ASSERT lets every missing text be reported, and the check at the next
        // if skips the replacement when either search failed.
        EXPECT_NE(at, std::string::npos) << english;
        const std::string empty = "<translation type=\"unfinished\"></translation>";
        const std::size_t slot = ts.find(empty, at);
        EXPECT_NE(slot, std::string::npos) << english;
        if (at != std::string::npos && slot != std::string::npos) {
            // The new translation element has no type attribute, so the message no longer counts
            // as unfinished.
            ts.replace(slot, empty.size(), "<translation>" + german + "</translation>");
        }
    }
    return ts;
}

class TranslationTest : public ::testing::Test {
protected:
    // The QApplication is created once for the suite and never deleted; argc and argv are static
    // because Qt requires them to stay valid for the application's whole life.
    static void SetUpTestSuite() {
        static int argc = 1;
        static char name[] = "translation-tests";
        static char* argv[] = {name, nullptr};
        static auto* app = new QApplication(argc, argv);
        (void)app;
    }
    // Passes an empty translator after each test, so German loaded in one test does not carry into
    // the next.
    void TearDown() override { SetTextTranslator({}); }
    pvtest::TempDir dir;
};

// The ampersand in the menu caption is escaped as &amp; in the template's XML, so the search must
// use the escaped form.
TEST_F(TranslationTest, TheBuildsTemplateHoldsTheTableAndTheWindowsCaptions) {
    const std::string ts = pvtest::ReadFileBytes(TemplatePath().string());
    ASSERT_FALSE(ts.empty()) << TemplatePath();
    for (const std::string& text :
         {std::string("<name>user_text</name>"), std::string("<name>TMainForm</name>"),
          std::string("<source>You have to open video file first</source>"),
          std::string("<source>Part %d (%4.1f %%)</source>"),
          std::string("<source>Open video file</source>"),
          std::string("<source>E&amp;xit</source>")}) {
        EXPECT_NE(ts.find(text), std::string::npos) << text;
    }
}

TEST_F(TranslationTest, ALanguageAddedAsAFileIsShownAndWrongPlaceholdersFallBackToEnglish) {
    // The third pair turns three placeholders into one %s, so that text must be refused while the
    // other three are used.
    const std::string ts = Translated(pvtest::ReadFileBytes(TemplatePath().string()),
                                      {{"You have to open video or audio file first",
                                        "Bitte zuerst eine Video- oder Tondatei öffnen"},
                                       {"Part %d (%4.1f %%)", "Teil %d (%4.1f %%)"},
                                       {"File %d of %d (%4.1f %%)", "Datei %s"},
                                       {"Open video file", "Videodatei öffnen"}});
    fs::create_directory(dir.path() / "translations");
    pvtest::WriteFileBytes(dir.file("portavid_de.ts"), ts);
    // The compiled .qm goes into the translations folder under the name portavid_de.qm, where
    // LoadTranslations will look for the de_DE locale.
    const pvtest::CommandResult compiled = pvtest::RunCommand(
        "/usr/lib/qt6/bin/lrelease -silent " + Quote(dir.file("portavid_de.ts")) + " -qm " +
        Quote((dir.path() / "translations" / "portavid_de.qm").string()));
    ASSERT_EQ(compiled.exitCode, 0) << compiled.output;

    // The first folder does not exist, so the loader has to pass over it and find the file in the
    // second.
    const QStringList folders{QString::fromStdString((dir.path() / "none").string()),
                              QString::fromStdString((dir.path() / "translations").string())};
    // No French file was made, so loading fails and the table keeps returning its English text.
    EXPECT_FALSE(LoadTranslations(QLocale("fr_FR"), folders));
    EXPECT_EQ(TranslatedText(user_text::NoSourceOpen), user_text::NoSourceOpen);

    ASSERT_TRUE(LoadTranslations(QLocale("de_DE"), folders));
    EXPECT_EQ(TranslatedText(user_text::NoSourceOpen),
              "Bitte zuerst eine Video- oder Tondatei öffnen");
    // With the German text, 2 fills %d, 50.0 fills %4.1f as "50.0", and %% prints a single percent
    // sign.
    EXPECT_EQ(FormatText(user_text::PartProgressLabel, 2, 50.0), "Teil 2 (50.0 %)");
    // "%s" in place of "%d %d %4.1f" would read a number as text: the English text stands.
    EXPECT_EQ(FormatText(user_text::BatchProgressLabel, 2, 5, 45.0), "File 2 of 5 (45.0 %)");
    // Texts nobody translated stay English.
    EXPECT_EQ(FormatText(user_text::StatusErrorWithReason, "x"), "Error: x");
    // Window captions go through Qt's own translate under the TMainForm context, so the loaded
    // file also serves Qt.
    EXPECT_EQ(QCoreApplication::translate("TMainForm", "Open video file"), "Videodatei öffnen");
}

// Only conversions count as placeholders: %% is not one, so extra literal percent signs are
// allowed, but kind, order and count must all match.
TEST(Placeholders, AreComparedByKindAndOrder) {
    EXPECT_TRUE(SamePlaceholders("Part %d (%4.1f %%)", "Teil %d (%4.1f %%)"));
    EXPECT_TRUE(SamePlaceholders("100 %%", "100 %% fertig"));
    EXPECT_FALSE(SamePlaceholders("%d of %s", "%s of %d"));
    EXPECT_FALSE(SamePlaceholders("%4.1f %%", "%d %%"));
    EXPECT_FALSE(SamePlaceholders("%s", "%s %s"));
}

} // namespace
