// DllRegisterServer and DllUnregisterServer, written directly with the registry
// functions. The keys under HKEY_CLASSES_ROOT are kept as one table, in the order a
// registration script would list them, with the script's ForceRemove and NoRemove meaning.

#include <windows.h>
#include <oleauto.h>

#include <memory>
#include <new>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "identities.h"
#include "module.h"
#include "registry_snapshot.h"

namespace vt::winext {
namespace {

constexpr const wchar_t* kApprovedKey =
    L"Software\\Microsoft\\Windows\\CurrentVersion\\Shell Extensions\\Approved";
constexpr const wchar_t* kApprovedText = L"Velotune's Shell Extension";
constexpr const wchar_t* kThreadingModel = L"Apartment";

enum class KeyFlag {
  None,         // registering: created if missing, values set; unregistering: deleted
  ForceRemove,  // registering: deleted with its subtree, then written anew
  NoRemove,     // unregistering: left in place
};

struct ScriptKey {
  std::wstring Path;  // below HKEY_CLASSES_ROOT
  std::optional<std::wstring> DefaultValue;
  std::vector<std::pair<std::wstring, std::wstring>> NamedValues;
  KeyFlag Flag;
};

std::wstring GuidText(REFGUID guid) {
  wchar_t text[40] = {};
  StringFromGUID2(guid, text, 40);  // braces, upper-case hexadecimal digits
  return text;
}

std::vector<ScriptKey> RegistrationScript() {
  const std::wstring classId = GuidText(kClassId);
  const std::wstring libId = GuidText(kLibId);
  const std::wstring classKey = L"CLSID\\" + classId;
  const std::wstring progId = kProgId;
  const std::wstring independentProgId = kVersionIndependentProgId;
  const std::wstring description = kClassDescription;

  std::vector<ScriptKey> script = {
      {progId, description, {}, KeyFlag::None},
      {progId + L"\\CLSID", classId, {}, KeyFlag::None},
      {independentProgId, description, {}, KeyFlag::None},
      {independentProgId + L"\\CLSID", classId, {}, KeyFlag::None},
      {independentProgId + L"\\CurVer", progId, {}, KeyFlag::None},
      {L"CLSID", std::nullopt, {}, KeyFlag::NoRemove},
      {classKey, description, {}, KeyFlag::ForceRemove},
      {classKey + L"\\ProgID", progId, {}, KeyFlag::None},
      {classKey + L"\\VersionIndependentProgID", independentProgId, {}, KeyFlag::None},
      {classKey + L"\\Programmable", std::nullopt, {}, KeyFlag::ForceRemove},
      {classKey + L"\\InprocServer32", ModulePath(), {{L"ThreadingModel", kThreadingModel}},
       KeyFlag::None},
      {classKey + L"\\TypeLib", libId, {}, KeyFlag::None},
  };
  for (const wchar_t* fileClass : {L"mp3file", L"SoundRec", L"Folder"}) {
    const std::wstring handlers = std::wstring(fileClass) + L"\\ShellEx\\ContextMenuHandlers";
    script.push_back({fileClass, std::nullopt, {}, KeyFlag::NoRemove});
    script.push_back({std::wstring(fileClass) + L"\\ShellEx", std::nullopt, {}, KeyFlag::NoRemove});
    script.push_back({handlers, std::nullopt, {}, KeyFlag::NoRemove});
    script.push_back({handlers + L"\\" + classId, std::nullopt, {}, KeyFlag::ForceRemove});
  }
  return script;
}

LSTATUS SetStringValue(HKEY key, const wchar_t* name, const std::wstring& text) {
  return RegSetValueExW(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(text.c_str()),
                        static_cast<DWORD>((text.size() + 1) * sizeof(wchar_t)));
}

LSTATUS DeleteKeyTree(const std::wstring& path) {
  const LSTATUS status = RegDeleteTreeW(HKEY_CLASSES_ROOT, path.c_str());
  return status == ERROR_FILE_NOT_FOUND ? ERROR_SUCCESS : status;
}

LSTATUS WriteScriptKey(const ScriptKey& entry) {
  if (entry.Flag == KeyFlag::ForceRemove) {
    if (const LSTATUS status = DeleteKeyTree(entry.Path); status != ERROR_SUCCESS) return status;
  }
  HKEY key = nullptr;
  LSTATUS status = RegCreateKeyExW(HKEY_CLASSES_ROOT, entry.Path.c_str(), 0, nullptr, 0,
                                   KEY_SET_VALUE, nullptr, &key, nullptr);
  if (status != ERROR_SUCCESS) return status;
  if (entry.DefaultValue) status = SetStringValue(key, nullptr, *entry.DefaultValue);
  for (const auto& [name, text] : entry.NamedValues) {
    if (status == ERROR_SUCCESS) status = SetStringValue(key, name.c_str(), text);
  }
  RegCloseKey(key);
  return status;
}

HRESULT RunScript(bool registering) {
  const std::vector<ScriptKey> script = RegistrationScript();
  if (registering) {
    for (const ScriptKey& entry : script) {
      if (const LSTATUS status = WriteScriptKey(entry); status != ERROR_SUCCESS) {
        return HRESULT_FROM_WIN32(status);
      }
    }
    return S_OK;
  }
  // Children before parents; every key the table names goes, except the NoRemove ones.
  LSTATUS result = ERROR_SUCCESS;
  for (auto it = script.rbegin(); it != script.rend(); ++it) {
    if (it->Flag == KeyFlag::NoRemove) continue;
    const LSTATUS status = DeleteKeyTree(it->Path);
    if (result == ERROR_SUCCESS) result = status;
  }
  return HRESULT_FROM_WIN32(result);
}

HRESULT RegisterEmbeddedTypeLib(ITypeLib* typeLib) {
  std::wstring path = ModulePath();  // the call takes a non-const string
  return RegisterTypeLib(typeLib, path.data(), nullptr);
}

HRESULT UnregisterEmbeddedTypeLib() {
  ITypeLib* typeLib = nullptr;
  HRESULT hr = LoadTypeLibEx(ModulePath().c_str(), REGKIND_NONE, &typeLib);
  if (FAILED(hr)) return hr;
  TLIBATTR* attributes = nullptr;
  hr = typeLib->GetLibAttr(&attributes);
  if (SUCCEEDED(hr)) {
    hr = UnRegisterTypeLib(attributes->guid, attributes->wMajorVerNum, attributes->wMinorVerNum,
                           attributes->lcid, attributes->syskind);
    typeLib->ReleaseTLibAttr(attributes);
  }
  typeLib->Release();
  return hr;
}

struct ComRelease {
  void operator()(IUnknown* object) const { object->Release(); }
};

void RemoveApproval() {
  HKEY approved = nullptr;
  if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, kApprovedKey, 0, KEY_SET_VALUE, &approved) == ERROR_SUCCESS) {
    RegDeleteValueW(approved, GuidText(kClassId).c_str());
    RegCloseKey(approved);
  }
}

