#include "app/cli/cli_run.h"

#include "app/cli/cli_info.h"
#include "app/cli/cli_options.h"
#include "app/cli/console_host.h"
#include "conversion/pipelines/convert_part.h"
#include "conversion/planner/main_state.h"
#include "conversion/planner/plan.h"
#include "conversion/planner/selection.h"
#include "conversion/planner/source_probe.h"
#include "conversion/planner/temp_avi.h"
#include "conversion/planner/track_choice.h"
#include "conversion/run/conversion_run.h"
#include "media/pending_output.h"
#include "platform/av/log_level.h"
#include "platform/dvd/dvd_info.h"
#include "platform/dvd/dvd_source.h"
#include "platform/dvd/title_input.h"
#include "platform/probe/media_detector.h"
#include "platform/registry/registry_store.h"
#include "platform/probe/source_tracks.h"
#include "platform/user_texts/format_text.h"
#include "platform/user_texts/tell_user.h"
#include "platform/user_texts/user_texts.h"
#include "settings/store/settings.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <ostream>
#include <sys/stat.h>
#include <system_error>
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
    if (o.frameRateLimit) {
        ReduceFramesThreshold = *o.frameRateLimit;
    }
    if (o.stereo) {
        Stereo = true;
    }
    if (o.mono) {
        Stereo = false;
    }
    if (o.quality) {
        Quality = *o.quality;
    }
    if (o.codec) {
        Codec = *o.codec;
    }
    if (o.deinterlace) {
        Deinterlace = *o.deinterlace;
    }
    if (o.crop) {
        CropBlackBars = *o.crop == 1;
    }
    DeriveAudioFormat();
}

void ApplySelection(MainState& state, const CliOptions& o,
                    const std::vector<dvd::Chapter>& chapters) {
    CommandLineSelection view;
    if (o.splitChapters) {
        SplitByChaptersClick(state, view, true);
        return;
    }
    if (o.chapters) {
        const auto [first, last] = *o.chapters;
        state.SelectionStart = chapters[static_cast<std::size_t>(first - 1)].start;
        // A part runs a second past the selection's end: end a second before the next chapter.
        state.SelectionEnd = last < static_cast<int>(chapters.size())
                                 ? std::max(chapters[static_cast<std::size_t>(last)].start - 1.0,
                                            state.SelectionStart + 0.04)
                                 : 0.0;
        return;
    }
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

std::string SystemText(int error) {
    return std::strerror(error);
}

// What is wrong with the source file itself, before anyone tries to read its streams; empty when
// it is a readable, non-empty file.
std::string SourceFileProblem(const std::string& path) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) {
        return SystemText(errno);
    }
    if (S_ISDIR(st.st_mode)) {
        return user_text::CliSourceIsFolder;
    }
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) {
        return SystemText(errno);
    }
    ::close(fd);
    if (S_ISREG(st.st_mode) && st.st_size == 0) {
        return user_text::CliSourceEmpty;
    }
    return {};
}

// Whether an output can be written at name: its folder exists and takes new files, and the
// name is free or, with --overwrite, a regular file that may be replaced. What the save dialog
// checks in the window, with the overwrite question answered by --overwrite.
std::string OutputNameProblem(const std::string& name, bool overwrite) {
    struct stat st {};
    if (::stat(name.c_str(), &st) == 0) {
        if (S_ISDIR(st.st_mode)) {
            return FormatText(user_text::CliOutputIsFolder, name.c_str());
        }
        if (!S_ISREG(st.st_mode)) {
            return FormatText(user_text::CliOutputNotRegular, name.c_str());
        }
        if (!overwrite) {
            return FormatText(user_text::CliOutputExists, name.c_str());
        }
    } else if (errno != ENOENT) {
        return FormatText(user_text::CliOutputProblem, name.c_str(), SystemText(errno).c_str());
    } else if (!overwrite && NameIsTaken(name)) {
        // A link that leads nowhere: the name is in use all the same.
        return FormatText(user_text::CliOutputExists, name.c_str());
    }
    const fs::path parent = fs::path(name).parent_path();
    const std::string folder = parent.empty() ? std::string(".") : parent.string();
    if (::stat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) {
        return FormatText(user_text::CliNoOutputFolder, folder.c_str());
    }
    if (::access(folder.c_str(), W_OK | X_OK) != 0) {
        return FormatText(user_text::CliOutputFolderRefuses, folder.c_str(),
                          SystemText(errno).c_str());
    }
    return {};
}

