/*
 * ImportRegFile reads the whole file as bytes and passes it to ImportRegText. That function
 * applies the text once to a scratch StoreData only to check the header, then again inside
 * ModifyStore on the store's file, so a text without the header never touches the store.
 */
#include "platform/registry/reg_import.h"

#include "platform/registry/store_file.h"

#include <fstream>
#include <sstream>

namespace registry {

ResultCode ImportRegText(const RegistryStore& store, const std::string& text) {
    // Check the header before taking the lock, so a wrong file changes nothing.
    detail::StoreData probe;
    ResultCode rc = detail::ApplyRegText(text, probe);
    if (result::Failed(rc)) {
        return rc;
    }
    return detail::ModifyStore(store.FilePath(), [&](detail::StoreData& data) {
        return detail::ApplyRegText(text, data);
    });
}

ResultCode ImportRegFile(const RegistryStore& store, const std::string& regFilePath) {
    std::ifstream in(regFilePath, std::ios::binary);
    if (!in) {
        return result::FileNotFound;
    }
    std::ostringstream text;
    text << in.rdbuf();
    return ImportRegText(store, text.str());
}

} // namespace registry
