#pragma once

// Owners for libdvdread's handles: the disc, an IFO and a title set's VOB files. Each deleter
// calls the library's own close function. Only this folder includes libdvdread's headers.

#include <cstdint> // libdvdread's headers use the fixed-size integers without including them

extern "C" {
#include <dvdread/dvd_reader.h>
#include <dvdread/ifo_read.h>
#include <dvdread/ifo_types.h>
}

#include <memory>
#include <string>

namespace dvd {

struct ReaderDeleter {
    void operator()(dvd_reader_t* p) const { DVDClose(p); }
};
struct IfoDeleter {
    void operator()(ifo_handle_t* p) const { ifoClose(p); }
};
struct FileDeleter {
    void operator()(dvd_file_t* p) const { DVDCloseFile(p); }
};

using Reader = std::unique_ptr<dvd_reader_t, ReaderDeleter>;
using Ifo = std::unique_ptr<ifo_handle_t, IfoDeleter>;
using File = std::unique_ptr<dvd_file_t, FileDeleter>;

// Opens the disc at root (as FindDvdRoot gives it) without libdvdread's own messages on the
// terminal; null when it is no DVD that libdvdread can read.
Reader OpenDisc(const std::string& root);

} // namespace dvd
