// Resource ids of the game list (read by the code and by game_list.rc).
#pragma once

#define IDD_GAMELIST 129
#define IDC_GAMETREE 1004
