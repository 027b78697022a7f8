// The older new-window event of the browser control (NewWindow2) carries no address. The page
// dialog answers it with a browser object of its own, not shown, whose first navigation gives
// the address away; the address then goes to the player's default browser like the newer
// event's.
#pragma once

#include <windows.h>
#include <ole2.h>

#include <functional>
#include <memory>
#include <string>

namespace vanto {

class INewWindowCatcher {
 public:
  virtual ~INewWindowCatcher() = default;
  // The object handed to the control for the new window (not AddRef'ed).
  virtual IDispatch* Browser() = 0;
};

// Makes a catcher; `onAddress` gets the address of its first navigation and answers whether
// that navigation is to be cancelled (the address went elsewhere). Null when none can be made.
using NewWindowCatcherFactory =
    std::function<std::unique_ptr<INewWindowCatcher>(std::function<bool(const std::string& url)> onAddress)>;

// The real catcher: a browser object of its own (not shown), whose first navigation is
// cancelled when `onAddress` took the address; when it did not, the object is shown and the
// page opens in it, as without a catcher. Null when no such object can be made.
std::unique_ptr<INewWindowCatcher> MakeNewWindowCatcher(std::function<bool(const std::string& url)> onAddress);

}  // namespace vanto
