#include "DialogSettings.h"

// windows.h first: the headers below need its definitions.
#include <windows.h>

#include <string>
#include <vector>

namespace {

// Where Qt keeps what every Qt program of the user shares, one level after the other. Qt makes
// the first two as soon as it reads them, and writes the dialog's values into the last.
const wchar_t* const kLevels[] = {
    L"Software\\QtProject",
    L"Software\\QtProject\\OrganizationDefaults",
    L"Software\\QtProject\\OrganizationDefaults\\FileDialog",
};

bool keyExists(const wchar_t* path) {
    HKEY key = nullptr;
    if (::RegOpenKeyExW(HKEY_CURRENT_USER, path, 0, KEY_READ, &key) != ERROR_SUCCESS)
        return false;
    ::RegCloseKey(key);
    return true;
}

struct Value {
    std::wstring name;
    DWORD type = 0;
    std::vector<BYTE> data;
};

std::vector<Value> valuesOf(HKEY key) {
    std::vector<Value> values;
    for (DWORD i = 0;; ++i) {
        Value value;
        std::wstring name(16384, L'\0');
        DWORD nameLength = static_cast<DWORD>(name.size());
        DWORD size = 0;
        if (::RegEnumValueW(key, i, name.data(), &nameLength, nullptr, &value.type, nullptr,
                            &size) != ERROR_SUCCESS)
            break;
        value.name.assign(name.data(), nameLength);
        value.data.resize(size);
        if (::RegQueryValueExW(key, value.name.c_str(), nullptr, &value.type,
                               value.data.empty() ? nullptr : value.data.data(),
                               &size) != ERROR_SUCCESS)
            continue;
        value.data.resize(size);
        values.push_back(std::move(value));
    }
    return values;
}

} // namespace

struct DialogSettingsGuard::Before {
    // The first level that did not exist, or none.
    int firstMissing = 0;
    // The dialog's values of another Qt program, when every level existed.
    std::vector<Value> values;
};

DialogSettingsGuard::DialogSettingsGuard()
    : before_(std::make_unique<Before>()) {
    for (; before_->firstMissing < 3; ++before_->firstMissing)
        if (!keyExists(kLevels[before_->firstMissing]))
            return;
    HKEY key = nullptr;
    if (::RegOpenKeyExW(HKEY_CURRENT_USER, kLevels[2], 0, KEY_READ, &key) == ERROR_SUCCESS) {
        before_->values = valuesOf(key);
        ::RegCloseKey(key);
    }
}

DialogSettingsGuard::~DialogSettingsGuard() {
    if (before_->firstMissing < 3) {
        ::RegDeleteTreeW(HKEY_CURRENT_USER, kLevels[before_->firstMissing]);
        return;
    }
    HKEY key = nullptr;
    if (::RegOpenKeyExW(HKEY_CURRENT_USER, kLevels[2], 0, KEY_READ | KEY_SET_VALUE, &key) !=
        ERROR_SUCCESS)
        return;
    for (const Value& value : valuesOf(key))
        ::RegDeleteValueW(key, value.name.c_str());
    for (const Value& value : before_->values)
        ::RegSetValueExW(key, value.name.c_str(), 0, value.type,
                         value.data.empty() ? nullptr : value.data.data(),
                         static_cast<DWORD>(value.data.size()));
    ::RegCloseKey(key);
}