void PrintDiscInfo(const dvd::DiscInfo& disc, std::ostream& out) {
    for (const dvd::TitleInfo& title : disc.titles) {
        out << dvd::TitleSummary(title)
            << (title.number == disc.mainTitle ? user_text::CliInfoMain : "") << '\n';
        for (std::size_t c = 0; c < title.chapters.size(); ++c) {
            const dvd::Chapter& chapter = title.chapters[c];
            out << FormatText(user_text::CliInfoChapter, static_cast<int>(c + 1),
                              FormatHms(static_cast<std::int32_t>(chapter.start * 1000)).c_str(),
                              FormatHms(static_cast<std::int32_t>(chapter.length * 1000)).c_str())
                << '\n';
        }
        for (std::size_t i = 0; i < title.sound.size(); ++i) {
            const dvd::SoundTrack& track = title.sound[i];
            out << FormatText(user_text::CliInfoSound, static_cast<int>(i + 1),
                              dvd::LanguageName(track.language).c_str(), track.format.c_str())
                << '\n';
        }
        for (std::size_t i = 0; i < title.subtitles.size(); ++i) {
            out << FormatText(user_text::CliInfoSubtitles, static_cast<int>(i + 1),
                              dvd::LanguageName(title.subtitles[i].language).c_str())
                << '\n';
        }
    }
}

// A DVD source becomes the name of its chosen title, with the title's chapters. Returns false
// (having said why) when the disc or the choice cannot be used.
bool ChooseDvdTitle(MainState& state, const CliOptions& o, const std::string& source,
                    const std::string& root, std::vector<dvd::Chapter>& chapters,
                    std::ostream& err) {
    dvd::DiscInfo disc;
    std::string why;
    if (result::Failed(dvd::ReadDiscInfo(root, disc, why))) {
        err << FormatText(user_text::CliFileLine, source.c_str(), why.c_str()) << '\n';
        return false;
    }
    const int number = o.title.value_or(disc.mainTitle);
    const auto title = std::find_if(disc.titles.begin(), disc.titles.end(),
                                    [&](const dvd::TitleInfo& t) { return t.number == number; });
    if (title == disc.titles.end()) {
        err << FormatText(user_text::CliLine, FormatText(user_text::DvdNoSuchTitle, number,
                                                         static_cast<int>(disc.titles.size()))
                                                  .c_str())
            << '\n';
        return false;
    }
    const int count = static_cast<int>(title->chapters.size());
    if (o.chapters && o.chapters->second > count) {
        err << FormatText(user_text::CliLine,
                          FormatText(user_text::CliNoSuchChapter, number, count).c_str())
            << '\n';
        return false;
    }
    // An encrypted or damaged disc is refused before anything is written.
    const dvd::TitleRef ref{root, number};
    if (const std::string problem = dvd::TitleProblem(ref); !problem.empty()) {
        err << FormatText(user_text::CliLine, problem.c_str()) << '\n';
        return false;
    }
    state.SourceFileName = dvd::TitleSourceName(ref);
    chapters = title->chapters;
    for (const dvd::Chapter& chapter : chapters) {
        state.ChapterStarts.push_back(chapter.start);
    }
    return true;
}

// --info: the titles of the DVD at source, with their chapters and languages.
int ListDisc(const std::string& source, std::ostream& out, std::ostream& err) {
    const auto root = dvd::FindDvdRoot(source);
    dvd::DiscInfo disc;
    std::string why;
    if (!root) {
        err << FormatText(user_text::CliLine,
                          FormatText(user_text::CliInfoNoDvd, source.c_str()).c_str())
            << '\n';
        return cli_exit::BadUsage;
    }
    if (result::Failed(dvd::ReadDiscInfo(*root, disc, why))) {
        err << FormatText(user_text::CliFileLine, source.c_str(), why.c_str()) << '\n';
        return cli_exit::BadUsage;
    }
    PrintDiscInfo(disc, out);
    return cli_exit::Complete;
}

