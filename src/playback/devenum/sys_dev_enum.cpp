/*
 * TSysDevEnum keeps a fixed category list. Selecting a category fills the filter list from the
 * platform's compressor listings, and those listings are kept alongside it index for index.
 * GetBaseFilter binds through a new enumeration of the stored category, not through the kept
 * listings. The free functions test for and show a filter's configuration dialog through one
 * process-wide handler, guarded by a mutex.
 */
#include "playback/devenum/sys_dev_enum.h"

#include "platform/user_texts/format_text.h"
#include "platform/user_texts/user_texts.h"

#include <cctype>
#include <mutex>
#include <stdexcept>

namespace {

constexpr size_t kMaxNameLength = 255;

std::string Lower(std::string s) {
    for (char& c : s) {
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    return s;
}

TDevEnumEntry EntryOf(std::string name, const Guid& clsid) {
    // Longer names are cut to their first 255 characters, so FriendlyName never exceeds that
    // length.
    if (name.size() > kMaxNameLength) {
        name.resize(kMaxNameLength);
    }
    return {std::move(name), clsid};
}

const TDevEnumEntry& At(const std::vector<TDevEnumEntry>& list, int index) {
    // Both lists share this check, so a negative index and one equal to the size both raise.
    if (index < 0 || index >= static_cast<int>(list.size())) {
        throw std::out_of_range(FormatText(user_text::ListIndexOutOfBounds, index));
    }
    return list[static_cast<size_t>(index)];
}

std::mutex g_dialogMutex;
FilterDialogHandler g_dialogHandler;

} // namespace

TSysDevEnum::TSysDevEnum() {
    // The categories this platform knows: the video compressors are the only one with members.
    m_categories.push_back(EntryOf("Video Compressors", CLSID_VideoCompressorCategory));
}

TSysDevEnum::TSysDevEnum(const Guid& category) : TSysDevEnum() {
    SelectGUIDCategory(category);
}

TDevEnumEntry TSysDevEnum::GetFilter(int index) const {
    return At(m_filters, index);
}

TDevEnumEntry TSysDevEnum::GetCategory(int index) const {
    return At(m_categories, index);
}

void TSysDevEnum::SelectGUIDCategory(const Guid& category) {
    m_category = category;
    m_filters.clear();
    m_listings.clear();
    // Any other category leaves both lists empty, so GetCountFilters returns 0 for it.
    if (!(category == CLSID_VideoCompressorCategory)) {
        return;
    }
    m_listings = InstalledVideoCompressors();
    for (const CompressorListing& listing : m_listings) {
        m_filters.push_back(EntryOf(listing.friendlyName, listing.clsid));
    }
}

void TSysDevEnum::SelectIndexCategory(int index) {
    SelectGUIDCategory(At(m_categories, index).CLSID);
}

int TSysDevEnum::FilterIndexOfFriendlyName(const std::string& name) const {
    std::string wanted = Lower(name);
    // Searching downward means that, among duplicate names, the highest index wins; "XVID" and
    // "xvid" compare equal.
    for (int i = GetCountFilters() - 1; i >= 0; --i) {
        if (Lower(m_filters[static_cast<size_t>(i)].FriendlyName) == wanted) {
            return i;
        }
    }
    return -1;
}

TBaseFilter TSysDevEnum::GetBaseFilter(int index) const {
    if (index < 0 || index >= GetCountFilters()) {
        return nullptr;
    }
    // Enumerate afresh, as the platform does: the object comes from the current list.
    TSysDevEnum fresh(m_category);
    // The new enumeration can be shorter than the kept one; an index beyond it gives null instead
    // of reading past the end.
    if (index >= static_cast<int>(fresh.m_listings.size())) {
        return nullptr;
    }
    const CompressorListing& listing = fresh.m_listings[static_cast<size_t>(index)];
    // A listing without a bind function gives null rather than an object.
    return listing.bind ? listing.bind() : nullptr;
}

bool HaveFilterPropertyPage(const TBaseFilter& filter, TPropertyPage kind) {
    // Only a non-null filter asked for ppVFWCompConfig can pass; every other kind returns false.
    return filter != nullptr && kind == ppVFWCompConfig && filter->HasConfigurationDialog();
}

void SetFilterDialogHandler(FilterDialogHandler handler) {
    std::lock_guard lock(g_dialogMutex);
    g_dialogHandler = std::move(handler);
}

ResultCode ShowFilterPropertyPage(void* parent, const TBaseFilter& filter, TPropertyPage kind) {
    if (!HaveFilterPropertyPage(filter, kind)) {
        return result::False;
    }
    // The handler is copied under the lock and called after the lock is released, so a handler
    // that calls SetFilterDialogHandler does not block on the mutex.
    FilterDialogHandler handler;
    {
        std::lock_guard lock(g_dialogMutex);
        handler = g_dialogHandler;
    }
    if (!handler) {
        return result::NotImplemented;
    }
    return handler(parent, *filter);
}
