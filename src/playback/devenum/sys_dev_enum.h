#pragma once

// The device enumeration of the media layer: the filters registered in a category (here the
// video compressors, which are our encoders) with friendly name and class identifier, and the
// presence test and showing of a filter's settings dialog.

#include "platform/encoders/guid.h"
#include "platform/result/result_code.h"
#include "platform/encoders/video_compressor.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

// One filter or category of a TSysDevEnum list.
struct TDevEnumEntry {
    std::string FriendlyName; // at most 255 characters; empty when the platform gives none
    Guid CLSID;               // all zero when the platform gives none
};

// The filter object a list entry binds to.
using TBaseFilter = std::shared_ptr<VideoCompressor>;

class TSysDevEnum {
public:
    // Only the category list filled.
    TSysDevEnum();
    // Category list filled, then SelectGUIDCategory(category).
    explicit TSysDevEnum(const Guid& category);

    int GetCountFilters() const { return static_cast<int>(m_filters.size()); }
    int GetCountCategories() const { return static_cast<int>(m_categories.size()); }
    // Copies; an index outside 0..count-1 raises std::out_of_range ("List index out of bounds").
    TDevEnumEntry GetFilter(int index) const;
    TDevEnumEntry GetCategory(int index) const;

    // Stores the category and refills the filter list (empty for an unknown category).
    void SelectGUIDCategory(const Guid& category);
    void SelectIndexCategory(int index);
    // Case-insensitive, searched from the last entry down; -1 when none matches.
    int FilterIndexOfFriendlyName(const std::string& name) const;
    // A new instance of the filter at index, or null for an index outside the list or an entry
    // that cannot be bound.
    TBaseFilter GetBaseFilter(int index) const;

private:
    Guid m_category;
    std::vector<TDevEnumEntry> m_categories;
    std::vector<TDevEnumEntry> m_filters;
    std::vector<CompressorListing> m_listings; // parallel to m_filters
};

enum TPropertyPage {
    ppDefault,
    ppVFWCapDisplay,
    ppVFWCapFormat,
    ppVFWCapSource,
    ppVFWCompConfig,
    ppVFWCompAbout
};

// True when the filter offers that kind of dialog: our encoders offer ppVFWCompConfig only.
bool HaveFilterPropertyPage(const TBaseFilter& filter, TPropertyPage kind);

// The configuration dialogs live with the preferences dialog, which registers a handler here.
// The handler runs on the UI thread, shows the dialog modally for the filter's registry key and
// returns 0 when the dialog was shown (and confirmed), another code otherwise. `parent` is the
// owner window (a QWidget*, passed through untyped so this layer needs no widgets).
using FilterDialogHandler = std::function<ResultCode(void* parent, VideoCompressor& filter)>;
void SetFilterDialogHandler(FilterDialogHandler handler);

// Shows the dialog modally: 1 for no filter or a kind it does not offer, result::NotImplemented
// when no handler is registered, otherwise the handler's result.
ResultCode ShowFilterPropertyPage(void* parent, const TBaseFilter& filter, TPropertyPage kind);
