// Test helper: makes a key below HKEY_CLASSES_ROOT volatile, or ordinary again, with its
// values and subkeys kept (below a volatile key every subkey is volatile). Registering a
// new key below a volatile one fails, which is how the registration test makes a
// registration fail halfway.
//   volatile_key.exe on|off KEY   (in the helper's own registry view)

#include <windows.h>

#include <cstdio>
#include <string>

#include "registry_snapshot.h"

namespace {

// The names of a key's values and subkeys, each saved with its content into snapshot.
LSTATUS SaveContent(const std::wstring& path, vt::winext::RegistrySnapshot& snapshot) {
  HKEY key = nullptr;
  LSTATUS status = RegOpenKeyExW(HKEY_CLASSES_ROOT, path.c_str(), 0, KEY_READ, &key);
  if (status != ERROR_SUCCESS) return status;
  DWORD subkeys = 0, maxSubkeyLength = 0, values = 0, maxValueLength = 0;
  status = RegQueryInfoKeyW(key, nullptr, nullptr, nullptr, &subkeys, &maxSubkeyLength, nullptr,
                            &values, &maxValueLength, nullptr, nullptr, nullptr);
  for (DWORD i = 0; status == ERROR_SUCCESS && i < values; ++i) {
    std::wstring name(maxValueLength + 1, L'\0');
    DWORD length = maxValueLength + 1;
    status = RegEnumValueW(key, i, name.data(), &length, nullptr, nullptr, nullptr, nullptr);
    name.resize(length);
    if (status == ERROR_SUCCESS) status = snapshot.SaveValue(HKEY_CLASSES_ROOT, path, name);
  }
  for (DWORD i = 0; status == ERROR_SUCCESS && i < subkeys; ++i) {
    std::wstring name(maxSubkeyLength + 1, L'\0');
    DWORD length = maxSubkeyLength + 1;
    status = RegEnumKeyExW(key, i, name.data(), &length, nullptr, nullptr, nullptr, nullptr);
    name.resize(length);
    if (status == ERROR_SUCCESS) status = snapshot.SaveTree(HKEY_CLASSES_ROOT, path + L"\\" + name);
  }
  RegCloseKey(key);
  return status;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  const std::wstring mode = argc == 3 ? argv[1] : L"";
  if (mode != L"on" && mode != L"off") {
    std::fprintf(stderr, "usage: volatile_key on|off KEY\n");
    return 2;
  }
  const std::wstring path = argv[2];
  vt::winext::RegistrySnapshot content;
  if (SaveContent(path, content) != ERROR_SUCCESS) return 1;
  HKEY key = nullptr;
  // RegDeleteTreeW removes the named key itself too.
  if (RegDeleteTreeW(HKEY_CLASSES_ROOT, path.c_str()) != ERROR_SUCCESS ||
      RegCreateKeyExW(HKEY_CLASSES_ROOT, path.c_str(), 0, nullptr,
                      mode == L"on" ? REG_OPTION_VOLATILE : 0, KEY_READ, nullptr, &key,
                      nullptr) != ERROR_SUCCESS) {
    return 1;
  }
  RegCloseKey(key);
  return content.Restore() == ERROR_SUCCESS ? 0 : 1;
}