// resolved is the name output leads to; output as typed is checked too, since a link that leads
// nowhere is an existing name that --overwrite alone may replace.
std::string CheckOutputs(const MainState& state, const std::string& output,
                         const std::string& resolved, bool overwrite) {
    if (std::string problem = OutputNameProblem(output, overwrite); !problem.empty()) {
        return problem;
    }
    for (const std::string& name : OutputNamesOfRun(state, resolved)) {
        if (std::string problem = OutputNameProblem(name, overwrite); !problem.empty()) {
            return problem;
        }
    }
    return {};
}

// Applies --audio-track and --subtitles to the source's tracks; empty when done, else why not.
std::string ApplyTrackChoices(MainState& state, const CliOptions& o) {
    if (o.audioTrack) {
        if (std::string problem = ChooseSoundTrack(state, *o.audioTrack); !problem.empty()) {
            return problem;
        }
    }
    if (o.subtitles) {
        if (std::string problem = ChooseSubtitles(state, *o.subtitles); !problem.empty()) {
            return problem;
        }
        // A file with the right name must also hold subtitles libav can read.
        SourceTracks inFile;
        if (!state.SubtitleFile.empty() &&
            (result::Failed(ListSourceTracks(state.SubtitleFile, inFile)) ||
             inFile.OfKind(TrackKind::Subtitle).empty())) {
            return FormatText(user_text::SubtitleFileNoText, state.SubtitleFile.c_str());
        }
    }
    return {};
}

// --info for a file: its length and tracks on standard output.
int ShowSourceInfo(const CliOptions& o, std::ostream& out, std::ostream& err) {
    if (const std::string problem = SourceFileProblem(o.source); !problem.empty()) {
        err << FormatText(user_text::CliFileLine, o.source.c_str(), problem.c_str()) << '\n';
        return cli_exit::BadUsage;
    }
    SourceTracks tracks;
    if (result::Failed(ListSourceTracks(o.source, tracks))) {
        err << FormatText(user_text::CliFileLine, o.source.c_str(), user_text::CliSourceUnreadable)
            << '\n';
        return cli_exit::BadUsage;
    }
    out << SourceInfoText(tracks);
    return cli_exit::Complete;
}