// Windows of the NT family clear the high bit of GetVersion's answer.
bool IsNtFamily() { return (GetVersion() & 0x80000000u) == 0; }

// The keys below HKEY_CLASSES_ROOT that registering writes (the table's, and the type
// library's own with its interface), the parents it may create, and the approval.
HRESULT SaveWhatRegisteringChanges(RegistrySnapshot& snapshot) {
  std::vector<std::wstring> trees;
  auto insideSavedTree = [&trees](const std::wstring& path) {
    for (const std::wstring& tree : trees) {
      if (path.size() > tree.size() && path.compare(0, tree.size(), tree) == 0 && path[tree.size()] == L'\\') {
        return true;
      }
    }
    return false;
  };
  LSTATUS status = ERROR_SUCCESS;
  for (const ScriptKey& entry : RegistrationScript()) {
    if (insideSavedTree(entry.Path)) continue;
    if (entry.Flag == KeyFlag::NoRemove) {
      status = snapshot.SaveExistence(HKEY_CLASSES_ROOT, entry.Path);
    } else {
      status = snapshot.SaveTree(HKEY_CLASSES_ROOT, entry.Path);
      trees.push_back(entry.Path);
    }
    if (status != ERROR_SUCCESS) return HRESULT_FROM_WIN32(status);
  }
  for (const std::wstring& path : {L"TypeLib\\" + GuidText(kLibId), L"Interface\\" + GuidText(kInterfaceId)}) {
    status = snapshot.SaveTree(HKEY_CLASSES_ROOT, path);
    if (status != ERROR_SUCCESS) return HRESULT_FROM_WIN32(status);
  }
  // Without the approved-extensions key registering writes nothing, so there is nothing to save.
  if (IsNtFamily()) {
    status = snapshot.SaveValue(HKEY_LOCAL_MACHINE, kApprovedKey, GuidText(kClassId));
    if (status != ERROR_SUCCESS && status != ERROR_FILE_NOT_FOUND) return HRESULT_FROM_WIN32(status);
  }
  return S_OK;
}

}  // namespace
}  // namespace vt::winext

using namespace vt::winext;

STDAPI DllRegisterServer() {
  try {
    // Everything a registration may change is saved first: one that fails over a working
    // registration must leave that registration as it was, not half of it removed.
    RegistrySnapshot before;
    HRESULT hr = SaveWhatRegisteringChanges(before);
    if (FAILED(hr)) return hr;
    auto undo = [&before](HRESULT failure) {
      static_cast<void>(before.Restore());
      return failure;
    };
    if (IsNtFamily()) {
      // First, so that an ordinary user, who cannot write here, registers nothing at all.
      HKEY approved = nullptr;
      if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, kApprovedKey, 0, KEY_SET_VALUE, &approved) != ERROR_SUCCESS) {
        return E_ACCESSDENIED;
      }
      const LSTATUS status = SetStringValue(approved, GuidText(kClassId).c_str(), kApprovedText);
      RegCloseKey(approved);
      if (status != ERROR_SUCCESS) return undo(E_ACCESSDENIED);
    }
    // The type library is loaded before anything is rewritten, so that a library the loader
    // refuses (a path too deep for it) touches nothing at all.
    ITypeLib* loaded = nullptr;
    hr = LoadTypeLibEx(ModulePath().c_str(), REGKIND_NONE, &loaded);
    if (FAILED(hr)) return undo(hr);
    const std::unique_ptr<ITypeLib, ComRelease> typeLib(loaded);
    hr = RunScript(true);
    if (SUCCEEDED(hr)) hr = RegisterEmbeddedTypeLib(typeLib.get());
    return FAILED(hr) ? undo(hr) : S_OK;
  } catch (const std::bad_alloc&) {
    return E_OUTOFMEMORY;
  }
}

STDAPI DllUnregisterServer() {
  try {
    if (IsNtFamily()) RemoveApproval();
    const HRESULT scriptResult = RunScript(false);
    const HRESULT typeLibResult = UnregisterEmbeddedTypeLib();
    return FAILED(scriptResult) ? scriptResult : typeLibResult;
  } catch (const std::bad_alloc&) {
    return E_OUTOFMEMORY;
  }
}
