// VLTShlExt, the context-menu handler: one object per context-menu request, created by
// the shell through the class factory and used only on the thread that created it.
#pragma once

#include <windows.h>
#include <shlobj.h>

#include <string>
#include <vector>

#include "vltext_h.h"

namespace vt::winext {

class VLTShlExt final : public IVLTShlExt, public IShellExtInit, public IContextMenu {
 public:
  // Creates an object, aggregated when outer is given (then only IUnknown may be asked).
  static HRESULT Create(IUnknown* outer, REFIID interfaceId, void** object);

  // IUnknown: forwarded to the controlling unknown (the outer object when aggregated).
  STDMETHODIMP QueryInterface(REFIID interfaceId, void** object) override;
  STDMETHODIMP_(ULONG) AddRef() override;
  STDMETHODIMP_(ULONG) Release() override;

  // IDispatch, served from the registered type library.
  STDMETHODIMP GetTypeInfoCount(UINT* count) override;
  STDMETHODIMP GetTypeInfo(UINT index, LCID locale, ITypeInfo** typeInfo) override;
  STDMETHODIMP GetIDsOfNames(REFIID interfaceId, LPOLESTR* names, UINT nameCount, LCID locale,
                             DISPID* dispIds) override;
  STDMETHODIMP Invoke(DISPID dispId, REFIID interfaceId, LCID locale, WORD flags,
                      DISPPARAMS* params, VARIANT* result, EXCEPINFO* exception,
                      UINT* argumentError) override;

  // IShellExtInit
  STDMETHODIMP Initialize(PCIDLIST_ABSOLUTE folder, IDataObject* data, HKEY progIdKey) override;

  // IContextMenu
  STDMETHODIMP QueryContextMenu(HMENU menu, UINT position, UINT firstCommandId,
                                UINT lastCommandId, UINT flags) override;
  STDMETHODIMP InvokeCommand(CMINVOKECOMMANDINFO* invocation) override;
  STDMETHODIMP GetCommandString(UINT_PTR commandOffset, UINT requestType, UINT* reserved,
                                CHAR* buffer, UINT bufferSize) override;

 private:
  // The object's own IUnknown, which owns the reference count; when aggregated it is
  // what the outer object holds, and the interfaces above forward to the outer one.
  class Inner final : public IUnknown {
   public:
    explicit Inner(VLTShlExt& owner) : m_owner(owner) {}
    STDMETHODIMP QueryInterface(REFIID interfaceId, void** object) override;
    STDMETHODIMP_(ULONG) AddRef() override;
    STDMETHODIMP_(ULONG) Release() override;

   private:
    VLTShlExt& m_owner;
  };

  explicit VLTShlExt(IUnknown* outer);
  ~VLTShlExt();
  VLTShlExt(const VLTShlExt&) = delete;
  VLTShlExt& operator=(const VLTShlExt&) = delete;

  HRESULT WriteListFileAndStart();
  // Fills the list file that GetTempFileNameW reserved; a failure with the system's reason.
  HRESULT WriteListFile(const wchar_t* listFile) const;

  Inner m_inner;
  IUnknown* m_controlling;
  LONG m_refCount = 1;
  // Full paths of the selected items, in the shell's order.
  std::vector<std::wstring> Files;
};

}  // namespace vt::winext
