// Resource ids of the reporter's dialog (fixed: other tools look the controls up by id).
#pragma once

#define IDD_TELLBACK 129
#define IDI_TELLBACK 130

// The cancel button is control 1 (the id the dialog manager gives "OK"): Esc, which sends 2,
// then finds no button and does nothing.
#define IDC_CANCEL_SEND 1
#define IDC_SEND 1001
#define IDC_SMALL_INFO 1002
#define IDC_LINK_DETAIL 1003
#define IDC_LINK_WINDBG 1004
#define IDC_INTRO 1005
#define IDC_ATTACH 1006
#define IDC_TITLE 1007
#define IDC_LINK_REPAIR 1010
#define IDC_ATTACH_LABEL 1011
