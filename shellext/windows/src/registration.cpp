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

}  // namespace
}  // namespace vt::winext

using namespace vt::winext;

STDAPI DllRegisterServer() {
  try {
    bool approvalWritten = false;
    if (IsNtFamily()) {
      // First, so that an ordinary user, who cannot write here, registers nothing at all.
      HKEY approved = nullptr;
      if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, kApprovedKey, 0, KEY_SET_VALUE | KEY_QUERY_VALUE,
                        &approved) != ERROR_SUCCESS) {
        return E_ACCESSDENIED;
      }
      const std::wstring name = GuidText(kClassId);
      // An approval that was there before is not ours to take back on failure.
      approvalWritten =
          RegQueryValueExW(approved, name.c_str(), nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS;
      const LSTATUS status = SetStringValue(approved, name.c_str(), kApprovedText);
      RegCloseKey(approved);
      if (status != ERROR_SUCCESS) return E_ACCESSDENIED;
    }
    // A failed registration leaves nothing of its own behind: a class key whose type
    // library points elsewhere would read as registered for a class that cannot be made.
    auto undo = [approvalWritten](bool scriptWritten, HRESULT failure) {
      if (scriptWritten) static_cast<void>(RunScript(false));
      if (approvalWritten) RemoveApproval();
      return failure;
    };
    // The type library is loaded before anything is rewritten, so that a library the loader
    // refuses (a path too deep for it) leaves an earlier registration as it was.
    ITypeLib* loaded = nullptr;
    HRESULT hr = LoadTypeLibEx(ModulePath().c_str(), REGKIND_NONE, &loaded);
    if (FAILED(hr)) return undo(false, hr);
    const std::unique_ptr<ITypeLib, ComRelease> typeLib(loaded);
    hr = RunScript(true);
    if (SUCCEEDED(hr)) {
      hr = RegisterEmbeddedTypeLib(typeLib.get());
      // What a failed type-library registration wrote goes with the rest.
      if (FAILED(hr)) static_cast<void>(UnregisterEmbeddedTypeLib());
    }
    return FAILED(hr) ? undo(true, hr) : S_OK;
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
