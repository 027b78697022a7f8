// Resource ids of the lobby (read by the code and by VantoGame.rc).
#pragma once

#define IDS_ABOUTBOX 101
#define IDD_VANTOGAME_DIALOG 102
#define IDI_LOBBY 134
