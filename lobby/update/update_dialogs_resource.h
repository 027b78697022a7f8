// Resource ids of the update dialogs (read by the code and by update_dialogs.rc).
#pragma once

#define IDD_UPDATE_DIALOG 230
#define IDD_UPDATE_FAIL 231
#define IDD_CONFIG_DOWNLOAD_FAIL 232
#define IDC_UPDATE_PERCENT 1040
