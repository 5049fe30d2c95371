#pragma once

// What the window opens for a path the user chose or dropped: a DVD (its folder, VIDEO_TS.IFO,
// an image) opens the title chosen in a small list of its titles; a VOB file of a title set
// whose IFOs lie beside it offers the whole title it belongs to; anything else opens as it is.
// Every dialog runs through ExecModal.

#include <optional>
#include <string>
#include <vector>

class QWidget;

struct ChosenSource {
    std::string name;                  // what the window passes on as its source
    std::vector<double> chapterStarts; // of a DVD title; empty otherwise
};

// Nothing when the user cancelled the title list, or the disc cannot be read (told in a box).
std::optional<ChosenSource> ChooseSource(QWidget* parent, const std::string& path);
