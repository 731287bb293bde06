#include "registry_snapshot.h"

namespace vt::winext {
namespace {

bool Missing(LSTATUS status) { return status == ERROR_FILE_NOT_FOUND || status == ERROR_PATH_NOT_FOUND; }

// Creates (or opens) a subkey; below a volatile key only a volatile one can be made, and
// every key that stood there was volatile too, so that is what it gets back.
LSTATUS CreateKey(HKEY parent, const std::wstring& path, HKEY& key) {
  constexpr REGSAM kAccess = KEY_SET_VALUE | KEY_CREATE_SUB_KEY;
  LSTATUS status = RegCreateKeyExW(parent, path.c_str(), 0, nullptr, 0, kAccess, nullptr, &key, nullptr);
  if (status == ERROR_CHILD_MUST_BE_VOLATILE) {
    status = RegCreateKeyExW(parent, path.c_str(), 0, nullptr, REG_OPTION_VOLATILE, kAccess,
                             nullptr, &key, nullptr);
  }
  return status;
}

}  // namespace

LSTATUS RegistrySnapshot::ReadTree(HKEY key, Tree& tree) {
  DWORD subkeyCount = 0, maxSubkeyLength = 0, valueCount = 0, maxNameLength = 0, maxDataSize = 0;
  LSTATUS status = RegQueryInfoKeyW(key, nullptr, nullptr, nullptr, &subkeyCount, &maxSubkeyLength,
                                    nullptr, &valueCount, &maxNameLength, &maxDataSize, nullptr, nullptr);
  if (status != ERROR_SUCCESS) return status;
  for (DWORD i = 0; i < valueCount; ++i) {
    Value value;
    std::wstring name(maxNameLength + 1, L'\0');
    DWORD nameLength = maxNameLength + 1;
    value.Data.resize(maxDataSize);
    DWORD dataSize = maxDataSize;
    status = RegEnumValueW(key, i, name.data(), &nameLength, nullptr, &value.Type,
                           value.Data.empty() ? nullptr : value.Data.data(), &dataSize);
    if (status != ERROR_SUCCESS) return status;
    name.resize(nameLength);
    value.Name = std::move(name);
    value.Data.resize(dataSize);
    tree.Values.push_back(std::move(value));
  }
  for (DWORD i = 0; i < subkeyCount; ++i) {
    std::wstring name(maxSubkeyLength + 1, L'\0');
    DWORD nameLength = maxSubkeyLength + 1;
    status = RegEnumKeyExW(key, i, name.data(), &nameLength, nullptr, nullptr, nullptr, nullptr);
    if (status != ERROR_SUCCESS) return status;
    name.resize(nameLength);
    HKEY subkey = nullptr;
    status = RegOpenKeyExW(key, name.c_str(), 0, KEY_READ, &subkey);
    if (status != ERROR_SUCCESS) return status;
    Tree content;
    status = ReadTree(subkey, content);
    RegCloseKey(subkey);
    if (status != ERROR_SUCCESS) return status;
    tree.Subkeys.emplace_back(std::move(name), std::move(content));
  }
  return ERROR_SUCCESS;
}

LSTATUS RegistrySnapshot::WriteTree(HKEY key, const Tree& tree) {
  LSTATUS result = ERROR_SUCCESS;
  for (const Value& value : tree.Values) {
    const LSTATUS status =
        RegSetValueExW(key, value.Name.empty() ? nullptr : value.Name.c_str(), 0, value.Type,
                       value.Data.data(), static_cast<DWORD>(value.Data.size()));
    if (result == ERROR_SUCCESS) result = status;
  }
  for (const auto& [name, content] : tree.Subkeys) {
    HKEY subkey = nullptr;
    LSTATUS status = CreateKey(key, name, subkey);
    if (status == ERROR_SUCCESS) {
      status = WriteTree(subkey, content);
      RegCloseKey(subkey);
    }
    if (result == ERROR_SUCCESS) result = status;
  }
  return result;
}

LSTATUS RegistrySnapshot::SaveTree(HKEY root, const std::wstring& path) {
  Saved saved{Kind::Tree, root, path, false, {}, {}};
  HKEY key = nullptr;
  const LSTATUS status = RegOpenKeyExW(root, path.c_str(), 0, KEY_READ, &key);
  if (!Missing(status)) {
    if (status != ERROR_SUCCESS) return status;
    saved.Existed = true;
    const LSTATUS read = ReadTree(key, saved.Content);
    RegCloseKey(key);
    if (read != ERROR_SUCCESS) return read;
  }
  m_saved.push_back(std::move(saved));
  return ERROR_SUCCESS;
}

LSTATUS RegistrySnapshot::SaveExistence(HKEY root, const std::wstring& path) {
  Saved saved{Kind::Existence, root, path, false, {}, {}};
  HKEY key = nullptr;
  const LSTATUS status = RegOpenKeyExW(root, path.c_str(), 0, KEY_QUERY_VALUE, &key);
  if (!Missing(status)) {
    if (status != ERROR_SUCCESS) return status;
    saved.Existed = true;
    RegCloseKey(key);
  }
  m_saved.push_back(std::move(saved));
  return ERROR_SUCCESS;
}

LSTATUS RegistrySnapshot::SaveValue(HKEY root, const std::wstring& path, const std::wstring& name) {
  Saved saved{Kind::Value, root, path, false, {}, {}};
  saved.SavedValue.Name = name;
  HKEY key = nullptr;
  LSTATUS status = RegOpenKeyExW(root, path.c_str(), 0, KEY_QUERY_VALUE, &key);
  if (status != ERROR_SUCCESS) return status;
  DWORD size = 0;
  status = RegQueryValueExW(key, name.c_str(), nullptr, &saved.SavedValue.Type, nullptr, &size);
  if (status == ERROR_SUCCESS) {
    saved.SavedValue.Data.resize(size);
    status = RegQueryValueExW(key, name.c_str(), nullptr, &saved.SavedValue.Type,
                              saved.SavedValue.Data.data(), &size);
    saved.SavedValue.Data.resize(size);
    saved.Existed = status == ERROR_SUCCESS;
  }
  RegCloseKey(key);
  if (status != ERROR_SUCCESS && !Missing(status)) return status;
  m_saved.push_back(std::move(saved));
  return ERROR_SUCCESS;
}

LSTATUS RegistrySnapshot::RestoreOne(const Saved& saved) {
  switch (saved.What) {
    case Kind::Tree: {
      // With a subkey named, the key itself goes as well.
      const LSTATUS removed = RegDeleteTreeW(saved.Root, saved.Path.c_str());
      if (removed != ERROR_SUCCESS && !Missing(removed)) return removed;
      if (!saved.Existed) return ERROR_SUCCESS;
      HKEY key = nullptr;
      LSTATUS status = CreateKey(saved.Root, saved.Path, key);
      if (status != ERROR_SUCCESS) return status;
      status = WriteTree(key, saved.Content);
      RegCloseKey(key);
      return status;
    }
    case Kind::Existence: {
      if (saved.Existed) return ERROR_SUCCESS;
      HKEY key = nullptr;
      LSTATUS status = RegOpenKeyExW(saved.Root, saved.Path.c_str(), 0, KEY_QUERY_VALUE, &key);
      if (Missing(status)) return ERROR_SUCCESS;
      if (status != ERROR_SUCCESS) return status;
      DWORD subkeys = 0, values = 0;
      status = RegQueryInfoKeyW(key, nullptr, nullptr, nullptr, &subkeys, nullptr, nullptr, &values,
                                nullptr, nullptr, nullptr, nullptr);
      RegCloseKey(key);
      if (status != ERROR_SUCCESS) return status;
      // Something else has come to live in it meanwhile: then it stays.
      if (subkeys != 0 || values != 0) return ERROR_SUCCESS;
      return RegDeleteKeyW(saved.Root, saved.Path.c_str());
    }
    case Kind::Value: {
      HKEY key = nullptr;
      LSTATUS status = RegOpenKeyExW(saved.Root, saved.Path.c_str(), 0, KEY_SET_VALUE, &key);
      if (status != ERROR_SUCCESS) return status;
      const Value& value = saved.SavedValue;
      if (saved.Existed) {
        status = RegSetValueExW(key, value.Name.c_str(), 0, value.Type, value.Data.data(),
                                static_cast<DWORD>(value.Data.size()));
      } else {
        status = RegDeleteValueW(key, value.Name.c_str());
        if (Missing(status)) status = ERROR_SUCCESS;
      }
      RegCloseKey(key);
      return status;
    }
  }
  return ERROR_INVALID_PARAMETER;
}

LSTATUS RegistrySnapshot::Restore() const {
  LSTATUS result = ERROR_SUCCESS;
  for (auto it = m_saved.rbegin(); it != m_saved.rend(); ++it) {
    const LSTATUS status = RestoreOne(*it);
    if (result == ERROR_SUCCESS) result = status;
  }
  return result;
}

}  // namespace vt::winext
