// Owning holders for Win32 handles: every handle is closed on every path out of a scope.
#pragma once

#include <windows.h>

#include <utility>

namespace vanto {

// Holds one handle and closes it through Traits, which supplies the Handle type, its invalid
// value, the validity test and the close call. Copying is deleted, so at most one holder owns a
// given handle; moving passes it on and leaves the source holding the invalid value.
template <class Traits>
class UniqueResource {
 public:
  using Handle = typename Traits::Handle;
  UniqueResource() = default;
  explicit UniqueResource(Handle h) : m_handle(h) {}
  ~UniqueResource() { Reset(); }
  UniqueResource(const UniqueResource&) = delete;
  UniqueResource& operator=(const UniqueResource&) = delete;
  UniqueResource(UniqueResource&& other) noexcept : m_handle(other.Release()) {}
  // The target's old handle is closed before it takes the source's, and the source is left empty,
  // so neither handle is closed twice.
  UniqueResource& operator=(UniqueResource&& other) noexcept {
    if (this != &other) Reset(other.Release());
    return *this;
  }

  Handle Get() const { return m_handle; }
  explicit operator bool() const { return Traits::IsValid(m_handle); }
  // Gives up ownership without closing: the caller becomes responsible for closing the returned
  // handle.
  Handle Release() { return std::exchange(m_handle, Traits::Invalid()); }
  void Reset(Handle h = Traits::Invalid()) {
    if (Traits::IsValid(m_handle)) Traits::Close(m_handle);
    m_handle = h;
  }
  // For out-parameters: closes the current handle and hands out its slot.
  Handle* Receive() { Reset(); return &m_handle; }

 private:
  Handle m_handle = Traits::Invalid();
};

struct KernelHandleTraits {  // processes, threads, events, mutexes (null when invalid)
  using Handle = HANDLE;
  static Handle Invalid() { return nullptr; }
  // Both null and INVALID_HANDLE_VALUE count as invalid, since Win32 calls report failure with one
  // or the other, so a failed call's result can be stored directly.
  static bool IsValid(Handle h) { return h != nullptr && h != INVALID_HANDLE_VALUE; }
  static void Close(Handle h) { ::CloseHandle(h); }
};

struct FileHandleTraits {  // CreateFile and snapshots (INVALID_HANDLE_VALUE when invalid)
  using Handle = HANDLE;
  // Same validity test as the kernel traits; only the empty value differs, matching what
  // CreateFile and CreateToolhelp32Snapshot return on failure.
  static Handle Invalid() { return INVALID_HANDLE_VALUE; }
  static bool IsValid(Handle h) { return h != nullptr && h != INVALID_HANDLE_VALUE; }
  static void Close(Handle h) { ::CloseHandle(h); }
};

struct RegKeyTraits {
  using Handle = HKEY;
  static Handle Invalid() { return nullptr; }
  static bool IsValid(Handle h) { return h != nullptr; }
  static void Close(Handle h) { ::RegCloseKey(h); }
};

struct ModuleTraits {
  using Handle = HMODULE;
  static Handle Invalid() { return nullptr; }
  static bool IsValid(Handle h) { return h != nullptr; }
  static void Close(Handle h) { ::FreeLibrary(h); }
};

template <class T>
struct GdiObjectTraits {
  using Handle = T;
  static Handle Invalid() { return nullptr; }
  static bool IsValid(Handle h) { return h != nullptr; }
  static void Close(Handle h) { ::DeleteObject(h); }
};

struct MemoryDcTraits {  // DCs made by CreateCompatibleDC
  using Handle = HDC;
  static Handle Invalid() { return nullptr; }
  static bool IsValid(Handle h) { return h != nullptr; }
  static void Close(Handle h) { ::DeleteDC(h); }
};

using UniqueHandle = UniqueResource<KernelHandleTraits>;
using UniqueFile = UniqueResource<FileHandleTraits>;
using UniqueRegKey = UniqueResource<RegKeyTraits>;
using UniqueModule = UniqueResource<ModuleTraits>;
using UniqueBitmap = UniqueResource<GdiObjectTraits<HBITMAP>>;
using UniqueBrush = UniqueResource<GdiObjectTraits<HBRUSH>>;
using UniqueFont = UniqueResource<GdiObjectTraits<HFONT>>;
using UniquePen = UniqueResource<GdiObjectTraits<HPEN>>;
using UniqueRegion = UniqueResource<GdiObjectTraits<HRGN>>;
using UniqueMemoryDc = UniqueResource<MemoryDcTraits>;

// Selects a GDI object into a DC for one scope.
class SelectObjectScope {
 public:
  // Remembers the object selected before; if SelectObject fails it returns null and the destructor
  // restores nothing. Declare the scope after the holder of the selected object so the scope is
  // destroyed first, as GDI expects an object to be deselected before it is deleted.
  SelectObjectScope(HDC dc, HGDIOBJ object) : m_dc(dc), m_old(::SelectObject(dc, object)) {}
  ~SelectObjectScope() { if (m_old) ::SelectObject(m_dc, m_old); }
  SelectObjectScope(const SelectObjectScope&) = delete;
  SelectObjectScope& operator=(const SelectObjectScope&) = delete;

 private:
  HDC m_dc;
  HGDIOBJ m_old;
};

}  // namespace vanto
