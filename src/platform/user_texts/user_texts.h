#pragma once

// Every message, status text and error text the program shows its user, each whole with its
// printf placeholders; FormatText (format_text.h) fills them in. A text is never assembled from
// pieces, so each one reads here as the user reads it, and its odd spelling, where the program
// has always shown it so, stays. The captions and hints of the windows stay where the windows
// are laid out.
//
// Translations: the build hands every text of this table to Qt's translation tools under the
// context "user_text" (src/app/translations/CMakeLists.txt), and the window shows each in the user's
// language where a translation is loaded (translation.h).
//
// The texts are grouped by who shows them. The engine's and the encoders' own reasons for a
// failed render (platform/engine, platform/encoders) and the texts of the result codes
// (platform/result) stay with the code that knows the failure.

namespace user_text {

// The error box and the application's handler of an error that escaped (tell_user.h).
inline constexpr char ErrorBoxCaption[] = "Error";
inline constexpr char UnknownError[] = "Unknown error";

// Starting a conversion: the messages that refuse it.
inline constexpr char NoSourceOpen[] = "You have to open video or audio file first";
inline constexpr char NoVideoSourceOpen[] = "You have to open video file first";
inline constexpr char NoAudioSourceOpen[] = "You have to open audio file first";
inline constexpr char ClipTooShortToSplit[] =
    "The clip is too short to be split into %d parts: each part must be longer than one second";
inline constexpr char OutputWouldReplaceSource[] =
    "The output file %s would replace the source file";

// The progress of a run: the time label, the application's title during and after it.
inline constexpr char ProgressLabel[] = "%4.1f %%";
inline constexpr char PartProgressLabel[] = "Part %d (%4.1f %%)";
inline constexpr char ProgressTitle[] = "Quillory %d %%";
inline constexpr char IdleTitle[] = "Quillory";
// The window's status panel while a part is rendered, once the time left can be told: the part's,
// and the whole run's when it has several parts.
inline constexpr char ProcessingPartLeft[] = "Processing... %s left";
inline constexpr char ProcessingPartAndRunLeft[] = "Processing... %s left, all parts %s";

// A batch of several files: the progress label, why a file was not converted, and the question
// and summary of the window.
inline constexpr char BatchProgressLabel[] = "File %d of %d (%4.1f %%)";
inline constexpr char BatchPartProgressLabel[] = "File %d of %d, part %d (%4.1f %%)";
inline constexpr char BatchNoVideo[] = "no picture to convert";
inline constexpr char BatchNoSound[] = "no sound to convert";
inline constexpr char BatchAsk[] =
    "Convert these %d files one after another with the current settings?\n\n%s\n\nEach file is "
    "converted whole (or split as the split buttons say) into a folder you choose next. Choose "
    "No to open only the first file.";
inline constexpr char BatchFolderCaption[] = "Folder for the converted files";
inline constexpr char BatchReplaceAsk[] =
    "These files exist already and will be replaced:\n\n%s\n\nReplace them?";
inline constexpr char BatchSummary[] = "The conversion of %d files has ended:\n\n%s";
inline constexpr char BatchSummaryLine[] = "%s: %s";
inline constexpr char BatchNotConverted[] = "not converted";

// Status panel 0 when a part ends, unless the part has a message of its own.
inline constexpr char StatusComplete[] = "Complete";
inline constexpr char StatusError[] = "Error";
inline constexpr char StatusAborted[] = "Aborted by user";
// The window's status panel for a failed part: its reason after the short status.
inline constexpr char StatusErrorWithReason[] = "Error: %s";
// The desktop notification when a run ends while the window is not active: its summary by the
// run's outcome, and its body with the output file and the status panel's text.
inline constexpr char NotifyRunComplete[] = "Conversion complete";
inline constexpr char NotifyRunFailed[] = "Conversion failed";
inline constexpr char NotifyRunAborted[] = "Conversion aborted by user";
inline constexpr char NotifyRunBody[] = "%s: %s";
// The window's message when no part of a run could be converted.
inline constexpr char RunFailed[] =
    "The conversion failed.\n\n%s\n\nCheck that the output folder exists and that you may write "
    "there, that its disk has room and that the source plays in the preview, then start the "
    "conversion again.";

// The selection in the status panels: the split buttons' text in panel 0, the times in 1 and 2.
inline constexpr char WholeClipSelected[] = "Select entire clip for conversion as single piece, %s";
inline constexpr char ClipSplit[] = "Split entire clip for conversion to %d equal parts, %s each";
inline constexpr char SelectionStartPanel[] = "Start time   %s";
inline constexpr char SelectionEndPanel[] = "End time   %s";

// A part being converted: its status while rendering, and why it failed.
inline constexpr char Processing[] = "Processing...";
inline constexpr char Mp3EncoderMissing[] = "Missing or wrong LAME_ENC.DLL";
inline constexpr char InterfaceMissing[] = "Cannot get %s interface";
inline constexpr char RenderNotStarted[] = "The render could not be started";
inline constexpr char OutputDiskFull[] = "Cannot write %s: %s";
inline constexpr char IntermediateUnreadable[] = "Cannot read the intermediate file %s";
inline constexpr char OutputNotMade[] = "Cannot make %s from the intermediate file %s";
inline constexpr char OutputFolderRefuses[] = "Cannot create a file in %s: %s";
inline constexpr char OutputNotRenamed[] = "Cannot rename the finished file to %s: %s";
inline constexpr char OutputAppearedMeanwhile[] =
    "%s exists: it appeared during the conversion and was left as it is; this part's output is "
    "saved as %s";
inline constexpr char OutputAppearedMeanwhileNotKept[] =
    "%s exists: it appeared during the conversion and was left as it is; this part's output "
    "could not be saved under another name (%s)";
inline constexpr char OutputExistsAlready[] =
    "%s exists and may not be replaced";

// The save dialog, when the chosen file may not be replaced.
inline constexpr char OutputReadOnly[] =
    "%s\nThis file is set to read-only.\nTry again with a different file name.";

// The encoders' registry profiles and their options.
inline constexpr char CodecPropertiesNotSet[] =
    "Can't set video codec properties (no permissions?)";
inline constexpr char EncoderProfileNotWritten[] = "Cannot write the encoder's settings to %s: %s";
inline constexpr char CodecHasNoPropertyPage[] = "This codec has no property page";
inline constexpr char CodecNotFound[] = "Can't found %s codec";
inline constexpr char RegistryWriteFailed[] = "Failed to set data for '%s'";
inline constexpr char RegistryReadFailed[] = "Failed to get data for '%s'";
inline constexpr char RegistryWrongType[] = "Invalid data type for '%s'";

// The settings file and the numbers the user types.
inline constexpr char SettingsNotWritten[] = "Unable to write to %s";
inline constexpr char NotAnInteger[] = "'%s' is not a valid integer value";

// The preview: platform failures (the platform's text for the code, then the code), its timer,
// lists and the video window's value ranges.
inline constexpr char PlatformFailure[] = "%s ($%X).";
inline constexpr char NoTimers[] = "Not enough timers available";
inline constexpr char ListIndexOutOfBounds[] = "List index out of bounds (%d)";
inline constexpr char BrightnessOutOfRange[] =
    "Value %d out of range. Value must bee between 0 -> 10.000";
inline constexpr char ContrastOutOfRange[] =
    "Value %d out of range. Value must bee between 0 -> 20.000";
inline constexpr char HueOutOfRange[] = "Value %d out of range. Value must bee between -180 -> 180";
inline constexpr char SaturationOutOfRange[] =
    "Value %d out of range. Value must bee between 0 -> 20.000";
inline constexpr char SharpnessOutOfRange[] =
    "Value %d out of range. Value must bee between 0 -> 10";
inline constexpr char GammaOutOfRange[] = "Value %d out of range. Value must bee between 1 -> 500";
inline constexpr char DigitalZoomOutOfRange[] =
    "Value %d out of range. Value must bee between 0 -> 99";

// The window's command line (portavid): its help, its version and its one complaint.
inline constexpr char GuiUsage[] =
    "Usage: portavid [options] [FILE...]\n"
    "\n"
    "Opens the window of Portavid Converter, which turns a video into an AVI for a phone screen\n"
    "and the sound of a source into an MP3 file. A FILE given is opened as if dropped on the\n"
    "window; several files are offered for conversion one after another.\n"
    "\n"
    "Options:\n"
    "  -h, --help     show this text and exit\n"
    "      --version  show the program's version and exit\n"
    "\n"
    "The window's toolkit takes its own options as well (for example -platform, -style).\n"
    "portavid-convert converts without a window; see portavid-convert --help.\n";
inline constexpr char GuiVersion[] = "portavid (Portavid Converter) %s\n";
inline constexpr char GuiUnknownOption[] = "portavid: unknown option: %s\nTry 'portavid --help'.\n";

// Sound and subtitle tracks: how a track is listed (in the window's menus and by --info), and why
// a choice of track cannot be made. A list of tracks is their labels joined by TrackListJoin.
inline constexpr char TrackLabel[] = "%d: %s, %s";           // 1: English, AC-3 5.1
inline constexpr char TrackLabelNoLanguage[] = "%d: %s";     // 1: AC-3 5.1
inline constexpr char SoundOfTrack[] = "%s %s";              // AC-3 5.1
inline constexpr char PicturesOfTrack[] = "%s %dx%d";         // MPEG-2 720x576
inline constexpr char ChannelsMono[] = "mono";
inline constexpr char ChannelsStereo[] = "stereo";
inline constexpr char ChannelsCount[] = "%d channels";
inline constexpr char TrackListJoin[] = "; ";
inline constexpr char TrackListNone[] = "none";
inline constexpr char NoSuchSoundTrack[] = "there is no sound track %d; the sound tracks are: %s";
inline constexpr char NoSoundTrackInLanguage[] =
    "there is no sound track in %s (%s); the sound tracks are: %s";
inline constexpr char NoSuchSubtitleTrack[] =
    "there is no subtitle track %d; the subtitle tracks are: %s";
inline constexpr char NoSubtitleTrackInLanguage[] =
    "there is no subtitle track in %s (%s); the subtitle tracks are: %s";
inline constexpr char NotATrackChoice[] =
    "'%s' is neither a track number nor a language code (like en, fra or fre)";
inline constexpr char SubtitleFileUnreadable[] = "cannot read the subtitle file %s: %s";
inline constexpr char SubtitleFileKind[] =
    "%s is not a subtitle file (.srt, .ass, .ssa or .vtt)";
inline constexpr char SubtitleFileNoText[] = "no subtitles found in %s";

// The command line (portavid-convert): every line it writes starts with the program's name.
inline constexpr char CliLine[] = "portavid-convert: %s";
inline constexpr char CliFileLine[] = "portavid-convert: %s: %s";
inline constexpr char CliTryHelp[] = "Try 'portavid-convert --help'.";
inline constexpr char CliOptionNeedsValue[] = "%s needs a value: %s";
inline constexpr char CliBadValue[] = "bad value for %s: '%s' (expected %s)";
inline constexpr char CliUnknownOption[] = "unknown option: %s";
inline constexpr char CliUnknownOptionNearest[] = "unknown option: %s (did you mean %s?)";
inline constexpr char CliOptionTakesNoValue[] = "%s takes no value";
inline constexpr char CliExpectedSources[] = "expected one or more SOURCE names with -o FOLDER";
inline constexpr char CliSettingsFileLine[] = "Settings file: %s";
inline constexpr char CliExpectedSourceAndOutput[] = "expected SOURCE and OUTPUT";
inline constexpr char CliSourceNameEmpty[] = "the SOURCE name is empty";
inline constexpr char CliOutputNameEmpty[] = "the OUTPUT name is empty";
inline constexpr char CliOutputIsFolderName[] = "OUTPUT names a folder: %s";
inline constexpr char CliStereoAndMono[] = "--stereo and --mono exclude each other";
inline constexpr char CliEndZero[] =
    "--end must be more than 0 (leave it out to convert to the end)";
inline constexpr char CliSplitWithStartOrEnd[] =
    "--split converts the whole clip; it cannot be combined with --start/--end";
inline constexpr char CliChaptersWithStartOrEnd[] =
    "--chapters chooses the selection; it cannot be combined with --start/--end";
inline constexpr char CliInfoExpectsSource[] = "--info expects SOURCE only";
inline constexpr char CliNotDvd[] = "%s is not a DVD; --title, --chapters and --split chapters "
                                    "choose among the titles and chapters of a DVD";
inline constexpr char CliNoSuchChapter[] = "title %d has %d chapters";
inline constexpr char CliInfoNoDvd[] = "%s: not a DVD (a VIDEO_TS folder, its parent or an image)";
inline constexpr char CliInfoMain[] = "  (main film)";
inline constexpr char CliInfoChapter[] = "  chapter %d: %s (%s)";
inline constexpr char CliInfoSound[] = "  sound %d: %s, %s";
inline constexpr char CliInfoSubtitles[] = "  subtitles %d: %s";
inline constexpr char CliEndBeforeStart[] = "--end must not be before --start";
inline constexpr char CliSourceIsFolder[] = "this is a folder, not a media file";
inline constexpr char CliSourceEmpty[] = "the file is empty";
inline constexpr char CliSourceUnreadable[] = "not a media file libav can read";
inline constexpr char CliStartBeyondEnd[] = "--start is beyond the end of the clip (%g s)";
inline constexpr char CliOutputIsFolder[] = "%s is a folder";
inline constexpr char CliOutputNotRegular[] = "%s is not a regular file";
inline constexpr char CliOutputExists[] =
    "the output file exists: %s (use --overwrite to replace it)";
inline constexpr char CliOutputProblem[] = "%s: %s";
inline constexpr char CliNoOutputFolder[] = "the output folder does not exist: %s";
inline constexpr char CliOutputFolderRefuses[] = "cannot write in the output folder %s: %s";
inline constexpr char CliInfoDuration[] = "Duration   %s";
inline constexpr char CliInfoDurationUnknown[] = "Duration   unknown";
inline constexpr char CliInfoVideoTrack[] = "Video      %s%s";
inline constexpr char CliInfoSoundTrack[] = "Sound      %s%s";
inline constexpr char CliInfoSubtitleTrack[] = "Subtitles  %s%s";
inline constexpr char CliInfoNoVideo[] = "Video      none";
inline constexpr char CliInfoNoSound[] = "Sound      none";
inline constexpr char CliInfoNoSubtitles[] = "Subtitles  none";
inline constexpr char CliInfoDefault[] = ", default";
inline constexpr char CliInfoInterlaced[] = ", interlaced";
inline constexpr char CliInfoProgressive[] = ", progressive";
inline constexpr char CliInfoTextSubtitles[] = ", text";
inline constexpr char CliInfoPictureSubtitles[] = ", pictures";
inline constexpr char CliCodecsNotFound[] = "Some codecs required by Portavid were not found.";
inline constexpr char CliSoundOnlySource[] =
    "%s (the file has sound only: --audio converts its sound to MP3)";
inline constexpr char CliWaitingForLock[] =
    "waiting for %s, which another program holds (another conversion, or the window's preferences)";
inline constexpr char CliGaveUpWaitingForLock[] =
    "gave up waiting for %s: the encoder's settings are neither read nor written";
inline constexpr char CliPartLine[] = "part %d of %d: %s";
inline constexpr char CliProgressLine[] = "part %d of %d  %5.1f %%  elapsed %s";
inline constexpr char CliProgressLineWithLeft[] = "part %d of %d  %5.1f %%  elapsed %s  left %s";

// DVDs: the title list, and what is wrong with a disc.
inline constexpr char ClipSplitByChapters[] =
    "Split entire clip for conversion to %d parts, one per chapter";
inline constexpr char DvdTitleOfDisc[] = "Title %d of %s";
inline constexpr char DvdTitleLine[] = "Title %d: %s, %d chapters, %s";
inline constexpr char DvdTitleLineOneChapter[] = "Title %d: %s, %d chapter, %s";
inline constexpr char DvdUnknownLanguage[] = "Unknown language";
inline constexpr char DvdCannotOpen[] = "%s cannot be opened as a DVD";
inline constexpr char DvdDamaged[] =
    "The DVD %s is damaged: its table of titles (VIDEO_TS.IFO) cannot be read";
inline constexpr char DvdNoTitles[] = "The DVD %s has no title that can be read";
inline constexpr char DvdNoSuchTitle[] = "There is no title %d on this DVD (it has %d)";
inline constexpr char DvdTitleSetUnreadable[] =
    "The DVD is damaged: title set %d, which holds title %d, cannot be read";
inline constexpr char DvdBlocksUnreadable[] =
    "The DVD %s is damaged: block %u of the title cannot be read";
inline constexpr char DvdEncrypted[] =
    "The DVD %s is encrypted. Portavid Converter reads unencrypted DVDs and copies of them "
    "only; nothing was written.";
inline constexpr char DvdChooseTitleCaption[] = "Choose a title";
inline constexpr char DvdChooseTitlePrompt[] =
    "%s is a DVD. Choose the title to open (the main film is chosen):";
inline constexpr char DvdWholeTitleQuestion[] =
    "%s is part of title %d of a DVD (%s). Open the whole title instead of this file alone?";
inline constexpr char DvdTitleUnreadable[] = "Title %d of the DVD %s cannot be read: %s";

} // namespace user_text
