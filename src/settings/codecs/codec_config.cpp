/*
 * Writes an encoder's bit rate into its registry profile under the current user, importing the
 * built-in profile first when a required value is missing, and reads single 32-bit values back.
 * Registry writes go through WriteDWord, so a refused write becomes ERegistryException, while a
 * key that cannot be opened is reported and returned as false. XviD profiles also get their
 * two-pass bit rate switch turned on.
 */
#include "settings/codecs/codec_config.h"

#include "platform/registry/registry_store.h"
#include "platform/user_texts/format_text.h"
#include "platform/user_texts/tell_user.h"
#include "platform/user_texts/user_texts.h"
#include "settings/codecs/codec_profiles.h"
#include "settings/store/settings.h"

#include <memory>

namespace {

void WriteDWord(registry::RegistryKey& key, const std::string& name, std::uint32_t value) {
    // Every write in this file passes through here, so a refused write surfaces as an exception
    // naming the value, never as a result code.
    if (result::Failed(key.WriteDWord(name, value))) {
        throw ERegistryException(FormatText(user_text::RegistryWriteFailed, name.c_str()));
    }
}

// XviD reads its bit rate only with two-pass bit rate mode switched on.
void EnsureTwoPassBitRate(registry::RegistryKey& key) {
    const std::string name = TwoPassBitrateValueName;
    if (!key.HasValue(name)) {
        WriteDWord(key, name, 1);
        return;
    }
    registry::Value value;
    if (result::Failed(key.ReadValue(name, value))) {
        throw ERegistryException(FormatText(user_text::RegistryReadFailed, name.c_str()));
    }
    // A value of another type is not overwritten; it stops the whole apply with an exception.
    if (value.type != registry::ValueType::DWord) {
        throw ERegistryException(FormatText(user_text::RegistryWrongType, name.c_str()));
    }
    // Only a zero switch is rewritten; any nonzero DWord is left as it is.
    if (value.dword == 0) {
        WriteDWord(key, name, 1);
    }
}

} // namespace

std::string EncoderRegistryKey(std::uint8_t codec) {
    return CodecProfileOf(codec).keyPath;
}

bool ApplyEncoderSettings(std::uint8_t codec, std::int32_t bitRate, std::string* why) {
    const CodecProfile& profile = CodecProfileOf(codec);
    const registry::RegistryStore store = registry::RegistryStore::CurrentUser();

    // The import runs only when the profile is incomplete, so a complete profile is never replaced
    // by the template.
    if (!ProfilePresent(store, profile)) {
        ImportProfile(store, profile);
    }
    std::unique_ptr<registry::RegistryKey> key;
    const ResultCode opened =
        store.OpenKey(profile.keyPath, registry::Access::FullAccess, true, key);
    if (result::Failed(opened) || !key) {
        ShowErrorBox(user_text::CodecPropertiesNotSet);
        if (why != nullptr) {
            *why = FormatText(user_text::EncoderProfileNotWritten, store.FilePath().c_str(),
                              result::Text(result::Failed(opened) ? opened : result::Fail).c_str());
        }
        return false;
    }
    // The rate is scaled to the profile's unit: 800 kbit/s stays 800 for XviD and becomes 800000
    // for DivX, whose factor is 1000.
    WriteDWord(*key, BitrateValueName,
               static_cast<std::uint32_t>(bitRate) *
                   static_cast<std::uint32_t>(profile.bitRateFactor));
    if (codec != 1) {
        EnsureTwoPassBitRate(*key);
    }
    return true;
}

std::int32_t ReadRegistryInt(const std::string& keyPath, const std::string& valueName,
                             std::int32_t defaultValue) {
    const registry::RegistryStore store = registry::RegistryStore::CurrentUser();
    std::unique_ptr<registry::RegistryKey> key;
    std::uint32_t value = 0;
    // Any failure, opening the key or reading the value, yields defaultValue with no error shown.
    if (result::Failed(store.OpenKey(keyPath, registry::Access::ReadOnly, false, key)) || !key ||
        result::Failed(key->ReadDWord(valueName, value))) {
        return defaultValue;
    }
    return static_cast<std::int32_t>(value);
}
