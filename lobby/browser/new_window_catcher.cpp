#include "lobby/browser/new_window_catcher.h"

#include <exdisp.h>
#include <exdispid.h>

#include "common/ansi_text.h"

namespace vanto {

namespace {

// A browser object of its own process, not shown; it receives its own events. Its counts
// only follow the object's calls: the catcher lives as long as its owner keeps it.
class CBrowserObjectCatcher : public INewWindowCatcher, public IDispatch {
 public:
  explicit CBrowserObjectCatcher(std::function<bool(const std::string&)> onAddress)
      : m_onAddress(std::move(onAddress)) {}
  ~CBrowserObjectCatcher() override {
    if (m_eventPoint) {
      m_eventPoint->Unadvise(m_eventCookie);
      m_eventPoint->Release();
    }
    if (m_browser) {
      if (!m_shown) m_browser->Quit();
      m_browser->Release();
    }
  }

  bool Start() {
    if (FAILED(::CoCreateInstance(CLSID_InternetExplorer, nullptr, CLSCTX_LOCAL_SERVER, IID_IWebBrowser2,
                                  reinterpret_cast<void**>(&m_browser))) ||
        !m_browser) {
      m_browser = nullptr;
      return false;
    }
    IConnectionPointContainer* container = nullptr;
    if (SUCCEEDED(m_browser->QueryInterface(IID_IConnectionPointContainer, reinterpret_cast<void**>(&container))) &&
        container) {
      if (SUCCEEDED(container->FindConnectionPoint(DIID_DWebBrowserEvents2, &m_eventPoint)) && m_eventPoint &&
          FAILED(m_eventPoint->Advise(static_cast<IDispatch*>(this), &m_eventCookie))) {
        m_eventPoint->Release();
        m_eventPoint = nullptr;
      }
      container->Release();
    }
    // Without its events the address could never be caught.
    return m_eventPoint != nullptr;
  }

  // INewWindowCatcher
  IDispatch* Browser() override { return m_browser; }

  // IUnknown
  STDMETHODIMP QueryInterface(REFIID iid, void** object) override {
    if (!object) return E_POINTER;
    *object = nullptr;
    if (!IsEqualIID(iid, IID_IUnknown) && !IsEqualIID(iid, IID_IDispatch) &&
        !IsEqualIID(iid, DIID_DWebBrowserEvents2))
      return E_NOINTERFACE;
    *object = static_cast<IDispatch*>(this);
    AddRef();
    return S_OK;
  }
  STDMETHODIMP_(ULONG) AddRef() override { return ++m_references; }
  STDMETHODIMP_(ULONG) Release() override { return --m_references; }

  // IDispatch: the object's events
  STDMETHODIMP GetTypeInfoCount(UINT* count) override {
    if (count) *count = 0;
    return S_OK;
  }
  STDMETHODIMP GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
  STDMETHODIMP GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override { return E_NOTIMPL; }
  STDMETHODIMP Invoke(DISPID id, REFIID, LCID, WORD, DISPPARAMS* params, VARIANT*, EXCEPINFO*, UINT*) override {
    if (id != DISPID_BEFORENAVIGATE2 || m_caught || !params || params->cArgs < 7) return S_OK;
    try {
      // (frame, address, flags, target, post data, headers, cancel), last first.
      const VARIANT& address = params->rgvarg[5];
      VARIANT& cancel = params->rgvarg[0];
      if (address.vt != (VT_BYREF | VT_VARIANT) || !address.pvarVal || address.pvarVal->vt != VT_BSTR ||
          cancel.vt != (VT_BYREF | VT_BOOL) || !cancel.pboolVal)
        return S_OK;
      m_caught = true;
      if (m_onAddress(NarrowToAnsi(address.pvarVal->bstrVal))) {
        *cancel.pboolVal = VARIANT_TRUE;
      } else {
        // Nobody took the address: the page opens here, shown, as it would have without us.
        m_shown = true;
        m_browser->put_Visible(VARIANT_TRUE);
      }
    } catch (...) {
      // The object called us; nothing may travel back into it.
    }
    return S_OK;
  }

 private:
  std::function<bool(const std::string&)> m_onAddress;
  IWebBrowser2* m_browser = nullptr;
  IConnectionPoint* m_eventPoint = nullptr;
  DWORD m_eventCookie = 0;
  ULONG m_references = 0;
  bool m_caught = false;
  bool m_shown = false;
};

}  // namespace

std::unique_ptr<INewWindowCatcher> MakeNewWindowCatcher(std::function<bool(const std::string& url)> onAddress) {
  auto catcher = std::make_unique<CBrowserObjectCatcher>(std::move(onAddress));
  if (!catcher->Start()) return nullptr;
  return catcher;
}

}  // namespace vanto
