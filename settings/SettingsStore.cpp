/*
 * Keeps at most one key open and passes each operation on it to the platform functions of
 * SettingsValues.h, turning their failure codes into ESettingsError. An open call sets key_, which
 * the value calls then use together with root_. With no key open, a read copies nothing but a
 * write throws.
 */
#include "SettingsStore.h"

#include "SettingsValues.h"

#include <cerrno>
#include <utility>

namespace parvex {

namespace {

// Code 0 because a mismatch of kind carries no system error.
ESettingsError InvalidDataType(const std::string& name) {
    return ESettingsError("Invalid data type for '" + name + "'", 0);
}
ESettingsError GetDataFailed(const std::string& name, int code) {
    return ESettingsError("Failed to get data for '" + name + "'", code);
}
ESettingsError SetDataFailed(const std::string& name, int code) {
    return ESettingsError("Failed to set data for '" + name + "'", code);
}

} // namespace

SettingsStore::SettingsStore() : root_(DefaultRoot()) {}

SettingsStore::SettingsStore(std::string root) : root_(std::move(root)) {}

std::string SettingsStore::DefaultRoot() {
    return DefaultSettingsRoot();
}

bool SettingsStore::KeyExists(const std::string& key) const {
    return SettingsKeyExists(root_, key);
}

bool SettingsStore::OpenKeyReadOnly(const std::string& key) {
    // Closing first means a failed open leaves no key open, so later calls cannot touch the
    // previous one.
    CloseKey();
    if (key.empty() || !KeyExists(key)) return false;
    key_ = key;
    return true;
}

bool SettingsStore::OpenKey(const std::string& key, bool canCreate) {
    CloseKey();
    if (key.empty()) return false;
    if (canCreate ? !CreateSettingsKey(root_, key) : !SettingsKeyExists(root_, key)) return false;
    key_ = key;
    return true;
}

bool SettingsStore::ValueExists(const std::string& name) const {
    return HasCurrentKey() && SettingsValueExists(root_, key_, name);
}

std::size_t SettingsStore::ReadBinaryData(const std::string& name, void* buffer, std::size_t size) {
    // No open key is treated like a missing value: 0 bytes and no exception.
    if (!HasCurrentKey()) return 0;
    SettingsValueResult read = ReadSettingsValue(root_, key_, name, buffer, size);
    switch (read.status) {
    case SettingsValueRead::Done:
        break;
    case SettingsValueRead::Missing:
        return 0;
    case SettingsValueRead::WrongType:
        throw InvalidDataType(name);
    case SettingsValueRead::Failed:
        throw GetDataFailed(name, read.code);
    }
    return read.size;
}

void SettingsStore::WriteBinaryData(const std::string& name, const void* buffer, std::size_t size) {
    if (!HasCurrentKey()) throw SetDataFailed(name, EINVAL);
    // Zero means written; any other result is the error code the exception carries.
    if (int code = WriteSettingsValue(root_, key_, name, buffer, size))
        throw SetDataFailed(name, code);
}

} // namespace parvex
