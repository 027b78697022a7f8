// Resource ids of the main window's own dialogs (read by the code and by main_window.rc).
#pragma once

#define IDD_ABOUTBOX 100
#define IDD_LIST_NOT_SAVED 101
