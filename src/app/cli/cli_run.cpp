#include "app/cli/cli_run.h"

#include "app/cli/cli_options.h"
#include "app/cli/console_host.h"
#include "conversion/run/conversion_run.h"
#include "conversion/pipelines/convert_part.h"
#include "conversion/planner/main_state.h"
#include "platform/probe/media_detector.h"
#include "conversion/planner/plan.h"
#include "conversion/planner/selection.h"
#include "settings/store/settings.h"
#include "conversion/planner/source_probe.h"
#include "conversion/planner/temp_avi.h"
#include "platform/av/log_level.h"

#include <filesystem>
#include <ostream>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// The selection handlers take their position from here and show nothing.
class CommandLineSelection : public ISelectionView {
public:
    double position = 0;
    double TrackPosition() override { return position; }
    void SetTrackSelection(double, double) override {}
    void SetStatusPanel(int, const std::string&) override {}
    void SetSplitButtonsUp() override {}
};

void ApplySettingOverrides(const CliOptions& o) {
    if (o.screen) {
        ScreenSize = *o.screen;
    }
    if (o.maxSize) {
        MaxFileSize = *o.maxSize;
    }
    if (o.bitRate) {
        VideoBitRate = *o.bitRate;
    }
    if (o.stereo) {
        Stereo = true;
    }
    if (o.quality) {
        Quality = *o.quality;
    }
    if (o.codec) {
        Codec = *o.codec;
    }
    DeriveAudioFormat();
}

void ApplySelection(MainState& state, const CliOptions& o) {
    CommandLineSelection view;
    if (o.split) {
        SplitTo2BtnClick(state, view, *o.split, true);
        return;
    }
    if (o.end) {
        view.position = *o.end;
        SetEndBtnClick(state, view);
    }
    if (o.start) {
        view.position = *o.start;
        SetStartBtnClick(state, view);
    }
}

std::vector<std::string> OutputNames(const MainState& state, const std::string& chosen) {
    std::vector<std::string> names{chosen};
    for (int k = 2; k <= state.PartCount; ++k) {
        names.push_back(PartFileName(chosen, k));
    }
    return names;
}

// What the save dialog checks (an existing folder, and the overwrite question, here answered by
// --overwrite), plus one thing it cannot know: an output that is the source itself would be
// destroyed before the later parts of a split have read it.
std::string CheckOutputs(const MainState& state, const CliOptions& o) {
    const fs::path folder = fs::path(o.output).parent_path();
    if (!folder.empty() && !fs::is_directory(folder)) {
        return "the output folder does not exist: " + folder.string();
    }
    std::error_code ec;
    for (const std::string& name : OutputNames(state, o.output)) {
        if (fs::exists(name) && fs::equivalent(name, state.SourceFileName, ec)) {
            return "the output would replace the source: " + name;
        }
        if (!o.overwrite && fs::exists(name)) {
            return "the output file exists: " + name + " (use --overwrite to replace it)";
        }
    }
    return {};
}

// Error texts end in a full stop, as in the window's error display.
std::string Sentence(std::string text) {
    if (!text.empty() && text.back() > '.') {
        text += '.';
    }
    return text;
}

} // namespace

int RunConverterCommand(const std::vector<std::string>& arguments, std::ostream& out,
                        std::ostream& err, bool errIsTerminal) {
    const CliParseResult parsed = ParseCliArguments(arguments);
    const CliOptions& o = parsed.options;
    if (o.help) {
        out << CliUsage();
        return cli_exit::Complete;
    }
    if (!parsed.error.empty()) {
        err << "portavid-convert: " << parsed.error << "\nTry 'portavid-convert --help'.\n";
        return cli_exit::BadUsage;
    }

    av::ShowLibavLog(o.verbose);
    LoadSettings();
    ApplySettingOverrides(o);

    MainState state;
    MakeTempAviFileName(state);
    // Each converter process renders into its own intermediate file, so that several
    // conversions can run side by side.
    state.TempAviFileName = fs::path(state.TempAviFileName)
                                .replace_filename("zelk4444-" + std::to_string(::getpid()) + ".avi")
                                .string();
    const FrameSize frame = OutputFrameSizeOf(ScreenSize);
    state.OutputWidth = frame.Width;
    state.OutputHeight = frame.Height;
    state.SourceFileName = fs::absolute(o.source).string();
    {
        const auto detector = CreateMediaDetector();
        ProbeSource(state, *detector, state.SourceFileName);
    }
    if (o.start && state.ClipDuration > 0 && *o.start >= state.ClipDuration) {
        err << "portavid-convert: --start is beyond the end of the clip (" << state.ClipDuration
            << " s)\n";
        return cli_exit::BadUsage;
    }
    ApplySelection(state, o);
    if (state.SourceKind != 0) {
        if (const std::string problem = CheckOutputs(state, o); !problem.empty()) {
            err << "portavid-convert: " << problem << '\n';
            return cli_exit::BadUsage;
        }
    }

    ConsoleHost host(state, err, errIsTerminal, o.audio, !o.stretch, o.output);
    ConversionRun run(
        state, host,
        [&](const std::string& source, const std::string& output) {
            ConvertVideoPart(state, host, source, output);
        },
        [&](const std::string& source, const std::string& output) {
            ConvertAudioPart(state, host, source, output);
        });
    host.Attach(run);
    try {
        run.StartConversionBtnClick();
    } catch (const std::exception& e) {
        err << "portavid-convert: " << Sentence(e.what()) << '\n';
        return cli_exit::PartFailed;
    }
    if (host.Refused()) {
        return cli_exit::BadUsage;
    }
    if (state.ConversionState == conversion_state::Cancelled) {
        return cli_exit::Cancelled;
    }
    return host.AnyPartFailed() ? cli_exit::PartFailed : cli_exit::Complete;
}