// One source into its output (a file, or the first of its parts): probe, check, convert.
int ConvertSource(const CliOptions& o, const std::string& source, const std::string& output,
                  std::ostream& err, bool errIsTerminal) {
    MainState state;
    MakeTempAviFileNameOfThisProcess(state);
    const FrameSize frame = OutputFrameSizeOf(ScreenSize);
    state.OutputWidth = frame.Width;
    state.OutputHeight = frame.Height;
    std::error_code ec;
    state.SourceFileName = fs::absolute(source, ec).string();
    if (ec) {
        state.SourceFileName = source;
    }
    std::vector<dvd::Chapter> chapters;
    if (const auto root = dvd::FindDvdRoot(state.SourceFileName)) {
        if (!ChooseDvdTitle(state, o, source, *root, chapters, err)) {
            return cli_exit::BadUsage;
        }
    } else if (o.title || o.chapters || o.splitChapters) {
        err << FormatText(user_text::CliLine,
                          FormatText(user_text::CliNotDvd, source.c_str()).c_str())
            << '\n';
        return cli_exit::BadUsage;
    } else if (const std::string problem = SourceFileProblem(state.SourceFileName);
               !problem.empty()) {
        err << FormatText(user_text::CliFileLine, source.c_str(), problem.c_str()) << '\n';
        return cli_exit::BadUsage;
    }
    {
        const auto detector = CreateMediaDetector();
        ProbeSource(state, *detector, state.SourceFileName);
    }
    if (state.SourceKind == source_kind::None) {
        err << FormatText(user_text::CliFileLine, source.c_str(), user_text::CliSourceUnreadable)
            << '\n';
        return cli_exit::BadUsage;
    }
    {
        SourceTracks tracks;
        ListSourceTracks(state.SourceFileName, tracks); // what the detector read, it reads too
        TakeSourceTracks(state, tracks);
    }
    if (const std::string problem = ApplyTrackChoices(state, o); !problem.empty()) {
        err << FormatText(user_text::CliFileLine, source.c_str(), problem.c_str()) << '\n';
        return cli_exit::BadUsage;
    }
    if (o.start && state.ClipDuration > 0 && *o.start >= state.ClipDuration) {
        err << FormatText(user_text::CliLine,
                          FormatText(user_text::CliStartBeyondEnd, state.ClipDuration).c_str())
            << '\n';
        return cli_exit::BadUsage;
    }
    ApplySelection(state, o, chapters);
    // Resolved once: every part's name derives from where a link leads.
    const std::string resolved = ResolvedOutputName(output);
    if (const std::string problem = CheckOutputs(state, output, resolved, o.overwrite);
        !problem.empty()) {
        err << FormatText(user_text::CliLine, problem.c_str()) << '\n';
        return cli_exit::BadUsage;
    }

    ConsoleHost host(state, err, errIsTerminal, o.audio, !o.stretch, resolved, o.quiet);
    host.AllowReplacing(o.overwrite);
    ConversionRun run(
        state, host,
        [&](const std::string& from, const std::string& to) {
            ConvertVideoPart(state, host, from, to);
        },
        [&](const std::string& from, const std::string& to) {
            ConvertAudioPart(state, host, from, to);
        });
    host.Attach(run);
    try {
        run.StartConversionBtnClick();
    } catch (const std::exception& e) {
        err << FormatText(user_text::CliLine, ErrorDisplayText(e.what()).c_str()) << '\n';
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

} // namespace

int RunConverterCommand(const std::vector<std::string>& arguments, std::ostream& out,
                        std::ostream& err, bool errIsTerminal) {
    const CliParseResult parsed = ParseCliArguments(arguments);
    const CliOptions& o = parsed.options;
    if (o.help) {
        out << CliUsage();
        return cli_exit::Complete;
    }
    if (o.version) {
        LoadSettings(); // finds the program's folder, and with it the settings file
        out << CliVersionLine() << '\n'
            << FormatText(user_text::CliSettingsFileLine, SettingsFileName().c_str()) << '\n';
        return cli_exit::Complete;
    }
    if (!parsed.error.empty()) {
        err << FormatText(user_text::CliLine, parsed.error.c_str()) << '\n'
            << user_text::CliTryHelp << '\n';
        return cli_exit::BadUsage;
    }

    // A conversion waits for the encoder's settings while another program holds them: say so,
    // rather than wait in silence.
    registry::SetLockWaitNotice([&err](const std::string& lockFile, bool givingUp) {
        err << FormatText(user_text::CliLine,
                          FormatText(givingUp ? user_text::CliGaveUpWaitingForLock
                                              : user_text::CliWaitingForLock,
                                     lockFile.c_str())
                              .c_str())
            << std::endl;
    });
    struct NoticeEnds {
        ~NoticeEnds() { registry::SetLockWaitNotice({}); }
    } noticeEnds; // err does not outlive this call
    av::ShowLibavLog(o.verbose);
    if (o.info) {
        // A DVD lists its titles; a file, its tracks.
        if (dvd::FindDvdRoot(o.source)) {
            return ListDisc(o.source, out, err);
        }
        return ShowSourceInfo(o, out, err);
    }
    LoadSettings();
    ApplySettingOverrides(o);

    // Several sources are converted one after the other; a source that cannot be converted does
    // not stop the others, a cancel stops them all. The exit status is the worst one.
    int status = cli_exit::Complete;
    for (const std::string& source : o.sources) {
        const std::string output =
            o.outputFolder.empty() ? o.output : OutputNameInFolder(o.outputFolder, source, o.audio);
        const int result = ConvertSource(o, source, output, err, errIsTerminal);
        if (result == cli_exit::Cancelled) {
            return result;
        }
        status = std::max(status, result);
    }
    return status;
}
