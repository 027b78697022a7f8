/*
 * Serves as the COM site that the browser control calls and the sink for clicks on the start
 * element; both pass events to the CVTHtmlDlg in m_dialog. The site answers the control as client
 * site, in-place site and frame, UI handler and DWebBrowserEvents2 receiver. Invoke reads each
 * event's arguments from the reversed rgvarg array and calls the matching dialog handler. Once
 * m_dialog is null, the site reports no window and events do nothing but still succeed.
 */
#include "lobby/browser/html_dlg_site.h"

#include <exdispid.h>
#include <mshtmdid.h>

#include <string>

#include "common/ansi_text.h"
#include "lobby/browser/html_dlg.h"

namespace vanto {

// The element event interface that ConnectStartGame asks the start element's connection point for;
// CStartGameSink also answers to it.
const IID kHtmlElementEvents2 = {0x3050f60f, 0x98b5, 0x11cf, {0xbb, 0x82, 0x00, 0xaa, 0x00, 0xbd, 0xce, 0x0b}};

// ---- CHtmlDlgSite ----

STDMETHODIMP CHtmlDlgSite::QueryInterface(REFIID iid, void** object) {
  if (!object) return E_POINTER;
  *object = nullptr;
  // Each requested interface is answered through the base that carries it, so one object plays
  // every role; every success adds exactly one reference.
  if (IsEqualIID(iid, IID_IUnknown) || IsEqualIID(iid, IID_IOleClientSite))
    *object = static_cast<IOleClientSite*>(this);
  else if (IsEqualIID(iid, IID_IOleWindow) || IsEqualIID(iid, IID_IOleInPlaceSite))
    *object = static_cast<IOleInPlaceSite*>(this);
  else if (IsEqualIID(iid, IID_IOleInPlaceUIWindow) || IsEqualIID(iid, IID_IOleInPlaceFrame))
    *object = static_cast<IOleInPlaceFrame*>(this);
  else if (IsEqualIID(iid, IID_IDocHostUIHandler))
    *object = static_cast<IDocHostUIHandler*>(this);
  else if (IsEqualIID(iid, IID_IDispatch) || IsEqualIID(iid, DIID_DWebBrowserEvents2))
    *object = static_cast<IDispatch*>(this);
  if (!*object) return E_NOINTERFACE;
  AddRef();
  return S_OK;
}

STDMETHODIMP CHtmlDlgSite::GetContainer(IOleContainer** container) {
  // There is no container; the out pointer is still cleared so the caller never reads garbage.
  if (container) *container = nullptr;
  return E_NOINTERFACE;
}

STDMETHODIMP CHtmlDlgSite::GetWindow(HWND* window) {
  if (!window) return E_POINTER;
  *window = m_dialog ? m_dialog->m_hWnd : nullptr;
  // Fails while the dialog is detached or its window does not exist yet.
  return *window ? S_OK : E_FAIL;
}

STDMETHODIMP CHtmlDlgSite::GetWindowContext(IOleInPlaceFrame** frame,
                                            IOleInPlaceUIWindow** document, LPRECT position,
                                            LPRECT clip, LPOLEINPLACEFRAMEINFO info) {
  if (frame) *frame = nullptr;
  if (document) *document = nullptr;
  HWND window = m_dialog ? m_dialog->m_hWnd : nullptr;
  if (!window) return E_FAIL;
  // This object is also the frame; it is AddRef'ed because the caller releases what it receives.
  // The document window stays null.
  if (frame) {
    *frame = static_cast<IOleInPlaceFrame*>(this);
    AddRef();
  }
  // Position and clip are the dialog's whole client area; CVTHtmlDlg::OnSize moves them later
  // through SetObjectRects.
  RECT client{};
  ::GetClientRect(window, &client);
  if (position) *position = client;
  if (clip) *clip = client;
  if (info) {
    info->fMDIApp = FALSE;
    info->hwndFrame = window;
    info->haccel = nullptr;
    info->cAccelEntries = 0;
  }
  return S_OK;
}

STDMETHODIMP CHtmlDlgSite::GetHostInfo(DOCHOSTUIINFO* info) {
  if (!info) return E_POINTER;
  // A detached site falls back to flags without DOCHOSTUIFLAG_SCROLL_NO, so the page draws its own
  // bars.
  info->dwFlags = m_dialog ? m_dialog->m_hostFlags : DOCHOSTUIFLAG_NO3DBORDER;
  info->dwDoubleClick = DOCHOSTUIDBLCLK_DEFAULT;
  return S_OK;
}

STDMETHODIMP CHtmlDlgSite::GetOptionKeyPath(LPOLESTR* key, DWORD) {
  if (key) *key = nullptr;
  return E_NOTIMPL;
}

STDMETHODIMP CHtmlDlgSite::GetExternal(IDispatch** external) {
  if (external) *external = nullptr;
  return E_NOTIMPL;
}

STDMETHODIMP CHtmlDlgSite::TranslateUrl(DWORD, LPWSTR, LPWSTR* translated) {
  if (translated) *translated = nullptr;
  // S_FALSE leaves every address as it is.
  return S_FALSE;
}

STDMETHODIMP CHtmlDlgSite::FilterDataObject(IDataObject*, IDataObject** result) {
  if (result) *result = nullptr;
  return S_FALSE;
}

STDMETHODIMP CHtmlDlgSite::GetTypeInfoCount(UINT* count) {
  if (count) *count = 0;
  return S_OK;
}

STDMETHODIMP CHtmlDlgSite::Invoke(DISPID id, REFIID, LCID, WORD, DISPPARAMS* params,
                                  VARIANT*, EXCEPINFO*, UINT*) {
  // Events arriving after Detach are ignored but still report success to the control.
  if (!m_dialog) return S_OK;
  try {
    switch (id) {
      case DISPID_BEFORENAVIGATE2: {
        // (frame, address, flags, target, post data, headers, cancel), last first.
        IDispatch* frame = nullptr;
        // With seven arguments reversed, the frame sits at index 6; anything other than a dispatch
        // pointer leaves it null, which the dialog treats as the page itself.
        if (params && params->cArgs >= 7 && params->rgvarg[6].vt == VT_DISPATCH)
          frame = params->rgvarg[6].pdispVal;
        m_dialog->OnBeforeNavigate(frame);
        break;
      }
      case DISPID_NAVIGATECOMPLETE2:
      case DISPID_DOCUMENTCOMPLETE: {
        // Arguments arrive last first: (frame, address).
        IDispatch* frame = nullptr;
        if (params && params->cArgs >= 2 && params->rgvarg[1].vt == VT_DISPATCH)
          frame = params->rgvarg[1].pdispVal;
        if (id == DISPID_NAVIGATECOMPLETE2)
          m_dialog->OnNavigateComplete(frame);
        else
          m_dialog->OnDocumentComplete(frame);
        break;
      }
      case DISPID_NEWWINDOW3: {
        // (new window, cancel, flags, referrer, address), last first.
        if (!params || params->cArgs < 5) break;
        // Reversed indices: cancel (second argument) is at 3 and the address (fifth) is at 0.
        VARIANT& cancel = params->rgvarg[3];
        const VARIANT& url = params->rgvarg[0];
        if (cancel.vt != (VT_BYREF | VT_BOOL) || !cancel.pboolVal || url.vt != VT_BSTR) break;
        // Cancel is set only when the default browser took the address; otherwise the control
        // opens its own window.
        if (m_dialog->OnNewWindowRequest(NarrowToAnsi(url.bstrVal))) *cancel.pboolVal = VARIANT_TRUE;
        break;
      }
      case DISPID_NEWWINDOW2: {
        // (new window, cancel), last first; the older event names no address.
        if (!params || params->cArgs < 2) break;
        VARIANT& window = params->rgvarg[1];
        if (window.vt != (VT_BYREF | VT_DISPATCH) || !window.ppdispVal) break;
        // The handler may store a catcher's browser into this pointer, and the control then
        // navigates that browser.
        m_dialog->OnAddresslessNewWindowRequest(window.ppdispVal);
        break;
      }
      default:
        break;
    }
  } catch (...) {
    // The control called us; nothing may travel back into it.
  }
  // Always S_OK, whatever the handler did.
  return S_OK;
}

// ---- CStartGameSink ----

STDMETHODIMP CStartGameSink::QueryInterface(REFIID iid, void** object) {
  if (!object) return E_POINTER;
  *object = nullptr;
  if (IsEqualIID(iid, IID_IUnknown) || IsEqualIID(iid, IID_IDispatch) ||
      IsEqualIID(iid, kHtmlElementEvents2)) {
    *object = static_cast<IDispatch*>(this);
    AddRef();
    return S_OK;
  }
  return E_NOINTERFACE;
}

STDMETHODIMP CStartGameSink::GetTypeInfoCount(UINT* count) {
  if (count) *count = 0;
  return S_OK;
}

STDMETHODIMP CStartGameSink::Invoke(DISPID id, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*,
                                    EXCEPINFO*, UINT*) {
  // Every event other than a click is ignored, and so is any event after Detach.
  if (id != DISPID_HTMLELEMENTEVENTS2_ONCLICK || !m_dialog) return S_OK;
  try {
    // The dialog's result is what the page's click handling receives.
    return m_dialog->OnStartGameClick();
  } catch (...) {
    return E_FAIL;
  }
}

}  // namespace vanto
