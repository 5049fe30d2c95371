/*
 * Registers one object as the desktop's handler for file, http, https and mailto URLs while it
 * lives, so its Open slot collects them; the destructor unregisters each scheme.
 */
#include "opened_urls.h"

#include <QDesktopServices>

namespace pvtest {

namespace {
const char* const kSchemes[] = {"file", "http", "https", "mailto"};
}

OpenedUrls::OpenedUrls() {
    for (const char* scheme : kSchemes) {
        QDesktopServices::setUrlHandler(scheme, this, "Open");
    }
}

OpenedUrls::~OpenedUrls() {
    for (const char* scheme : kSchemes) {
        QDesktopServices::unsetUrlHandler(scheme);
    }
}

} // namespace pvtest
