// Resource ids of the game entry notices (read by the code and by game_notices.rc).
#pragma once

#define IDD_CHANGE_GAME_NAME 143
#define IDD_NO_GAME_NOTICE 144
#define IDD_DELETE_GAME_NOTICE 155
#define IDD_SAME_NAME_NOTICE 176
#define IDD_SAME_PATH_NOTICE 179
#define IDD_CHANGE_PATH_FAIL 192
#define IDC_GAME_NAME_EDIT 1023
