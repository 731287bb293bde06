/*
 * Hands out VLTShlExt objects through one static IClassFactory. Its AddRef and Release answer
 * fixed numbers, so no client can bring about its deletion. CreateInstance passes straight to
 * VLTShlExt::Create, while LockServer moves the module-wide count that DllCanUnloadNow tests.
 */
#include "class_factory.h"

#include "module.h"
#include "vlt_shl_ext.h"

namespace vt::winext {
namespace {

class ClassFactory final : public IClassFactory {
 public:
  STDMETHODIMP QueryInterface(REFIID interfaceId, void** object) override {
    if (!object) return E_POINTER;
    if (IsEqualIID(interfaceId, IID_IUnknown) || IsEqualIID(interfaceId, IID_IClassFactory)) {
      *object = static_cast<IClassFactory*>(this);
      // No AddRef is needed for the returned pointer, because the object keeps no count.
      return S_OK;
    }
    *object = nullptr;
    return E_NOINTERFACE;
  }
  STDMETHODIMP_(ULONG) AddRef() override { return 2; }
  STDMETHODIMP_(ULONG) Release() override { return 1; }

  STDMETHODIMP CreateInstance(IUnknown* outer, REFIID interfaceId, void** object) override {
    return VLTShlExt::Create(outer, interfaceId, object);
  }
  STDMETHODIMP LockServer(BOOL lock) override {
    if (lock) {
      LockModule();
    } else {
      UnlockModule();
    }
    return S_OK;
  }
};

ClassFactory g_factory;

}  // namespace

IClassFactory& TheClassFactory() { return g_factory; }

}  // namespace vt::winext
