#pragma once

// A DVD as a source: which paths are a DVD (a VIDEO_TS folder, the folder holding it, its
// VIDEO_TS.IFO, a disc image, a disc drive), and the name under which one title of it travels
// through the layers that otherwise pass file names (planner, engine, probe, player). Plain
// strings and the file system only, so that any layer may ask.

#include <optional>
#include <string>

namespace dvd {

// The path libdvdread opens for `path` when it is a DVD, else nothing: the folder holding
// VIDEO_TS (also for the VIDEO_TS folder and its VIDEO_TS.IFO), the image file (".iso", ".img"
// in any case) or the block device, as an absolute path.
std::optional<std::string> FindDvdRoot(const std::string& path);

// Whether `path` looks like a DVD folder or image by its name alone (no disc access): what the
// open dialog and a drop accept besides media files.
bool LooksLikeDvd(const std::string& path);

// One title of a DVD. Title numbers count from 1 as the disc's menus do.
struct TitleRef {
    std::string root; // as FindDvdRoot gives it
    int title = 1;
};

// "dvd://<title><root>", e.g. "dvd://2/home/me/Film": never the name of a file, since every
// file name the program passes on is absolute.
std::string TitleSourceName(const TitleRef& ref);
std::optional<TitleRef> ParseTitleSourceName(const std::string& name);

// The file behind a source name: the DVD's root for a title, the name itself otherwise.
std::string SourceFileOf(const std::string& name);

// The title's number for the user ("Title 2 of /home/me/Film"), or the name itself.
std::string SourceDisplayName(const std::string& name);

// The VIDEO_TS folder a VOB file of a title set lies in and the title set's number, when its
// IFO lies beside it ("VTS_03_2.VOB" -> 3); nothing for menus (VTS_nn_0.VOB, VIDEO_TS.VOB) and
// other files.
struct VobPlace {
    std::string root;
    int titleSet = 0;
};
std::optional<VobPlace> TitleSetOfVob(const std::string& path);

} // namespace dvd
