// Resource id of the skin chooser's template (read by the code and by skin_change_dlg.rc).
#pragma once

#define IDD_SKIN_CHANGE 146
