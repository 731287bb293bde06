#include "vlt_shl_ext.h"

#include <shellapi.h>

#include <new>

#include "identities.h"
#include "module.h"

namespace vt::winext {
namespace {

constexpr const wchar_t* kMenuText = L"Process in &Velotune";
constexpr const wchar_t* kHelpText = L"Run Velotune to tune tempo of the selected audio files";
constexpr const wchar_t* kProgramFile = L"Velotool.exe";
constexpr const wchar_t* kStartVerb = L"open";
constexpr const wchar_t* kListFilePrefix = L"VTL";
constexpr const wchar_t* kArgumentPrefix = L"@";

constexpr unsigned char kByteOrderMark[] = {0xFF, 0xFE};
constexpr wchar_t kLineEnd[] = L"\r\n";

// GetTempPathW and GetTempFileNameW work within the classic path limit.
constexpr DWORD kTempPathSize = MAX_PATH + 1;
constexpr DWORD kMaxTempFolderLength = MAX_PATH - 14;

// The calling thread's last error as a result that is sure to be a failure.
HRESULT LastErrorResult() {
  const DWORD error = GetLastError();
  return error == ERROR_SUCCESS ? E_FAIL : HRESULT_FROM_WIN32(error);
}

}  // namespace

HRESULT VLTShlExt::Create(IUnknown* outer, REFIID interfaceId, void** object) {
  if (!object) return E_POINTER;
  *object = nullptr;
  if (outer && !IsEqualIID(interfaceId, IID_IUnknown)) return CLASS_E_NOAGGREGATION;
  auto* created = new (std::nothrow) VLTShlExt(outer);
  if (!created) return E_OUTOFMEMORY;
  const HRESULT hr = created->m_inner.QueryInterface(interfaceId, object);
  created->m_inner.Release();
  return hr;
}

VLTShlExt::VLTShlExt(IUnknown* outer) : m_inner(*this), m_controlling(outer ? outer : &m_inner) {
  LockModule();
}

VLTShlExt::~VLTShlExt() { UnlockModule(); }

STDMETHODIMP VLTShlExt::Inner::QueryInterface(REFIID interfaceId, void** object) {
  if (!object) return E_POINTER;
  if (IsEqualIID(interfaceId, IID_IUnknown)) {
    *object = static_cast<IUnknown*>(this);
  } else if (IsEqualIID(interfaceId, IID_IVLTShlExt) || IsEqualIID(interfaceId, IID_IDispatch)) {
    *object = static_cast<IVLTShlExt*>(&m_owner);
  } else if (IsEqualIID(interfaceId, IID_IShellExtInit)) {
    *object = static_cast<IShellExtInit*>(&m_owner);
  } else if (IsEqualIID(interfaceId, IID_IContextMenu)) {
    *object = static_cast<IContextMenu*>(&m_owner);
  } else {
    *object = nullptr;
    return E_NOINTERFACE;
  }
  static_cast<IUnknown*>(*object)->AddRef();
  return S_OK;
}

STDMETHODIMP_(ULONG) VLTShlExt::Inner::AddRef() {
  return static_cast<ULONG>(InterlockedIncrement(&m_owner.m_refCount));
}

STDMETHODIMP_(ULONG) VLTShlExt::Inner::Release() {
  const LONG count = InterlockedDecrement(&m_owner.m_refCount);
  if (count == 0) delete &m_owner;
  return static_cast<ULONG>(count);
}

STDMETHODIMP VLTShlExt::QueryInterface(REFIID interfaceId, void** object) {
  return m_controlling->QueryInterface(interfaceId, object);
}
STDMETHODIMP_(ULONG) VLTShlExt::AddRef() { return m_controlling->AddRef(); }
STDMETHODIMP_(ULONG) VLTShlExt::Release() { return m_controlling->Release(); }

STDMETHODIMP VLTShlExt::GetTypeInfoCount(UINT* count) {
  if (!count) return E_POINTER;
  *count = 1;
  return S_OK;
}

STDMETHODIMP VLTShlExt::GetTypeInfo(UINT index, LCID, ITypeInfo** typeInfo) {
  if (!typeInfo) return E_POINTER;
  *typeInfo = nullptr;
  if (index != 0) return DISP_E_BADINDEX;
  return GetInterfaceTypeInfo(typeInfo);
}

STDMETHODIMP VLTShlExt::GetIDsOfNames(REFIID interfaceId, LPOLESTR* names, UINT nameCount, LCID,
                                      DISPID* dispIds) {
  if (!IsEqualIID(interfaceId, IID_NULL)) return DISP_E_UNKNOWNINTERFACE;
  ITypeInfo* typeInfo = nullptr;
  HRESULT hr = GetInterfaceTypeInfo(&typeInfo);
  if (FAILED(hr)) return hr;
  hr = typeInfo->GetIDsOfNames(names, nameCount, dispIds);
  typeInfo->Release();
  return hr;
}

STDMETHODIMP VLTShlExt::Invoke(DISPID dispId, REFIID interfaceId, LCID, WORD flags,
                               DISPPARAMS* params, VARIANT* result, EXCEPINFO* exception,
                               UINT* argumentError) {
  if (!IsEqualIID(interfaceId, IID_NULL)) return DISP_E_UNKNOWNINTERFACE;
  ITypeInfo* typeInfo = nullptr;
  HRESULT hr = GetInterfaceTypeInfo(&typeInfo);
  if (FAILED(hr)) return hr;
  hr = typeInfo->Invoke(static_cast<IVLTShlExt*>(this), dispId, flags, params, result, exception,
                        argumentError);
  typeInfo->Release();
  return hr;
}

STDMETHODIMP VLTShlExt::Initialize(PCIDLIST_ABSOLUTE, IDataObject* data, HKEY) {
  if (!data) return E_INVALIDARG;
  FORMATETC format = {CF_HDROP, nullptr, DVASPECT_CONTENT, -1, TYMED_HGLOBAL};
  STGMEDIUM medium = {};
  if (FAILED(data->GetData(&format, &medium))) return E_INVALIDARG;
  auto* drop = static_cast<HDROP>(GlobalLock(medium.hGlobal));
  if (!drop) {
    ReleaseStgMedium(&medium);
    return E_INVALIDARG;
  }
  HRESULT hr = S_OK;
  try {
    const UINT count = DragQueryFileW(drop, 0xFFFFFFFF, nullptr, 0);
    for (UINT i = 0; i < count; ++i) {
      // The length is asked first so that long paths arrive whole.
      const UINT length = DragQueryFileW(drop, i, nullptr, 0);
      if (length == 0) continue;
      std::wstring path(length + 1, L'\0');
      const UINT copied = DragQueryFileW(drop, i, path.data(), length + 1);
      path.resize(copied);
      if (!path.empty()) Files.push_back(std::move(path));
    }
  } catch (const std::bad_alloc&) {
    hr = E_OUTOFMEMORY;
  }
  GlobalUnlock(medium.hGlobal);
  ReleaseStgMedium(&medium);
  if (FAILED(hr)) return hr;
  return Files.empty() ? E_INVALIDARG : S_OK;
}

STDMETHODIMP VLTShlExt::QueryContextMenu(HMENU menu, UINT position, UINT firstCommandId, UINT,
                                         UINT flags) {
  if (flags & CMF_DEFAULTONLY) return MAKE_HRESULT(SEVERITY_SUCCESS, 0, 0);
  InsertMenuW(menu, position, MF_BYPOSITION | MF_STRING, firstCommandId, kMenuText);
  return MAKE_HRESULT(SEVERITY_SUCCESS, 0, 1);
}

STDMETHODIMP VLTShlExt::GetCommandString(UINT_PTR commandOffset, UINT requestType, UINT*,
                                         CHAR* buffer, UINT bufferSize) {
  if (commandOffset != 0 || !(requestType & (GCS_HELPTEXTA | GCS_UNICODE))) return E_INVALIDARG;
  if (requestType & GCS_UNICODE) {
    lstrcpynW(reinterpret_cast<LPWSTR>(buffer), kHelpText, static_cast<int>(bufferSize));
    return S_OK;
  }
  const int ansiSize = WideCharToMultiByte(CP_ACP, 0, kHelpText, -1, nullptr, 0, nullptr, nullptr);
  if (ansiSize <= 0) return HRESULT_FROM_WIN32(GetLastError());
  std::string ansi(static_cast<size_t>(ansiSize), '\0');
  WideCharToMultiByte(CP_ACP, 0, kHelpText, -1, ansi.data(), ansiSize, nullptr, nullptr);
  lstrcpynA(buffer, ansi.c_str(), static_cast<int>(bufferSize));
  return S_OK;
}

STDMETHODIMP VLTShlExt::InvokeCommand(CMINVOKECOMMANDINFO* invocation) {
  if (!invocation) return E_INVALIDARG;
  // Only our own command, given by offset 0. A verb string is a pointer, and on the
  // 64-bit build one can have 32 zero low bits, so the whole field must be 0.
  if (reinterpret_cast<UINT_PTR>(invocation->lpVerb) != 0) return E_INVALIDARG;
  try {
    return WriteListFileAndStart();
  } catch (const std::bad_alloc&) {
    return E_OUTOFMEMORY;
  }
}

HRESULT VLTShlExt::WriteListFileAndStart() {
  // Without a selection there is nothing to hand over (Initialize never succeeded).
  if (Files.empty()) return E_INVALIDARG;
  wchar_t tempFolder[kTempPathSize] = {};
  const DWORD folderLength = GetTempPathW(kTempPathSize, tempFolder);
  if (folderLength == 0) return LastErrorResult();
  // A longer folder leaves the buffer unfilled and answers the size it would need; and a
  // temporary name must fit in the classic limit with its 14 characters (Wine would cut
  // the name instead of failing).
  if (folderLength > kMaxTempFolderLength) return HRESULT_FROM_WIN32(ERROR_BUFFER_OVERFLOW);
  // The system picks the unique number and creates the file empty, which reserves it.
  // Without that file, "@" alone would start the program with the selection lost.
  wchar_t listFile[kTempPathSize] = {};
  if (GetTempFileNameW(tempFolder, kListFilePrefix, 0, listFile) == 0) return LastErrorResult();

  // GetTempFileNameW answers a number even when it could not create that file (Wine does
  // so in a folder that cannot be written), so the reservation is only trusted once the
  // file opens; a list that is not whole must not reach the program either.
  if (const HRESULT written = WriteListFile(listFile); FAILED(written)) {
    DeleteFileW(listFile);
    return written;
  }

  const std::wstring program = ModuleFolder() + kProgramFile;
  // Quoted, so that a temporary folder with blanks still arrives as one argument; a
  // Windows path holds no double quote, and the list file's name ends in ".TMP", so
  // no backslash comes before the closing quote.
  const std::wstring argument = L"\"" + std::wstring(kArgumentPrefix) + listFile + L"\"";
  ShellExecuteW(nullptr, kStartVerb, program.c_str(), argument.c_str(), nullptr, SW_SHOWNORMAL);
  return S_OK;
}

HRESULT VLTShlExt::WriteListFile(const wchar_t* listFile) const {
  // Only the file that GetTempFileNameW made is opened: never one it failed to reserve.
  HANDLE out = CreateFileW(listFile, GENERIC_WRITE, 0, nullptr, TRUNCATE_EXISTING,
                           FILE_ATTRIBUTE_TEMPORARY, nullptr);
  if (out == INVALID_HANDLE_VALUE) return LastErrorResult();
  // The paths go out byte for byte as UTF-16LE: no formatting, no text-mode translation.
  auto put = [out](const void* data, size_t bytes) {
    DWORD written = 0;
    return WriteFile(out, data, static_cast<DWORD>(bytes), &written, nullptr) && written == bytes;
  };
  bool ok = put(kByteOrderMark, sizeof kByteOrderMark);
  for (const std::wstring& path : Files) {
    ok = ok && put(path.data(), path.size() * sizeof(wchar_t)) && put(kLineEnd, 2 * sizeof(wchar_t));
  }
  HRESULT hr = ok ? S_OK : LastErrorResult();
  if (!CloseHandle(out) && SUCCEEDED(hr)) hr = LastErrorResult();
  return hr;
}

}  // namespace vt::winext
